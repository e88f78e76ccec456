// The manifests of the content updater, read from JSON and checked before anything uses them.
//
// A manifest is a JSON object:
//   "version"      text, the content version ("1.2.0.0")
//   "versionUrl"   where the remote version manifest lives   } the packaged manifest and the
//   "manifestUrl"  where the remote project manifest lives   } storage's own one name them;
//   "packageUrl"   the folder the assets are fetched from     } a remote one is not asked for them
//   "assets"       object: relative path -> {"size": bytes, "sha256": 64 hex digits,
//                  "zip": true when the file is an archive to unpack (optional),
//                  "unpacked": [paths] (the storage's own manifest: what an archive left there)}
// Every member is type-checked before use; a member of another type counts as missing. Size,
// nesting depth and asset count are bounded, and every path passes `assetPathProblem`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pf {

struct ManifestAsset {
    std::string path;
    std::uint64_t size = 0;
    std::string sha256;  // lowercase hex
    bool zip = false;
    std::vector<std::string> unpacked;  // storage paths of an installed archive's files
};

struct ContentManifest {
    std::string version;
    std::string versionUrl;
    std::string manifestUrl;
    std::string packageUrl;
    std::vector<ManifestAsset> assets;  // in the order of the file

    const ManifestAsset* find(const std::string& path) const;
    // The files of the assets in the storage: the path of a plain asset, the unpacked files of an
    // archive.
    std::vector<std::string> storageFiles() const;
    // Rebuilds the index `find` uses; call after changing `assets`.
    void reindex();

private:
    std::unordered_map<std::string, size_t> byPath_;
};

// Bounds of what a manifest may hold.
inline constexpr size_t kMaxManifestBytes = 16u << 20;
inline constexpr int kMaxManifestDepth = 8;
inline constexpr size_t kMaxManifestAssets = 50000;
inline constexpr std::uint64_t kMaxAssetBytes = std::uint64_t{1} << 30;
inline constexpr std::uint64_t kMaxUpdateBytes = std::uint64_t{4} << 30;

// Names no asset path may use as a segment: the staging folder and the manifests.
inline constexpr const char* kStagingFolderName = "_temp";
inline constexpr const char* kStorageManifestName = "project.manifest";
inline constexpr const char* kPackagedManifestName = "local.manifest";

// Why `path` is not a plain relative path of the storage (empty, a leading "/", an empty segment,
// "." or "..", a backslash, a NUL, a drive prefix, a reserved name); empty when it is one.
std::string assetPathProblem(std::string_view path);

enum class ManifestKind {
    Local,    // the packaged manifest or the storage's own: the three locations are required
    Remote,   // a downloaded project manifest: locations are not read
};

// The manifest, or nothing with `error` naming the entry and the rule it breaks.
std::optional<ContentManifest> readManifest(std::string_view json, ManifestKind kind, std::string& error);
// The "version" of a version manifest, or nothing with `error` set.
std::optional<std::string> readVersionManifest(std::string_view json, std::string& error);
// The manifest as JSON that readManifest(…, Local, …) reads back.
std::string writeManifest(const ContentManifest& manifest);

}  // namespace pf
