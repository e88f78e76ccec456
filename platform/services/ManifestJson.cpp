/*
 * Gathers a manifest text into a RawManifest from the events of the nlohmann SAX parser, and
 * writes texts back out as JSON strings. Each value event reaches scalar or open, which ask target
 * where the value belongs, judging by the innermost frame and the last key; record then stores it
 * and names the frame for a container's contents. A handler that returns false ends the parse,
 * with the reason left in the error text. Values of an unexpected kind are recorded, not refused,
 * so the caller has to check them.
 */
#include "platform/services/ManifestJson.h"

#include <nlohmann/json.hpp>

#include "platform/services/ContentManifest.h"
#include "platform/services/Utf8.h"

namespace pf {

namespace {

using Kind = ManifestValue::Kind;

ManifestValue valueOf(Kind kind) {
    ManifestValue value;
    value.kind = kind;
    return value;
}

// Takes the parser's events. Each open container is a frame saying what its values are; the
// frames never outnumber the depth bound, which ends the parse as soon as it is passed.
class ManifestEvents {
public:
    // One slot per requested name exists from the start, so a missing member stays empty at its
    // own index. The name list does not own its elements and the outputs are references, so this
    // object must not outlive the call that made it.
    ManifestEvents(std::initializer_list<const char*> rootNames, bool withAssets, RawManifest& out, std::string& error)
        : rootNames_(rootNames), withAssets_(withAssets), out_(out), error_(error) {
        out_.texts.resize(rootNames_.size());
    }

    bool null() { return scalar(valueOf(Kind::Other)); }
    bool boolean(bool truth) {
        ManifestValue value = valueOf(Kind::Truth);
        value.truth = truth;
        return scalar(std::move(value));
    }
    // A number from 0 up is recorded as Whole whichever integer event brings it.
    bool number_integer(std::int64_t number) {
        return number >= 0 ? number_unsigned(static_cast<std::uint64_t>(number)) : scalar(valueOf(Kind::Other));
    }
    bool number_unsigned(std::uint64_t number) {
        ManifestValue value = valueOf(Kind::Whole);
        value.whole = number;
        return scalar(std::move(value));
    }
    // A number written as 2.0 arrives here and becomes Other although it is whole, and so does an
    // integer too large for 64 bits.
    bool number_float(double, const std::string&) { return scalar(valueOf(Kind::Other)); }
    bool string(std::string& text) {
        if (!isValidUtf8(text)) return fail("manifest: a text is not valid UTF-8");
        ManifestValue value = valueOf(Kind::Text);
        value.text = std::move(text);
        return scalar(std::move(value));
    }
    bool binary(nlohmann::json::binary_t&) { return scalar(valueOf(Kind::Other)); }
    bool key(std::string& name) {
        if (!isValidUtf8(name)) return fail("manifest: a text is not valid UTF-8");
        // Kept until the event of the member's value, which looks it up to find its target.
        key_ = std::move(name);
        return true;
    }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
        return fail("manifest: not valid JSON at byte " + std::to_string(position));
    }

    bool failed() const { return failed_; }

private:
    // What the values inside an open container are: root members, assets by path, the members of
    // one asset, items of its "unpacked" array, or content to ignore.
    enum class Frame { Root, Assets, Asset, Unpacked, Skipped };
    // Where the value that comes next belongs.
    enum class Target { RootValue, RootText, AssetsMember, AssetEntry, AssetSize, AssetDigest, AssetZip, AssetUnpacked,
                        UnpackedItem, Ignored };

    // The first message is kept. The false result lets a handler report the failure and stop the
    // parser in one return.
    bool fail(std::string message) {
        if (!failed_) error_ = std::move(message);
        failed_ = true;
        return false;
    }

    std::optional<size_t> rootNameIndex() const {
        for (size_t i = 0; i < rootNames_.size(); ++i) {
            if (key_ == rootNames_.begin()[i]) return i;
        }
        return std::nullopt;
    }

    Target target() {
        if (frames_.empty()) return Target::RootValue;
        switch (frames_.back()) {
            case Frame::Root:
                // A slot already filled makes a repeated member fall through, so the first one
                // stands. The index is left in textIndex_ for the record call that follows.
                if (const std::optional<size_t> index = rootNameIndex(); index && !out_.texts[*index]) {
                    textIndex_ = *index;
                    return Target::RootText;
                }
                return withAssets_ && key_ == "assets" && !out_.hasAssets ? Target::AssetsMember : Target::Ignored;
            case Frame::Assets:
                return Target::AssetEntry;
            case Frame::Asset:
                return assetMemberTarget();
            case Frame::Unpacked:
                return Target::UnpackedItem;
            // Containers inside a skipped one are skipped too, so whole subtrees pass without
            // being stored.
            case Frame::Skipped:
                return Target::Ignored;
        }
        return Target::Ignored;
    }

    Target assetMemberTarget() const {
        // The last asset is the open one: its frame is pushed only after the entry is added, and
        // no other entry can start before that frame closes.
        const RawManifestAsset& asset = out_.assets.back();
        if (key_ == "size" && !asset.size) return Target::AssetSize;
        if (key_ == "sha256" && !asset.sha256) return Target::AssetDigest;
        if (key_ == "zip" && !asset.zip) return Target::AssetZip;
        if (key_ == "unpacked" && !asset.hasUnpacked) return Target::AssetUnpacked;
        return Target::Ignored;
    }

    // Records the value (a container as Kind::Other) and says what a container there holds.
    Frame record(Target where, ManifestValue value, bool isObject) {
        switch (where) {
            case Target::RootValue:
                // opening_ is needed beside isObject because scalars pass through here as well.
                out_.rootIsObject = opening_ && isObject;
                return out_.rootIsObject ? Frame::Root : Frame::Skipped;
            case Target::RootText:
                out_.texts[textIndex_] = std::move(value);
                return Frame::Skipped;
            case Target::AssetsMember:
                out_.hasAssets = true;
                out_.assetsIsObject = opening_ && isObject;
                return out_.assetsIsObject ? Frame::Assets : Frame::Skipped;
            case Target::AssetEntry:
                // Paths are not compared with earlier ones, so a path listed twice gives two
                // entries in text order.
                out_.assets.emplace_back();
                out_.assets.back().path = key_;
                out_.assets.back().isObject = opening_ && isObject;
                return out_.assets.back().isObject ? Frame::Asset : Frame::Skipped;
            case Target::AssetSize:
                out_.assets.back().size = std::move(value);
                return Frame::Skipped;
            case Target::AssetDigest:
                out_.assets.back().sha256 = std::move(value);
                return Frame::Skipped;
            case Target::AssetZip:
                out_.assets.back().zip = std::move(value);
                return Frame::Skipped;
            case Target::AssetUnpacked:
                out_.assets.back().hasUnpacked = true;
                // A scalar also arrives with isObject false; without opening_, a plain number
                // would be taken for an array.
                out_.assets.back().unpackedIsArray = opening_ && !isObject;
                return out_.assets.back().unpackedIsArray ? Frame::Unpacked : Frame::Skipped;
            case Target::UnpackedItem:
                out_.assets.back().unpacked.push_back(std::move(value));
                return Frame::Skipped;
            case Target::Ignored:
                return Frame::Skipped;
        }
        return Frame::Skipped;
    }

    bool scalar(ManifestValue value) {
        opening_ = false;
        const Target where = target();
        // Checked before record, so an entry over a bound is never added.
        if (where == Target::AssetEntry && !assetFits()) return false;
        record(where, std::move(value), false);
        return true;
    }

    bool open(bool isObject) {
        // Counts the container about to open: with a bound of 3, three nested containers pass and
        // the fourth ends the parse.
        if (frames_.size() + 1 > static_cast<size_t>(kMaxManifestDepth))
            return fail("manifest: nested deeper than " + std::to_string(kMaxManifestDepth));
        opening_ = true;
        // The target depends on the enclosing frame, so it is worked out before the new one is
        // pushed.
        const Target where = target();
        if (where == Target::AssetEntry && !assetFits()) return false;
        frames_.push_back(record(where, valueOf(Kind::Other), isObject));
        return true;
    }

    bool close() {
        // open pushes a frame for every container it accepts, skipped ones included, so each end
        // event has one to pop.
        frames_.pop_back();
        return true;
    }

    // A path beyond its bound ends the reading at once, however much text follows.
    bool assetFits() {
        if (key_.size() > kMaxAssetPathBytes)
            return fail("manifest: an asset path is longer than " + std::to_string(kMaxAssetPathBytes) + " bytes");
        // The entry is not added yet, so a count already at the bound means this one is too many.
        if (out_.assets.size() < kMaxManifestAssets) return true;
        return fail("manifest: more than " + std::to_string(kMaxManifestAssets) + " assets");
    }

    std::initializer_list<const char*> rootNames_;
    bool withAssets_;
    RawManifest& out_;
    std::string& error_;
    std::vector<Frame> frames_;
    std::string key_;
    size_t textIndex_ = 0;
    bool opening_ = false;  // the value being recorded is a container
    bool failed_ = false;
};

}  // namespace

std::optional<RawManifest> readManifestJson(std::string_view json, std::initializer_list<const char*> rootNames,
                                            bool withAssets, std::string& error) {
    if (json.size() > kMaxManifestBytes) {
        error = "manifest: larger than " + std::to_string(kMaxManifestBytes) + " bytes";
        return std::nullopt;
    }
    RawManifest raw;
    ManifestEvents events(rootNames, withAssets, raw, error);
    const bool parsed = nlohmann::json::sax_parse(json.begin(), json.end(), &events);
    if (!parsed || events.failed()) {
        // Fills in a message only when the handlers left none.
        if (error.empty()) error = "manifest: not valid JSON";
        return std::nullopt;
    }
    // Valid JSON of the wrong shape still succeeds: the text "5" gives a result whose rootIsObject
    // is false.
    return raw;
}

bool appendJsonText(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Checked before anything is appended, so a refused text leaves out unchanged.
    if (!isValidUtf8(text)) return false;
    out.push_back('"');
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters in the test below.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20) {
            out += "\\u00";
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xf]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return true;
}

}  // namespace pf
