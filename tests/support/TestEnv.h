// Shared test set-up: a fresh temporary writable folder and a clean engine state per test.
#pragma once

#include <string>

namespace testenv {

// Folder of the project's sources and of the build tree.
std::string sourceDir();
std::string binaryDir();

// Makes a new empty folder under the system's temporary folder; ends with "/".
std::string makeTempDir(const std::string& prefix);

// Files come from the sample package the build assembles, the log is quiet and the director
// fresh: the set-up of benchmarks that build widgets from the sample content.
void useSamplePackage();

}  // namespace testenv
