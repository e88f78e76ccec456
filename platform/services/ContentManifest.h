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
// nesting depth and asset count are bounded, every text is valid UTF-8, and every path passes
// `assetPathProblem`.
#pragma once

#include <cstdint>
#include <initializer_list>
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

    bool operator==(const ManifestAsset&) const = default;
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
    // The same version, locations and assets (the index aside).
    bool operator==(const ContentManifest& other) const;

private:
    std::unordered_map<std::string, size_t> byPath_;
};

// Bounds of what a manifest may hold.
inline constexpr size_t kMaxManifestBytes = 16u << 20;
inline constexpr int kMaxManifestDepth = 8;
inline constexpr size_t kMaxManifestAssets = 50000;
inline constexpr std::uint64_t kMaxAssetBytes = std::uint64_t{1} << 30;
inline constexpr std::uint64_t kMaxUpdateBytes = std::uint64_t{4} << 30;
// As file systems bound them: a whole asset path, and each name in it.
inline constexpr size_t kMaxAssetPathBytes = 4096;
inline constexpr size_t kMaxAssetNameBytes = 255;

// Names no asset path may use as a segment: the staging folder and the manifests.
inline constexpr const char* kStagingFolderName = "_temp";
inline constexpr const char* kStorageManifestName = "project.manifest";
inline constexpr const char* kPackagedManifestName = "local.manifest";

// Why `path` is not a plain relative path of the storage (empty, too long or with too long a name,
// a leading "/", an empty segment, "." or "..", a backslash, a NUL, a drive prefix, a reserved
// name, not valid UTF-8); empty when it is one. Linear in the path's length.
std::string assetPathProblem(std::string_view path);

enum class ManifestKind {
    Local,    // the packaged manifest or the storage's own: the three locations are required
    Remote,   // a downloaded project manifest: locations are not read
};

// The manifest, or nothing with `error` naming the entry and the rule it breaks.
std::optional<ContentManifest> readManifest(std::string_view json, ManifestKind kind, std::string& error);
// The "version" of a version manifest, or nothing with `error` set.
std::optional<std::string> readVersionManifest(std::string_view json, std::string& error);
// The root's text members of a version manifest by the names asked for ("" for one missing or
// of another kind); nothing when the text is not a JSON object within the manifests' bounds.
std::optional<std::vector<std::string>> readManifestTexts(std::string_view json, std::initializer_list<const char*> names);
// The manifest as JSON that readManifest(…, Local, …) reads back equal to it; nothing when it
// holds what could not be read back so (a text that is not UTF-8, a path that breaks a rule,
// a digest that is not lowercase hex, an asset listed twice, ...).
std::optional<std::string> writeManifest(const ContentManifest& manifest);

}  // namespace pf
