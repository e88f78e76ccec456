// The JSON side of the content manifests: what a manifest text holds, gathered in one pass of an
// event parser that counts the nesting and keeps only the members a manifest has (everything
// else is skipped as it streams by), so neither a deep nor a large hostile text costs more than
// its bounds allow.
//
// As in an object lookup, the first member of a name is the one that counts; a value of
// another kind is kept as such, so that the reader can name the member's rule.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

// A value the manifest rules look at: a text, a whole number from 0, a truth value, or anything
// else (a negative or fractional number, null, an array, an object).
struct ManifestValue {
    enum class Kind { Other, Text, Whole, Truth };
    Kind kind = Kind::Other;
    std::string text;
    std::uint64_t whole = 0;
    bool truth = false;

    bool isText() const { return kind == Kind::Text; }
};

// One member of "assets" as the text holds it.
struct RawManifestAsset {
    std::string path;
    bool isObject = false;
    std::optional<ManifestValue> size;
    std::optional<ManifestValue> sha256;
    std::optional<ManifestValue> zip;
    bool hasUnpacked = false;        // an "unpacked" member
    bool unpackedIsArray = false;
    std::vector<ManifestValue> unpacked;
};

struct RawManifest {
    bool rootIsObject = false;
    // The root members asked for, in the order asked; nothing for one that is missing.
    std::vector<std::optional<ManifestValue>> texts;
    bool hasAssets = false;
    bool assetsIsObject = false;
    std::vector<RawManifestAsset> assets;
};

// Reads `json` within the manifests' bounds (size, depth, asset count; every text valid UTF-8)
// keeping the root members named in `rootNames` and, with `withAssets`, the assets; nothing with
// `error` naming the bound or the place the text stops being JSON.
std::optional<RawManifest> readManifestJson(std::string_view json, std::initializer_list<const char*> rootNames,
                                            bool withAssets, std::string& error);

// The texts of the manifest as JSON with every other byte as it is; false when a text is not
// valid UTF-8 (it could not be read back).
bool appendJsonText(std::string& out, std::string_view text);

}  // namespace pf
