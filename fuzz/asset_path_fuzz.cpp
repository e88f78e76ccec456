// The asset-path rule on any bytes: the input is a list of paths, one a line. A path the rule
// lets through is plain and within the file systems' bounds; a list of such paths makes a
// manifest exactly when no path is listed twice or needed by another as its folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/ContentManifest.h"
#include "platform/services/Utf8.h"

namespace {

bool isPlain(std::string_view path) {
    if (path.size() > pf::kMaxAssetPathBytes || path.front() == '/' || !pf::isValidUtf8(path)) return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    for (size_t start = 0;;) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view name = path.substr(start, end - start);
        if (name.empty() || name.size() > pf::kMaxAssetNameBytes || name == "." || name == "..") return false;
        if (end == path.size()) return true;
        start = end + 1;
    }
}

// The slow way: every pair of paths.
bool fitTogether(const std::vector<std::string>& paths) {
    for (size_t i = 0; i < paths.size(); ++i) {
        for (size_t j = 0; j < paths.size(); ++j) {
            if (i != j && (paths[i] == paths[j] || paths[j].rfind(paths[i] + "/", 0) == 0)) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> paths;
    pf::ContentManifest manifest;
    manifest.version = "1";
    manifest.versionUrl = manifest.manifestUrl = manifest.packageUrl = "u";
    bool allPass = true;
    for (size_t start = 0; start <= input.size();) {
        const size_t end = std::min(input.find('\n', start), input.size());
        const std::string path(input.substr(start, end - start));
        const bool passes = pf::assetPathProblem(path).empty();
        if (passes && !isPlain(path)) __builtin_trap();
        allPass = allPass && passes;
        paths.push_back(path);
        manifest.assets.push_back({path, 0, std::string(64, '0'), false, {}});
        start = end + 1;
    }
    manifest.reindex();
    if (pf::writeManifest(manifest).has_value() != (allPass && fitTogether(paths))) __builtin_trap();
    return 0;
}
