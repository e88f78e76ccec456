#include "tests/support/TestEnv.h"

#include <cstdlib>
#include <stdexcept>

namespace testenv {

std::string sourceDir() { return QUENDA_SOURCE_DIR; }
std::string binaryDir() { return QUENDA_BINARY_DIR; }

std::string makeTempDir(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    return pattern + "/";
}

}  // namespace testenv
