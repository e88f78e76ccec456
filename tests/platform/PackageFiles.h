// Engine file look-ups aimed at one package folder, with a quiet engine log.
#pragma once

#include <string>

#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "tests/support/TestEnv.h"

namespace fixtures {

// The folder of the committed sample content; its files are in "package/" below it.
inline std::string committedContentRoot() { return testenv::sourceDir() + "/content/"; }

// Names resolve in `root` + "package/" only; the log is emptied and no longer echoed.
inline void usePackageUnder(const std::string& root) {
    pf::Log::setEcho(false);
    pf::Log::clear();
    pf::FileUtils& files = pf::FileUtils::instance();
    files.reset();
    files.setResourceRoot(root);
    files.setSearchPaths({"package"});
}

// Undoes usePackageUnder.
inline void releasePackage() {
    pf::FileUtils::instance().reset();
    pf::Log::setEcho(true);
}

}  // namespace fixtures
