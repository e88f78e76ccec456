/*
 * Turns manifest JSON into a checked `ContentManifest` and back into text. A read passes through
 * `readObject` for the parse, `requireText` for the root's texts, `readAsset` for one asset after
 * another and `pathsFitTogether` for the list as a whole; the first broken rule ends it with
 * `error` set. The index behind `find` is built last, once the assets are final.
 * `assetPathProblem` is the one path rule, used both for asset paths and for the files an archive
 * left behind. `writeManifest` closes the circle by running the reader over its own output.
 */
#include "platform/services/ContentManifest.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <unordered_map>

#include "platform/services/ManifestJson.h"
#include "platform/services/Utf8.h"

namespace pf {

namespace {

// Compared with each segment of a path, exactly and case by case, so "a/_temp/b" is refused as
// well as "_temp".
constexpr const char* kReservedNames[] = {kStagingFolderName, kStorageManifestName, kPackagedManifestName};
constexpr size_t kShownPathBytes = 80;

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Changes ASCII letters only, whatever the locale is.
std::string lowercase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A path as a log line shows it: a long one cut (between letters) and marked.
std::string shown(const std::string& path) {
    if (path.size() <= kShownPathBytes) return path;
    // `path[80]` exists here because the path is longer than 80 bytes. UTF-8 continuation bytes
    // look like 10xxxxxx, so the cut steps back until it stands on the first byte of a letter.
    // With a two-byte letter at 79 and 80, the cut moves to 79 and the whole letter is dropped.
    // The test for 0 ends the loop on a path that is not valid UTF-8.
    size_t cut = kShownPathBytes;
    while (cut > 0 && (static_cast<unsigned char>(path[cut]) & 0xC0) == 0x80) --cut;
    return path.substr(0, cut) + "...";
}

// An empty text passes, as only the kind is checked. `into` is left as it was on failure.
bool requireText(const std::optional<ManifestValue>& value, const char* name, std::string& into, std::string& error) {
    if (!value || !value->isText()) {
        error = std::string("manifest: \"") + name + "\" is missing or not a text";
        return false;
    }
    into = value->text;
    return true;
}

bool readUnpacked(const RawManifestAsset& raw, ManifestAsset& asset, const std::function<bool(const std::string&)>& fail) {
    // The list is ignored for a plain asset, and a zip without one is accepted with `unpacked`
    // left empty.
    if (!asset.zip || !raw.unpackedIsArray) return true;
    for (const ManifestValue& file : raw.unpacked) {
        if (!file.isText()) return fail("an unpacked file is not a text");
        if (const std::string problem = assetPathProblem(file.text); !problem.empty())
            return fail("unpacked file \"" + shown(file.text) + "\": " + problem);
        asset.unpacked.push_back(file.text);
    }
    return true;
}

bool readAsset(const RawManifestAsset& raw, ManifestAsset& asset, std::string& error) {
    // Returns false every time, so a check can set the message and leave in one statement.
    const std::function<bool(const std::string&)> fail = [&](const std::string& rule) {
        error = "manifest: asset \"" + shown(raw.path) + "\": " + rule;
        return false;
    };
    if (const std::string problem = assetPathProblem(raw.path); !problem.empty()) return fail(problem);
    if (!raw.isObject) return fail("not an object");
    asset.path = raw.path;
    if (!raw.size || raw.size->kind != ManifestValue::Kind::Whole)
        return fail("\"size\" is missing or not a whole number of bytes");
    asset.size = raw.size->whole;
    // Besides bounding one asset, this keeps the running sum in `readAssets` far from wrapping
    // round.
    if (asset.size > kMaxAssetBytes) return fail("larger than " + std::to_string(kMaxAssetBytes) + " bytes");
    // Null stands for a digest that is missing or not a text, so one test below covers both cases
    // and the wrong length.
    const std::string* digest = raw.sha256 && raw.sha256->isText() ? &raw.sha256->text : nullptr;
    if (!digest || digest->size() != 64 || !std::all_of(digest->begin(), digest->end(), isHexDigit))
        return fail("\"sha256\" is missing or not 64 hex digits");
    // Digits of either case are accepted but one form is stored, so equal digests also compare
    // equal as strings.
    asset.sha256 = lowercase(*digest);
    // A missing "zip", or one of another kind, means a plain asset and is no error.
    asset.zip = raw.zip && raw.zip->kind == ManifestValue::Kind::Truth && raw.zip->truth;
    return readUnpacked(raw, asset, fail);
}

// Hashes of a text's prefixes, one step a byte: a polynomial modulo 2^61 - 1 on a base drawn
// once per process, so a server cannot choose paths that collide.
class PrefixHash {
public:
    void add(char c) {
        // The added 1 keeps a zero byte from vanishing: without it a text of NULs would hash like
        // the empty one. From 0, "a" (97) gives 98, and "ab" then gives 98 * base + 99, reduced.
        // Both factors are below 2^61, so the product fits in 128 bits.
        const unsigned __int128 product = static_cast<unsigned __int128>(value_) * base() + static_cast<unsigned char>(c) + 1;
        value_ = reduce(product);
    }
    std::uint64_t value() const { return value_; }

private:
    static constexpr std::uint64_t kModulus = (std::uint64_t{1} << 61) - 1;

    // As 2^61 leaves 1 modulo 2^61 - 1, the bits above 61 can simply be added to the low ones:
    // 2^61 + 5 folds to 5 + 1 = 6. The first sum may reach 62 bits, hence the second fold, and the
    // last line maps the modulus itself to 0, so each remainder has a single form.
    static std::uint64_t reduce(unsigned __int128 x) {
        std::uint64_t folded = static_cast<std::uint64_t>(x & kModulus) + static_cast<std::uint64_t>(x >> 61);
        folded = (folded & kModulus) + (folded >> 61);
        return folded >= kModulus ? folded - kModulus : folded;
    }
    static std::uint64_t base() {
        // Drawn at the first call and then fixed, so hashes can be compared within one run but
        // mean nothing in another; do not store them.
        static const std::uint64_t drawn = std::uniform_int_distribution<std::uint64_t>(256, kModulus - 1)(
            *std::make_unique<std::random_device>());
        return drawn;
    }

    std::uint64_t value_ = 0;
};

// Must step exactly as the running prefix in `pathsFitTogether` does, since the two values are
// compared.
std::uint64_t hashOf(std::string_view text) {
    PrefixHash hash;
    for (const char c : text) hash.add(c);
    return hash.value();
}

// A path listed twice, or a path that another one needs as a folder, could not be installed.
// The paths have passed `assetPathProblem`, so none is longer than the bound. Each path's folders are looked up by the hash of the path up to each "/", which grows byte by
// byte, so the check is linear in the paths' length.
bool pathsFitTogether(const std::vector<ManifestAsset>& assets, std::string& error) {
    // From hash to position in `assets`. A multimap, because two different paths may share a hash
    // and both must stay findable.
    std::unordered_multimap<std::uint64_t, size_t> files;
    files.reserve(assets.size());
    // One more than the bound, since a path of exactly `kMaxAssetPathBytes` is allowed and its
    // length is used as an index.
    std::vector<bool> fileLengths(kMaxAssetPathBytes + 1);  // only a prefix of such a length is looked up
    const auto fileNamed = [&](std::uint64_t hash, std::string_view path) {
        const auto [first, last] = files.equal_range(hash);
        // The texts decide, so a hash collision costs one more comparison and never a false error.
        return std::any_of(first, last, [&](const auto& entry) { return assets[entry.second].path == path; });
    };
    for (size_t i = 0; i < assets.size(); ++i) {
        const std::uint64_t hash = hashOf(assets[i].path);
        // Looked up before the path is entered, or it would find itself.
        if (fileNamed(hash, assets[i].path)) {
            error = "manifest: asset \"" + shown(assets[i].path) + "\": listed twice";
            return false;
        }
        files.emplace(hash, i);
        fileLengths[assets[i].path.size()] = true;
    }
    // A second pass, because the clashing file may come later in the list: "a/b" followed by "a"
    // is found only when all files are entered.
    for (const ManifestAsset& asset : assets) {
        const std::string_view path = asset.path;
        PrefixHash prefix;
        for (size_t at = 0; at < path.size(); ++at) {
            // At a "/" the hash covers the bytes before it, as `add` comes after this test. For
            // "ui/a.png" it is reached at 2, with the hash of "ui", and looked up only if some
            // asset's path is 2 bytes long.
            if (path[at] == '/' && fileLengths[at] && fileNamed(prefix.value(), path.substr(0, at))) {
                error = "manifest: asset \"" + shown(asset.path) + "\": its folder \"" + shown(std::string(path.substr(0, at))) +
                        "\" is an asset too";
                return false;
            }
            prefix.add(path[at]);
        }
    }
    return true;
}

bool readAssets(const RawManifest& raw, ContentManifest& manifest, std::string& error) {
    if (!raw.assetsIsObject) {
        error = "manifest: \"assets\" is missing or not an object";
        return false;
    }
    std::uint64_t total = 0;
    manifest.assets.reserve(raw.assets.size());
    for (const RawManifestAsset& entry : raw.assets) {
        ManifestAsset asset;
        if (!readAsset(entry, asset, error)) return false;
        // The sum is tested after each asset, so it is never more than one asset above
        // `kMaxUpdateBytes` and cannot overflow 64 bits.
        total += asset.size;
        if (total > kMaxUpdateBytes) {
            error = "manifest: assets larger than " + std::to_string(kMaxUpdateBytes) + " bytes in all";
            return false;
        }
        manifest.assets.push_back(std::move(asset));
    }
    return pathsFitTogether(manifest.assets, error);
}

std::optional<RawManifest> readObject(std::string_view json, std::initializer_list<const char*> rootNames, bool withAssets,
                                      std::string& error) {
    std::optional<RawManifest> raw = readManifestJson(json, rootNames, withAssets, error);
    if (raw && !raw->rootIsObject) {
        error = "manifest: the root is not an object";
        return std::nullopt;
    }
    return raw;
}

}  // namespace

// The whole path is tested first, then one segment after another; the first broken rule is the one
// reported. UTF-8 is checked last, on reaching the final segment.
std::string assetPathProblem(std::string_view path) {
    if (path.empty()) return "empty path";
    if (path.size() > kMaxAssetPathBytes) return "longer than " + std::to_string(kMaxAssetPathBytes) + " bytes";
    if (path.front() == '/') return "leading \"/\"";
    if (path.find('\\') != std::string_view::npos) return "backslash";
    if (path.find('\0') != std::string_view::npos) return "NUL byte";
    // Only one letter before the colon counts: "C:x" is refused here, "ab:c" is not.
    if (path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        return "drive prefix";
    size_t start = 0;
    while (true) {
        // `find` gives npos, the largest `size_t`, after the last "/", so the minimum is the
        // path's end. For "a/" the second round starts at 2, the size, where `substr` is still
        // allowed and gives the empty segment that is refused.
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty()) return "empty segment";
        if (segment.size() > kMaxAssetNameBytes) return "a name longer than " + std::to_string(kMaxAssetNameBytes) + " bytes";
        if (segment == "." || segment == "..") return "\"" + std::string(segment) + "\" segment";
        for (const char* reserved : kReservedNames)
            if (segment == reserved) return "reserved name \"" + std::string(reserved) + "\"";
        if (end == path.size()) return isValidUtf8(path) ? std::string() : "not valid UTF-8";
        start = end + 1;
    }
}

// The pointer leads into `assets` and is good only until that vector changes. Before the first
// `reindex` nothing is found.
const ManifestAsset* ContentManifest::find(const std::string& path) const {
    const auto found = byPath_.find(path);
    return found == byPath_.end() ? nullptr : &assets[found->second];
}

std::vector<std::string> ContentManifest::storageFiles() const {
    std::vector<std::string> files;
    for (const ManifestAsset& asset : assets) {
        if (asset.zip) files.insert(files.end(), asset.unpacked.begin(), asset.unpacked.end());
        else files.push_back(asset.path);
    }
    return files;
}

void ContentManifest::reindex() {
    byPath_.clear();
    // `emplace` keeps the first of two equal paths. Positions are stored rather than pointers, so
    // the index still fits after the manifest is copied or moved.
    for (size_t i = 0; i < assets.size(); ++i) byPath_.emplace(assets[i].path, i);
}

std::optional<ContentManifest> readManifest(std::string_view json, ManifestKind kind, std::string& error) {
    // The order of these names fixes the indices into `raw->texts` below; change both together.
    const std::optional<RawManifest> raw = readObject(json, {"version", "versionUrl", "manifestUrl", "packageUrl"}, true, error);
    if (!raw) return std::nullopt;
    ContentManifest manifest;
    if (!requireText(raw->texts[0], "version", manifest.version, error)) return std::nullopt;
    // For a remote manifest the three locations stay empty even if the JSON has them.
    if (kind == ManifestKind::Local && !(requireText(raw->texts[1], "versionUrl", manifest.versionUrl, error) &&
                                         requireText(raw->texts[2], "manifestUrl", manifest.manifestUrl, error) &&
                                         requireText(raw->texts[3], "packageUrl", manifest.packageUrl, error)))
        return std::nullopt;
    if (!readAssets(*raw, manifest, error)) return std::nullopt;
    manifest.reindex();
    return manifest;
}

std::optional<std::string> readVersionManifest(std::string_view json, std::string& error) {
    const std::optional<RawManifest> raw = readObject(json, {"version"}, false, error);
    std::string version;
    if (!raw || !requireText(raw->texts[0], "version", version, error)) return std::nullopt;
    return version;
}

// The reason for a failure is dropped, and the result follows the order of `names`. A missing text
// and an empty one look the same to the caller.
std::optional<std::vector<std::string>> readManifestTexts(std::string_view json, std::initializer_list<const char*> names) {
    std::string error;
    const std::optional<RawManifest> raw = readObject(json, names, false, error);
    if (!raw) return std::nullopt;
    std::vector<std::string> texts;
    for (const std::optional<ManifestValue>& value : raw->texts) texts.push_back(value && value->isText() ? value->text : "");
    return texts;
}

// Order counts, for the assets and for the unpacked files of each.
bool ContentManifest::operator==(const ContentManifest& other) const {
    return version == other.version && versionUrl == other.versionUrl && manifestUrl == other.manifestUrl &&
           packageUrl == other.packageUrl && assets == other.assets;
}

std::optional<std::string> writeManifest(const ContentManifest& manifest) {
    std::string out = "{";
    bool written = true;
    // The append stands before `&&`, so it runs even after a failure, and one failure keeps
    // `written` false to the end.
    const auto text = [&](std::string_view value) { written = appendJsonText(out, value) && written; };
    for (const auto& [name, value] : {std::pair{"version", &manifest.version}, {"versionUrl", &manifest.versionUrl},
                                      {"manifestUrl", &manifest.manifestUrl}, {"packageUrl", &manifest.packageUrl}}) {
        text(name);
        out += ':';
        text(*value);
        out += ',';
    }
    out += "\"assets\":{";
    for (const ManifestAsset& asset : manifest.assets) {
        // Comparing addresses tells the first element from an equal one further on, so the comma
        // is left out just once.
        if (&asset != &manifest.assets.front()) out += ',';
        text(asset.path);
        out += ":{\"size\":" + std::to_string(asset.size) + ",\"sha256\":";
        text(asset.sha256);
        if (asset.zip) {
            out += ",\"zip\":true,\"unpacked\":[";
            for (const std::string& file : asset.unpacked) {
                if (&file != &asset.unpacked.front()) out += ',';
                text(file);
            }
            out += ']';
        }
        out += '}';
    }
    out += "}}";
    // Only a text that reads back as this very manifest is given out.
    std::string error;
    // Read as Local, so that the three locations are compared too. A plain asset holding
    // `unpacked` files, for one, gives nothing: the list is not written, so the manifest read back
    // differs.
    const std::optional<ContentManifest> back = written ? readManifest(out, ManifestKind::Local, error) : std::nullopt;
    if (!back || !(*back == manifest)) return std::nullopt;
    return out;
}

}  // namespace pf
