// The content manifests' reader on any bytes, as a server may send them: every manifest it
// accepts is written and must read back equal, and the texts the splash reads come from the same
// bounded reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/services/ContentManifest.h"

namespace {

void readsBackEqual(const pf::ContentManifest& manifest) {
    const std::optional<std::string> written = pf::writeManifest(manifest);
    if (!written) __builtin_trap();
    std::string error;
    const std::optional<pf::ContentManifest> back = pf::readManifest(*written, pf::ManifestKind::Local, error);
    if (!back || !(*back == manifest)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (const std::optional<pf::ContentManifest> local = pf::readManifest(json, pf::ManifestKind::Local, error)) {
        readsBackEqual(*local);
    } else if (error.empty()) {
        __builtin_trap();
    }
    if (std::optional<pf::ContentManifest> remote = pf::readManifest(json, pf::ManifestKind::Remote, error)) {
        // The storage's manifest is a remote one with the locations of the manifest in use.
        remote->versionUrl = "update/version.manifest";
        remote->manifestUrl = "update/project.manifest";
        remote->packageUrl = "update/assets/";
        readsBackEqual(*remote);
    }
    pf::readVersionManifest(json, error);
    pf::readManifestTexts(json, {"totalSize", "totalSizeF"});
    return 0;
}
