/*
 * Gives tests the project's folders, temporary folders and a reset engine that reads the sample
 * package.
 */
#include "tests/support/TestEnv.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/core/Director.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"

namespace testenv {

std::string sourceDir() { return QUENDA_SOURCE_DIR; }
std::string binaryDir() { return QUENDA_BINARY_DIR; }

std::string makeTempDir(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp replaces the six X's inside the string's own buffer, so `pattern` then holds the
    // real path. Removing the folder is left to the caller.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    return pattern + "/";
}

void nextFrame() { pf::Director::instance().stepFrame(); }

void useSamplePackage() {
    pf::Log::setEcho(false);
    pf::FileUtils& files = pf::FileUtils::instance();
    files.reset();
    files.setResourceRoot(binaryDir() + "/");
    files.setSearchPaths({"package"});
    pf::Director::instance().reset();
}

}  // namespace testenv
