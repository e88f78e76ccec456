// The system files the code loads, as constants read from the one list of them,
// toolkit/SystemFiles.def (see there how to add one).
#pragma once

#include <string>
#include <vector>

namespace sysfile {

#define SYSTEM_SOUND(constant, name) inline constexpr const char* constant = name;
#define SYSTEM_FILE(constant, path) inline constexpr const char* constant = path;
#include "toolkit/SystemFiles.def"
#undef SYSTEM_SOUND
#undef SYSTEM_FILE

// Every file of the list by its path in the package, in the list's order.
std::vector<std::string> packagePaths();

}  // namespace sysfile
