/*
 * Reads property-list atlases into named, reference-counted sprite frames. addSpriteFramesWithFile
 * resolves the path, parses the XML, settles the format and loads the texture, then turns each
 * frame dict into a FrameRecord, checks it and stores the resulting frame under its name and
 * aliases. The reading helpers are lenient: a missing key gives empty text, zero or false, and the
 * checks on the finished record decide what is kept. A frame holds a reference on its texture, and
 * the cache holds one on a frame for each name it is stored under.
 */
#include "platform/graphics/SpriteFrame.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "platform/services/NumberCast.h"

namespace pf {

namespace {

using tinyxml2::XMLElement;

// The value element that follows <key>name</key> in a plist <dict>; null when absent.
const XMLElement* dictValue(const XMLElement* dict, const char* name) {
    // A null dict counts as one without keys, so a lookup that found nothing, such as absent
    // metadata, can be passed straight into the next.
    if (!dict) return nullptr;
    for (const XMLElement* key = dict->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
        const char* text = key->GetText();
        if (text && std::strcmp(text, name) == 0) return key->NextSiblingElement();
    }
    return nullptr;
}

// Never returns null, so the result can go to strtof or a std::string unchecked. A missing element
// and one without text look the same.
const char* textOf(const XMLElement* value) {
    const char* text = value ? value->GetText() : nullptr;
    return text ? text : "";
}

bool hasKey(const XMLElement* dict, const char* name) { return dictValue(dict, name) != nullptr; }

float numberValue(const XMLElement* dict, const char* name) {
    return std::strtof(textOf(dictValue(dict, name)), nullptr);
}

// Besides the plist elements true and false, a value is read as a whole number: text 1 is true,
// while 0 or text with no leading number is false.
bool boolValue(const XMLElement* dict, const char* name) {
    const XMLElement* value = dictValue(dict, name);
    if (!value) return false;
    if (std::strcmp(value->Name(), "true") == 0) return true;
    if (std::strcmp(value->Name(), "false") == 0) return false;
    return std::strtol(textOf(value), nullptr, 10) != 0;
}

// Every number in a text such as "{{2,4},{16,8}}", in order. "inf" and "nan" count as numbers,
// so that they refuse the frame instead of shifting the numbers after them.
std::vector<float> numbersIn(const char* text) {
    std::vector<float> numbers;
    while (*text) {
        char* end = nullptr;
        // strtof leaves end at the start when no number begins there, and then one character is
        // skipped. In "{{2,4},{16,8}}" the braces and commas are passed over this way, which
        // leaves 2, 4, 16, 8.
        const float number = std::strtof(text, &end);
        if (end != text) {
            numbers.push_back(number);
            text = end;
        } else {
            ++text;
        }
    }
    return numbers;
}

Rect rectValue(const XMLElement* dict, const char* name) {
    const std::vector<float> n = numbersIn(textOf(dictValue(dict, name)));
    // Too few numbers give a default rectangle, not a partly filled one; numbers after the fourth
    // are ignored.
    return n.size() >= 4 ? Rect(n[0], n[1], n[2], n[3]) : Rect();
}

Vec2 pointValue(const XMLElement* dict, const char* name) {
    const std::vector<float> n = numbersIn(textOf(dictValue(dict, name)));
    return n.size() >= 2 ? Vec2(n[0], n[1]) : Vec2();
}

Size sizeValue(const XMLElement* dict, const char* name) {
    const Vec2 p = pointValue(dict, name);
    return {p.x, p.y};
}

// One frame dict in a form shared by all formats, not yet checked against the texture. Aliases are
// filled only for format 3.
struct FrameRecord {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
    std::vector<std::string> aliases;
};

// The caller admits formats 0 to 3 only, so the default branch stands for 3.
FrameRecord readFrame(const XMLElement* frame, int format) {
    FrameRecord record;
    switch (format) {
    case 0:
        record.rect = Rect(numberValue(frame, "x"), numberValue(frame, "y"), numberValue(frame, "width"),
                           numberValue(frame, "height"));
        record.offset = Vec2(numberValue(frame, "offsetX"), numberValue(frame, "offsetY"));
        record.originalSize = Size(numberValue(frame, "originalWidth"), numberValue(frame, "originalHeight"));
        break;
    case 1:
    case 2:
        record.rect = rectValue(frame, "frame");
        // Format 1 knows no rotation, so a "rotated" key in such an atlas is ignored.
        record.rotated = format == 2 && boolValue(frame, "rotated");
        record.offset = pointValue(frame, "offset");
        record.originalSize = sizeValue(frame, "sourceSize");
        break;
    default:
        record.rect = rectValue(frame, "textureRect");
        record.rotated = boolValue(frame, "textureRotated");
        record.offset = pointValue(frame, "spriteOffset");
        record.originalSize = sizeValue(frame, "spriteSourceSize");
        if (const XMLElement* aliases = dictValue(frame, "aliases")) {
            for (const XMLElement* alias = aliases->FirstChildElement("string"); alias;
                 alias = alias->NextSiblingElement("string")) {
                record.aliases.emplace_back(textOf(alias));
            }
        }
        break;
    }
    return record;
}

bool isFinite(const Vec2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool isFinite(const Size& s) { return std::isfinite(s.width) && std::isfinite(s.height); }

// Infinities and NaN (also numbers beyond the float range, which read as infinite) would spread
// through every position the frame is drawn at.
bool hasFiniteNumbers(const FrameRecord& record) {
    return isFinite(record.rect.origin) && isFinite(record.rect.size) && isFinite(record.offset) &&
           isFinite(record.originalSize);
}

// A frame must cover texels of the texture, or drawing it would read outside the image.
bool fitsTexture(const FrameRecord& record, const Texture& texture) {
    // A rotated frame lies on its side in the texture, so its sides swap for the test. A 30×10
    // frame rotated at (0,100) covers 10×30 texels and just fits a texture 64 wide and 130 high,
    // because 100+30=130 and touching the edge is allowed.
    const float w = record.rotated ? record.rect.size.height : record.rect.size.width;
    const float h = record.rotated ? record.rect.size.width : record.rect.size.height;
    return record.rect.origin.x >= 0 && record.rect.origin.y >= 0 && w >= 0 && h >= 0 &&
           record.rect.origin.x + w <= float(texture.getPixelsWide()) &&
           record.rect.origin.y + h <= float(texture.getPixelsHigh());
}

// The format is a whole number; any other value (a fraction, out of range, not a number) has none.
std::optional<int> atlasFormat(const XMLElement* metadata, const XMLElement* frames) {
    // Only an absent format key leads to the guess from the first frame. A present one without an
    // exact int value gives an empty result, and the caller then refuses the atlas.
    if (hasKey(metadata, "format")) return exactCast<int>(numberValue(metadata, "format"));
    const XMLElement* first = frames ? frames->FirstChildElement("dict") : nullptr;
    if (hasKey(first, "x")) return 0;
    return hasKey(first, "textureRect") ? 3 : 2;
}

std::string folderOf(const std::string& path) {
    // The slash stays on the folder, so a file name can be appended directly; a path without a
    // slash has an empty folder.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "realTextureFileName" wins over "textureFileName", and either is taken relative to the atlas's
// folder unless it starts with a slash: "menu.png" named in "ui/a.plist" gives "ui/menu.png". With
// neither key, the result is "ui/a.png".
std::string texturePathFor(const std::string& plistPath, const XMLElement* metadata) {
    std::string name = textOf(dictValue(metadata, "realTextureFileName"));
    if (name.empty()) name = textOf(dictValue(metadata, "textureFileName"));
    if (name.empty()) {
        const size_t dot = plistPath.rfind('.');
        return (dot == std::string::npos ? plistPath : plistPath.substr(0, dot)) + ".png";
    }
    return name.front() == '/' ? name : folderOf(plistPath) + name;
}

}  // namespace

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    if (!texture) return nullptr;
    auto* frame = new SpriteFrame();
    texture->retain();
    frame->texture_ = texture;
    frame->rect_ = rect;
    frame->rotated_ = rotated;
    frame->offset_ = offset;
    // An original size with a side of zero or less, as when the atlas gives none, means an
    // untrimmed frame.
    frame->originalSize_ = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    frame->autorelease();
    return frame;
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

SpriteFrameCache::~SpriteFrameCache() { removeAll(); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName) {
    const std::string plistPath = FileUtils::instance().fullPathForFilename(plistName);
    // Atlases are remembered by full path, so two names that resolve to the same file count as
    // one.
    if (loadedAtlases_.count(plistPath)) return true;
    std::string bytes;
    if (plistPath.empty() || !FileUtils::instance().readFile(plistPath, bytes)) {
        Log::write("missing file:%s", plistName.c_str());
        return false;
    }

    tinyxml2::XMLDocument document;
    const XMLElement* root = nullptr;
    if (document.Parse(bytes.data(), bytes.size()) == tinyxml2::XML_SUCCESS && document.RootElement()) {
        root = document.RootElement()->FirstChildElement("dict");
    }
    const XMLElement* frames = dictValue(root, "frames");
    const XMLElement* metadata = dictValue(root, "metadata");
    const std::optional<int> format = atlasFormat(metadata, frames);
    if (!frames || !format || *format < 0 || *format > 3) {
        Log::write("cannot read atlas:%s", plistPath.c_str());
        return false;
    }
    // The texture is needed before the frames, since fitsTexture compares them with its size. If
    // it fails to load, no frame has been added and the atlas is not marked as loaded, so a later
    // call tries again.
    Texture* texture = TextureCache::instance().addImage(texturePathFor(plistPath, metadata));
    if (!texture) return false;

    for (const XMLElement* key = frames->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
        const XMLElement* frameDict = key->NextSiblingElement();
        if (!frameDict || std::strcmp(frameDict->Name(), "dict") != 0) continue;
        const FrameRecord record = readFrame(frameDict, *format);
        // fitsTexture does not look at the offset or the original size, so this test alone keeps
        // non-finite values out of them. A refused frame is skipped by itself and the rest of the
        // atlas still loads.
        if (!hasFiniteNumbers(record)) {
            Log::write("atlas frame with a non-finite number:%s in %s", textOf(key), plistPath.c_str());
            continue;
        }
        if (!fitsTexture(record, *texture)) {
            Log::write("atlas frame outside its texture:%s in %s", textOf(key), plistPath.c_str());
            continue;
        }
        SpriteFrame* frame =
            SpriteFrame::create(texture, record.rect, record.rotated, record.offset, record.originalSize);
        addSpriteFrame(frame, textOf(key));
        // An alias is a further map entry for the same frame object, with a reference of its own.
        for (const std::string& alias : record.aliases) addSpriteFrame(frame, alias);
    }
    loadedAtlases_.insert(plistPath);
    return true;
}

bool SpriteFrameCache::isAtlasLoaded(const std::string& plistName) const {
    return loadedAtlases_.count(FileUtils::instance().fullPathForFilename(plistName)) != 0;
}

SpriteFrame* SpriteFrameCache::getSpriteFrame(const std::string& name) const {
    const auto found = frames_.find(name);
    return found == frames_.end() ? nullptr : found->second;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retain comes before release: if the name already holds this very frame, releasing it first
    // could destroy the object about to be stored.
    frame->retain();
    auto [slot, inserted] = frames_.try_emplace(name, frame);
    if (!inserted) {
        slot->second->release();
        slot->second = frame;
    }
}

// Each entry gives back its own reference, so a frame with aliases is released once per name.
// loadedAtlases_ has to be emptied together with the frames, or addSpriteFramesWithFile would
// report success without bringing them back.
void SpriteFrameCache::removeAll() {
    for (auto& [name, frame] : frames_) frame->release();
    frames_.clear();
    loadedAtlases_.clear();
}

}  // namespace pf
