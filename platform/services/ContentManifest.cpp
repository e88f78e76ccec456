#include "platform/services/ContentManifest.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <set>

namespace pf {

namespace {

using Value = rapidjson::Value;

constexpr const char* kReservedNames[] = {kStagingFolderName, kStorageManifestName, kPackagedManifestName};

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string lowercase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string_view textOf(const Value& value) { return {value.GetString(), value.GetStringLength()}; }

// How deep brackets nest, strings skipped; stops counting past `limit`. Checked before parsing,
// so a deep text never reaches the parser.
bool nestsDeeperThan(std::string_view json, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

bool parseObject(std::string_view json, rapidjson::Document& document, std::string& error) {
    if (json.size() > kMaxManifestBytes) {
        error = "manifest: larger than " + std::to_string(kMaxManifestBytes) + " bytes";
        return false;
    }
    if (nestsDeeperThan(json, kMaxManifestDepth)) {
        error = "manifest: nested deeper than " + std::to_string(kMaxManifestDepth);
        return false;
    }
    document.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (document.HasParseError()) {
        error = "manifest: not valid JSON at byte " + std::to_string(document.GetErrorOffset());
        return false;
    }
    if (!document.IsObject()) {
        error = "manifest: the root is not an object";
        return false;
    }
    return true;
}

// The member as text; nothing when it is missing or not a string.
std::optional<std::string> textMember(const Value& object, const char* name) {
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsString()) return std::nullopt;
    return std::string(textOf(member->value));
}

bool requireText(const Value& object, const char* name, std::string& into, std::string& error) {
    std::optional<std::string> text = textMember(object, name);
    if (!text) {
        error = std::string("manifest: \"") + name + "\" is missing or not a text";
        return false;
    }
    into = std::move(*text);
    return true;
}

bool readAsset(const std::string& path, const Value& entry, ManifestAsset& asset, std::string& error) {
    const auto fail = [&](const std::string& rule) {
        error = "manifest: asset \"" + path + "\": " + rule;
        return false;
    };
    if (const std::string problem = assetPathProblem(path); !problem.empty()) return fail(problem);
    if (!entry.IsObject()) return fail("not an object");
    asset.path = path;
    const auto size = entry.FindMember("size");
    if (size == entry.MemberEnd() || !size->value.IsUint64()) return fail("\"size\" is missing or not a whole number of bytes");
    asset.size = size->value.GetUint64();
    if (asset.size > kMaxAssetBytes) return fail("larger than " + std::to_string(kMaxAssetBytes) + " bytes");
    const std::optional<std::string> digest = textMember(entry, "sha256");
    if (!digest || digest->size() != 64 || !std::all_of(digest->begin(), digest->end(), isHexDigit))
        return fail("\"sha256\" is missing or not 64 hex digits");
    asset.sha256 = lowercase(*digest);
    const auto zip = entry.FindMember("zip");
    asset.zip = zip != entry.MemberEnd() && zip->value.IsBool() && zip->value.GetBool();
    const auto unpacked = entry.FindMember("unpacked");
    if (asset.zip && unpacked != entry.MemberEnd() && unpacked->value.IsArray()) {
        for (const Value& file : unpacked->value.GetArray()) {
            if (!file.IsString()) return fail("an unpacked file is not a text");
            const std::string name(textOf(file));
            if (const std::string problem = assetPathProblem(name); !problem.empty())
                return fail("unpacked file \"" + name + "\": " + problem);
            asset.unpacked.push_back(name);
        }
    }
    return true;
}

// A path listed twice, or a path that another one needs as a folder, could not be installed.
bool pathsFitTogether(const std::vector<ManifestAsset>& assets, std::string& error) {
    std::set<std::string> files;
    for (const ManifestAsset& asset : assets) {
        if (!files.insert(asset.path).second) {
            error = "manifest: asset \"" + asset.path + "\": listed twice";
            return false;
        }
    }
    for (const ManifestAsset& asset : assets) {
        for (size_t slash = asset.path.find('/'); slash != std::string::npos; slash = asset.path.find('/', slash + 1)) {
            if (files.count(asset.path.substr(0, slash))) {
                error = "manifest: asset \"" + asset.path + "\": its folder \"" + asset.path.substr(0, slash) +
                        "\" is an asset too";
                return false;
            }
        }
    }
    return true;
}

bool readAssets(const Value& root, ContentManifest& manifest, std::string& error) {
    const auto assets = root.FindMember("assets");
    if (assets == root.MemberEnd() || !assets->value.IsObject()) {
        error = "manifest: \"assets\" is missing or not an object";
        return false;
    }
    if (assets->value.MemberCount() > kMaxManifestAssets) {
        error = "manifest: more than " + std::to_string(kMaxManifestAssets) + " assets";
        return false;
    }
    std::uint64_t total = 0;
    manifest.assets.reserve(assets->value.MemberCount());
    for (const auto& member : assets->value.GetObject()) {
        ManifestAsset asset;
        if (!readAsset(std::string(textOf(member.name)), member.value, asset, error)) return false;
        total += asset.size;
        if (total > kMaxUpdateBytes) {
            error = "manifest: assets larger than " + std::to_string(kMaxUpdateBytes) + " bytes in all";
            return false;
        }
        manifest.assets.push_back(std::move(asset));
    }
    return pathsFitTogether(manifest.assets, error);
}

}  // namespace

std::string assetPathProblem(std::string_view path) {
    if (path.empty()) return "empty path";
    if (path.front() == '/') return "leading \"/\"";
    if (path.find('\\') != std::string_view::npos) return "backslash";
    if (path.find('\0') != std::string_view::npos) return "NUL byte";
    if (path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        return "drive prefix";
    size_t start = 0;
    while (true) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty()) return "empty segment";
        if (segment == "." || segment == "..") return "\"" + std::string(segment) + "\" segment";
        for (const char* reserved : kReservedNames)
            if (segment == reserved) return "reserved name \"" + std::string(reserved) + "\"";
        if (end == path.size()) return {};
        start = end + 1;
    }
}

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
    for (size_t i = 0; i < assets.size(); ++i) byPath_.emplace(assets[i].path, i);
}

std::optional<ContentManifest> readManifest(std::string_view json, ManifestKind kind, std::string& error) {
    rapidjson::Document document;
    if (!parseObject(json, document, error)) return std::nullopt;
    ContentManifest manifest;
    if (!requireText(document, "version", manifest.version, error)) return std::nullopt;
    if (kind == ManifestKind::Local && !(requireText(document, "versionUrl", manifest.versionUrl, error) &&
                                         requireText(document, "manifestUrl", manifest.manifestUrl, error) &&
                                         requireText(document, "packageUrl", manifest.packageUrl, error)))
        return std::nullopt;
    if (!readAssets(document, manifest, error)) return std::nullopt;
    manifest.reindex();
    return manifest;
}

std::optional<std::string> readVersionManifest(std::string_view json, std::string& error) {
    rapidjson::Document document;
    std::string version;
    if (!parseObject(json, document, error) || !requireText(document, "version", version, error)) return std::nullopt;
    return version;
}

std::string writeManifest(const ContentManifest& manifest) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    const auto text = [&](const std::string& value) { writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size())); };
    writer.StartObject();
    for (const auto& [name, value] : {std::pair{"version", &manifest.version}, {"versionUrl", &manifest.versionUrl},
                                      {"manifestUrl", &manifest.manifestUrl}, {"packageUrl", &manifest.packageUrl}}) {
        writer.Key(name);
        text(*value);
    }
    writer.Key("assets");
    writer.StartObject();
    for (const ManifestAsset& asset : manifest.assets) {
        text(asset.path);
        writer.StartObject();
        writer.Key("size");
        writer.Uint64(asset.size);
        writer.Key("sha256");
        text(asset.sha256);
        if (asset.zip) {
            writer.Key("zip");
            writer.Bool(true);
            writer.Key("unpacked");
            writer.StartArray();
            for (const std::string& file : asset.unpacked) text(file);
            writer.EndArray();
        }
        writer.EndObject();
    }
    writer.EndObject();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace pf
