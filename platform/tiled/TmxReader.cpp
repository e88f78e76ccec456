/*
 * Turns a TMX file into a MapData, or into a log line and nothing. readMap finds and parses the
 * file and hands its root element to one MapReader, which reads the map's attributes, then the
 * tilesets, then in an infinite map the span of its chunks, and last the layers, which need that
 * span. Free helpers resolve the paths a file names and decode tile ids. Trouble is kept in the
 * reader's state rather than thrown: a refusal ends the whole map, while features that are drawn
 * without are gathered and logged once the map is complete.
 */
#include "platform/tiled/TmxReader.h"

#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "platform/tiled/TileData.h"

namespace pf::tmx {

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

constexpr int kMaxImageSide = 8192;  // pixels, as for every texture
// Ids stay clear of the three flip bits and of the fourth bit the editor uses on hexagonal maps.
constexpr int kMaxGid = (1 << 28) - 1;
// A float holds each whole number up to this size exactly, so one offset in whole points keeps its
// value when nested() narrows it.
constexpr double kMaxLayerOffset = 1 << 24;  // points
constexpr int kMaxTileOffset = kMaxTileSide;
constexpr size_t kQuotedTextLength = 40;  // of a bad value, in a log line

std::string attribute(const XMLElement* element, const char* name) {
    const char* value = element->Attribute(name);
    return value ? value : "";
}

bool is(const XMLElement* element, const char* name) { return std::strcmp(element->Name(), name) == 0; }

// A file with nothing but a comment parses without error yet has no root element, so both are
// asked for; callers use RootElement() without a check.
bool parse(XMLDocument& document, const std::string& bytes) {
    return document.Parse(bytes.data(), bytes.size()) == tinyxml2::XML_SUCCESS && document.RootElement();
}

// ---- paths ----

std::string folderOf(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

// A path that a file names, relative to `folder` (the folder of that file's own name), as a name
// of the package with "." and ".." resolved. Nothing for an absolute path and for one that climbs
// out of the package: a map never reaches files beside it.
std::optional<std::string> packageName(const std::string& folder, const std::string& path) {
    if (path.empty() || path.front() == '/') return std::nullopt;
    const std::string joined = folder + path;
    // Views into `joined`, which must outlive them and stay unchanged. With the folder "maps/",
    // the path "../tiles/a.png" pushes maps, pops it at ".." and ends as "tiles/a.png";
    // "../../a.png" meets the second ".." with nothing left to pop and gives nothing.
    std::vector<std::string_view> parts;
    for (size_t start = 0; start <= joined.size();) {
        const size_t slash = std::min(joined.find('/', start), joined.size());
        const std::string_view part = std::string_view(joined).substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part != "..") {
            parts.push_back(part);
        } else if (parts.empty()) {
            return std::nullopt;
        } else {
            parts.pop_back();
        }
    }
    // The path itself is not absolute here, so a leading slash can only come from the folder, when
    // the map was named by an absolute path.
    std::string name = joined.front() == '/' ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) name.append(i > 0 ? "/" : "").append(parts[i]);
    return name;
}

// ---- pictures ----

// "rrggbb", with or without a leading "#".
std::optional<Color3B> colourOf(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    unsigned value = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // from_chars also takes fewer digits and stops at the first character that is not one, so the
    // length and the end are both checked. "ff8000" becomes 0xff8000, whose bytes from the top are
    // red 255, green 128 and blue 0.
    if (text.size() != 6 || problem != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return Color3B(uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value));
}

// A copy of the picture in which the file's transparent colour has no alpha.
RefPtr<Texture> withTransparentColour(const Texture& texture, Color3B key) {
    // Works on its own pixels, four bytes each, and leaves the texture it was given untouched,
    // since others may use the same image with no transparent colour. Only alpha changes, and a
    // pixel matches by its colour whatever its alpha.
    std::vector<uint8_t> pixels = texture.getPixels();
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        if (pixels[i] == key.r && pixels[i + 1] == key.g && pixels[i + 2] == key.b) pixels[i + 3] = 0;
    }
    RefPtr<Texture> keyed = Texture::createWithPixels(texture.getPixelsWide(), texture.getPixelsHigh(), std::move(pixels));
    keyed->setNearestNeighbour(true);
    return keyed;
}

// ---- layer data ----

struct DataEncoding {
    bool csv = false;
    std::optional<Compression> compression;
};

std::optional<DataEncoding> encodingOf(const XMLElement* data, std::string& error) {
    const std::string encoding = attribute(data, "encoding");
    const std::string compression = attribute(data, "compression");
    // CSV goes with no compression, so a compressed CSV falls through to the error, as do tile
    // elements, which have no encoding attribute.
    if (encoding == "csv" && compression.empty()) return DataEncoding{true, std::nullopt};
    if (encoding == "base64") {
        if (compression.empty()) return DataEncoding{};
        if (compression == "zlib") return DataEncoding{false, Compression::Zlib};
        if (compression == "gzip") return DataEncoding{false, Compression::Gzip};
        if (compression == "zstd") return DataEncoding{false, Compression::Zstd};
    }
    error = "unknown encoding " + (encoding.empty() ? std::string("(tile elements)") : encoding) +
            (compression.empty() ? "" : " with compression " + compression);
    return std::nullopt;
}

bool isBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Base64 data, unpacked first when compressed, into at most `count` ids.
std::optional<std::vector<uint32_t>> decodeBase64Tiles(std::string_view text, std::optional<Compression> compression,
                                                       size_t count, std::string& error) {
    std::optional<std::string> bytes = decodeBase64(text, error);
    // An id takes four bytes, so a layer of 100 x 100 tiles may unpack to 40,000 bytes. The limit
    // comes from the layer's size, not from anything the data says.
    if (bytes && compression) bytes = decompress(*bytes, *compression, count * 4, error);
    if (!bytes) return std::nullopt;
    // Only the division into ids is checked here. Whether there are `count` of them is left to
    // decodeTiles, which checks every encoding alike.
    if (bytes->size() % 4 != 0) {
        error = "layer data is not a whole number of tile ids";
        return std::nullopt;
    }
    return idsFromBytes(*bytes);
}

// Exactly `count` ids from the text of a <data> element or of one of its chunks.
std::optional<std::vector<uint32_t>> decodeTiles(const char* rawText, const DataEncoding& encoding, size_t count,
                                                 std::string& error) {
    // GetText() gives null for an element without text, and a view must not be built from null.
    const std::string_view text = rawText ? rawText : "";
    if (isBlank(text)) {
        error = "a layer has empty data";
        return std::nullopt;
    }
    std::optional<std::vector<uint32_t>> tiles =
        encoding.csv ? decodeCsv(text, count, error) : decodeBase64Tiles(text, encoding.compression, count, error);
    // When decoding failed, `error` is left as the decoder set it; the reason below is only for
    // data that decoded to the wrong number of ids.
    if (tiles && tiles->size() != count) {
        error = "a layer holds " + std::to_string(tiles->size()) + " tiles instead of " + std::to_string(count);
        return std::nullopt;
    }
    return tiles;
}

// A chunk of an infinite map: its place and size in the editor's tiles.
struct Chunk {
    // Wider than the int range that readChunkPlace allows, so that x + width cannot overflow at
    // the far edge.
    int64_t x = 0;
    int64_t y = 0;
    int width = 0;
    int height = 0;
};

// Calls `visit` with every tile layer inside `parent` (the map or a group), in file order.
template <class Visit>
void forEachTileLayer(const XMLElement* parent, const Visit& visit) {
    // Hidden layers and groups are visited as well. These are the same layers readLayers reaches,
    // so the bounds measured through here cover each chunk that readChunks places later.
    for (const XMLElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (is(child, "layer")) visit(child);
        if (is(child, "group")) forEachTileLayer(child, visit);
    }
}

// ---- the map ----

// What the group layers around a layer give it.
struct Enclosing {
    Vec2 offset;
    float opacity = 1;
    bool visible = true;
};

// Reads one map file. The first problem found becomes the reason the map is refused; reads after
// it give their fallbacks, so a reader checks `refused()` before it allocates or goes deeper.
class MapReader {
public:
    explicit MapReader(std::string fileName) : fileName_(std::move(fileName)) {}

    std::optional<MapData> read(const XMLElement* root);
    const std::string& reason() const { return reason_; }

private:
    // An empty reason_ means no refusal, so the text passed must not be empty. Later problems are
    // dropped, as they are often only the effect of the first.
    void refuse(std::string reason) {
        if (reason_.empty()) reason_ = std::move(reason);
    }
    bool refused() const { return !reason_.empty(); }
    // A feature drawn without; logged once when the map has loaded.
    void uses(const std::string& missing) {
        if (std::find(missing_.begin(), missing_.end(), missing) == missing_.end()) missing_.push_back(missing);
    }

    std::optional<int64_t> wholeAttribute(const XMLElement* element, const char* name, int64_t low, int64_t high,
                                          std::optional<int64_t> fallback);
    // A bad value also gives the fallback, with the map refused. The fallback itself is not held
    // to the range: a missing picture of undeclared size gives 0 as the default width of a tile's
    // part.
    int whole(const XMLElement* element, const char* name, int low, int high, int fallback) {
        return int(wholeAttribute(element, name, low, high, fallback).value_or(fallback));
    }
    // One the element must have; 0 when it has not, the map then being refused.
    int required(const XMLElement* element, const char* name, int low, int high) {
        return int(wholeAttribute(element, name, low, high, std::nullopt).value_or(0));
    }
    double decimal(const XMLElement* element, const char* name, double low, double high, double fallback);
    void refuseValue(const XMLElement* element, const char* name, const char* text, const std::string& range);

    bool readMapAttributes(const XMLElement* root, MapData& map);
    void readInfiniteBounds(const XMLElement* root, MapData& map);
    std::optional<Chunk> readChunkPlace(const XMLElement* element);

    void readTilesetElement(const XMLElement* element, const std::string& mapFolder, MapData& map);
    void readTileset(const XMLElement* element, const std::string& folder, Tileset& tileset);
    void readTiles(const XMLElement* element, const std::string& folder, Tileset& tileset);
    RefPtr<Texture> readImage(const XMLElement* image, const std::string& folder, IntSize& declared);

    void readLayers(const XMLElement* parent, const Enclosing& enclosing, MapData& map);
    Enclosing nested(const XMLElement* element, const Enclosing& enclosing);
    void readTileLayer(const XMLElement* element, const Enclosing& enclosing, MapData& map);
    void readImageLayer(const XMLElement* element, const Enclosing& enclosing, MapData& map);
    std::optional<std::vector<uint32_t>> readFiniteTiles(const XMLElement* data, IntSize size, std::string& error);
    std::optional<std::vector<uint32_t>> readChunks(const XMLElement* data, const MapData& map, std::string& error);
    bool claimCells(IntSize size);

    void logNotes(const MapData& map) const;

    std::string fileName_;
    std::string reason_;
    std::vector<std::string> missing_;
    bool infinite_ = false;
    // The place of the next layer among all tile, image and object layers, counted through the
    // groups; a group takes no number. A group of two layers followed by an object layer and a
    // tile layer gives that last one 3.
    int layerIndex_ = 0;
    int64_t cells_ = 0;
};

void MapReader::refuseValue(const XMLElement* element, const char* name, const char* text, const std::string& range) {
    std::string shown(text, std::min(std::strlen(text), kQuotedTextLength));
    if (shown.size() < std::strlen(text)) shown += "...";
    refuse(std::string("<") + element->Name() + "> " + name + "=\"" + shown + "\" is not " + range);
}

// The attribute as a whole number from `low` to `high`, or `fallback` when it is absent; without a
// fallback it must be there.
std::optional<int64_t> MapReader::wholeAttribute(const XMLElement* element, const char* name, int64_t low,
                                                 int64_t high, std::optional<int64_t> fallback) {
    const char* text = element->Attribute(name);
    if (!text) {
        if (!fallback) refuse(std::string("<") + element->Name() + "> has no " + name);
        return fallback;
    }
    int64_t value = 0;
    const char* end = text + std::strlen(text);
    // from_chars takes no leading space and no plus sign and stops at the first character that
    // does not fit, so " 5", "+5" and "32.0" are refused rather than read in part. An overflowing
    // number and an empty text come back as a problem.
    const auto [stop, problem] = std::from_chars(text, end, value);
    if (problem != std::errc() || stop != end || value < low || value > high) {
        refuseValue(element, name, text,
                    "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
        return fallback;
    }
    return value;
}

double MapReader::decimal(const XMLElement* element, const char* name, double low, double high, double fallback) {
    const char* text = element->Attribute(name);
    if (!text) return fallback;
    double value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, problem] = std::from_chars(text, end, value);
    // from_chars also reads "nan" and "inf". A NaN is neither below `low` nor above `high`, so the
    // range test alone would let it pass.
    if (problem != std::errc() || stop != end || !std::isfinite(value) || value < low || value > high) {
        refuseValue(element, name, text, "a number from " + std::to_string(int64_t(low)) + " to " +
                                             std::to_string(int64_t(high)));
        return fallback;
    }
    return value;
}

std::optional<MapData> MapReader::read(const XMLElement* root) {
    MapData map;
    if (!readMapAttributes(root, map)) return std::nullopt;
    const std::string mapFolder = folderOf(fileName_);
    for (const XMLElement* child = root->FirstChildElement("tileset"); child && !refused();
         child = child->NextSiblingElement("tileset")) {
        readTilesetElement(child, mapFolder, map);
    }
    // Must come before the layers: readTileLayer takes its size and readChunks its offsets from
    // the bounds set here.
    if (!refused() && infinite_) readInfiniteBounds(root, map);
    if (!refused()) readLayers(root, Enclosing{}, map);
    if (refused()) return std::nullopt;
    logNotes(map);
    return map;
}

bool MapReader::readMapAttributes(const XMLElement* root, MapData& map) {
    if (!is(root, "map")) {
        refuse("not a map file");
        return false;
    }
    const std::string orientation = attribute(root, "orientation");
    if (orientation != "orthogonal") {
        refuse("orientation " + orientation + " is not orthogonal");
        return false;
    }
    infinite_ = whole(root, "infinite", 0, 1, 0) == 1;
    map.tileSize.width = required(root, "tilewidth", 1, kMaxTileSide);
    map.tileSize.height = required(root, "tileheight", 1, kMaxTileSide);
    // An infinite map's size comes from its chunks.
    if (!infinite_) {
        map.size.width = required(root, "width", 1, kMaxMapSide);
        map.size.height = required(root, "height", 1, kMaxMapSide);
    }
    if (root->Attribute("backgroundcolor")) uses("the background colour is not drawn");
    // The order shows only where tiles overlap.
    const std::string order = attribute(root, "renderorder");
    if (!order.empty() && order != "right-down") uses("tiles are drawn in the order right-down, not " + order);
    return !refused();
}

std::optional<Chunk> MapReader::readChunkPlace(const XMLElement* element) {
    constexpr int64_t kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
    Chunk chunk{wholeAttribute(element, "x", kLow, kHigh, std::nullopt).value_or(0),
                wholeAttribute(element, "y", kLow, kHigh, std::nullopt).value_or(0),
                whole(element, "width", 1, kMaxMapSide, 1), whole(element, "height", 1, kMaxMapSide, 1)};
    if (refused()) return std::nullopt;
    return chunk;
}

// The map covers every chunk of every layer and the editor's origin; it is bounded as any map.
void MapReader::readInfiniteBounds(const XMLElement* root, MapData& map) {
    // Starting from 0 rather than from the first chunk keeps the editor's origin inside. Chunks 16
    // wide at x -16 and 0 give left -16 and right 16: a map 32 wide whose origin is -16, so the
    // editor's column 0 is column 16 of the map. A single chunk at x 16 gives left 0 and right 32,
    // and columns keep the editor's numbers.
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    forEachTileLayer(root, [&](const XMLElement* layer) {
        const XMLElement* data = layer->FirstChildElement("data");
        for (const XMLElement* c = data ? data->FirstChildElement("chunk") : nullptr; c && !refused();
             c = c->NextSiblingElement("chunk")) {
            const std::optional<Chunk> chunk = readChunkPlace(c);
            if (!chunk) return;
            left = std::min(left, chunk->x);
            top = std::min(top, chunk->y);
            right = std::max(right, chunk->x + chunk->width);
            bottom = std::max(bottom, chunk->y + chunk->height);
            any = true;
        }
    });
    if (refused()) return;
    if (!any) {
        refuse("an infinite map without tiles");
        return;
    }
    // Compared in 64 bits, before the casts to int below: the distance between chunks at opposite
    // ends of the int range would not fit an int.
    if (right - left > kMaxMapSide || bottom - top > kMaxMapSide) {
        refuse("chunks spread over " + std::to_string(right - left) + " x " + std::to_string(bottom - top) +
               " tiles, more than " + std::to_string(kMaxMapSide) + " a side");
        return;
    }
    map.size = {int(right - left), int(bottom - top)};
    map.origin = {int(left), int(top)};
}

// ---- tilesets ----

// How many tiles of `tileSize` fit along `imageSize` between the margins.
int64_t tilesAcross(int64_t imageSize, int64_t tileSize, const Tileset& tileset) {
    // The last tile has no spacing after it, so one spacing is added before dividing. A picture
    // 100 wide with margin 1, spacing 2 and tiles of 32 gives (100 - 2 + 2) / 34 = 2; three tiles
    // would need 100 of the 98 pixels between the margins. Margins wider than the picture can make
    // the quotient negative, hence the 0.
    return std::max<int64_t>(0, (imageSize - 2 * int64_t{tileset.margin} + tileset.spacing) / (tileSize + tileset.spacing));
}

void MapReader::readTilesetElement(const XMLElement* element, const std::string& mapFolder, MapData& map) {
    // The reference holds only until the next tileset is added, which may move the vector's
    // elements; each one is filled before that.
    Tileset& tileset = map.tilesets.emplace_back();
    // Read from the map's own element even when the rest is in another file, since the first id
    // belongs to the map.
    tileset.firstGid = uint32_t(whole(element, "firstgid", 1, kMaxGid, 1));
    const std::string source = attribute(element, "source");
    if (source.empty()) {
        readTileset(element, mapFolder, tileset);
        return;
    }
    const std::optional<std::string> name = packageName(mapFolder, source);
    if (!name) {
        refuse("tileset " + source + " lies outside the package");
        return;
    }
    // One that cannot be read keeps its first id with no tiles, so the ids it would hold draw nothing.
    const std::string path = FileUtils::instance().fullPathForFilename(*name);
    std::string bytes;
    XMLDocument document;
    if (path.empty() || !FileUtils::instance().readFile(path, bytes) || !parse(document, bytes) ||
        !is(document.RootElement(), "tileset")) {
        Log::write("map %s: cannot read tileset %s", fileName_.c_str(), source.c_str());
        return;
    }
    // Image paths in a tileset file start at that file's folder, not at the map's. A map in
    // "maps/" naming "../tiles/ground.tsx" finds its image "ground.png" as "tiles/ground.png".
    readTileset(document.RootElement(), folderOf(*name), tileset);
}

// Fills a tileset from a <tileset> element; `folder` is where its image paths start.
void MapReader::readTileset(const XMLElement* element, const std::string& folder, Tileset& tileset) {
    tileset.name = attribute(element, "name");
    tileset.tileWidth = required(element, "tilewidth", 1, kMaxTileSide);
    tileset.tileHeight = required(element, "tileheight", 1, kMaxTileSide);
    tileset.spacing = whole(element, "spacing", 0, kMaxTileSide, 0);
    tileset.margin = whole(element, "margin", 0, kMaxTileSide, 0);
    tileset.columns = whole(element, "columns", 0, kMaxImageSide, 0);
    int64_t tileCount = whole(element, "tilecount", 0, kMaxGid, 0);
    if (const XMLElement* offset = element->FirstChildElement("tileoffset")) {
        tileset.tileOffset = {whole(offset, "x", -kMaxTileOffset, kMaxTileOffset, 0),
                              whole(offset, "y", -kMaxTileOffset, kMaxTileOffset, 0)};
    }
    if (attribute(element, "tilerendersize") == "grid") uses("tiles are drawn at their own size, not fitted to the grid");
    // A refused tile size has come back as 0, and with no spacing tilesAcross would divide by it.
    // Stopping here also spares the loading of the picture.
    if (refused()) return;

    if (const XMLElement* image = element->FirstChildElement("image")) {
        IntSize declared;
        tileset.texture = readImage(image, folder, declared);
        // The loaded picture's size wins over the one the file declares. With the picture missing,
        // the declared size can still give the set its count, so its ids are found and their
        // properties can be read though they draw nothing.
        const IntSize size = tileset.texture ? IntSize{tileset.texture->getPixelsWide(), tileset.texture->getPixelsHigh()}
                                             : declared;
        if (tileset.columns == 0) tileset.columns = int(tilesAcross(size.width, tileset.tileWidth, tileset));
        // A picture of 256 x 128 with tiles of 32 and no margin or spacing gives 8 columns and 8 *
        // 4 = 32 tiles.
        if (tileCount == 0) tileCount = tileset.columns * tilesAcross(size.height, tileset.tileHeight, tileset);
    }
    // At most 8,192 x 8,192 when counted from the picture.
    tileset.tileCount = uint32_t(tileCount);
    readTiles(element, folder, tileset);
}

// The <tile> elements: properties, and each tile's own picture in an image collection.
void MapReader::readTiles(const XMLElement* element, const std::string& folder, Tileset& tileset) {
    const bool collection = !element->FirstChildElement("image");
    for (const XMLElement* tile = element->FirstChildElement("tile"); tile && !refused();
         tile = tile->NextSiblingElement("tile")) {
        const auto id = uint32_t(required(tile, "id", 0, kMaxGid));
        if (tile->FirstChildElement("animation")) uses("tile animations are not played");
        TileProperties properties;
        if (const XMLElement* list = tile->FirstChildElement("properties")) {
            for (const XMLElement* p = list->FirstChildElement("property"); p; p = p->NextSiblingElement("property")) {
                // Multi-line texts are written as the element's text instead of a value attribute.
                const char* value = p->Attribute("value");
                if (!value) value = p->GetText();
                properties[attribute(p, "name")] = value ? value : "";
            }
        }
        if (!properties.empty()) tileset.properties[id] = std::move(properties);

        const XMLElement* image = tile->FirstChildElement("image");
        if (!collection || !image) continue;
        Tileset::Image picture;
        IntSize full;
        picture.texture = readImage(image, folder, full);
        if (picture.texture) full = {picture.texture->getPixelsWide(), picture.texture->getPixelsHigh()};
        // A part of the picture, when the tile names one.
        picture.origin = {whole(tile, "x", 0, kMaxImageSide, 0), whole(tile, "y", 0, kMaxImageSide, 0)};
        // Without these attributes the part is the whole picture. Whether the part lies inside the
        // picture is not tested here; pictureOf does that when the tile is asked for.
        picture.size = {whole(tile, "width", 1, kMaxImageSide, full.width),
                        whole(tile, "height", 1, kMaxImageSide, full.height)};
        tileset.images[id] = std::move(picture);
        // Ids in a collection may have gaps, so the file's count can be lower than the highest id:
        // tiles 0, 1 and 5 count as 3, yet id 5 needs a tileCount of 6. Ids in the gaps have no
        // entry in `images` and so no picture.
        tileset.tileCount = std::max(tileset.tileCount, id + 1);
    }
}

// The picture an <image> names, with its transparent colour taken out; null when the file is
// missing (the texture cache logs it). `declared` is the size the file gives.
RefPtr<Texture> MapReader::readImage(const XMLElement* image, const std::string& folder, IntSize& declared) {
    declared = {whole(image, "width", 0, kMaxImageSide, 0), whole(image, "height", 0, kMaxImageSide, 0)};
    const std::string source = attribute(image, "source");
    const std::optional<std::string> name = packageName(folder, source);
    if (!name) {
        refuse(source.empty() ? "an image names no file" : "image " + source + " lies outside the package");
        return nullptr;
    }
    std::optional<Color3B> transparent;
    if (const char* trans = image->Attribute("trans")) {
        transparent = colourOf(trans);
        if (!transparent) refuseValue(image, "trans", trans, "a colour rrggbb");
    }
    // Comes after the checks above, so that a map already refused loads no picture.
    if (refused()) return nullptr;
    Texture* texture = TextureCache::instance().addImage(*name);
    if (!texture) return nullptr;
    // Tiles are pixel art placed edge to edge; smooth sampling would bleed between them.
    texture->setNearestNeighbour(true);
    return transparent ? withTransparentColour(*texture, *transparent) : RefPtr<Texture>(texture);
}

// ---- layers ----

// The layers inside `parent` (the map or a group layer), in file order.
void MapReader::readLayers(const XMLElement* parent, const Enclosing& enclosing, MapData& map) {
    for (const XMLElement* child = parent->FirstChildElement(); child && !refused(); child = child->NextSiblingElement()) {
        if (is(child, "layer")) {
            readTileLayer(child, nested(child, enclosing), map);
        } else if (is(child, "group")) {
            readLayers(child, nested(child, enclosing), map);
        } else if (is(child, "imagelayer")) {
            readImageLayer(child, nested(child, enclosing), map);
        } else if (is(child, "objectgroup")) {
            Log::write("map %s: skipped %s %s", fileName_.c_str(), child->Name(), attribute(child, "name").c_str());
            // A skipped layer still takes its number, so the layers after it keep their place in
            // the file's order.
            ++layerIndex_;
        }
    }
}

// A layer or a group with what the groups around it give.
Enclosing MapReader::nested(const XMLElement* element, const Enclosing& enclosing) {
    // Offsets add up, opacities multiply and one hidden group hides everything in it. A group at
    // 10 with opacity 0.5 around a layer at 5 with opacity 0.5 gives 15 and 0.25.
    Enclosing own = enclosing;
    own.offset += Vec2(float(decimal(element, "offsetx", -kMaxLayerOffset, kMaxLayerOffset, 0)),
                       float(decimal(element, "offsety", -kMaxLayerOffset, kMaxLayerOffset, 0)));
    own.opacity *= float(decimal(element, "opacity", 0, 1, 1));
    own.visible = own.visible && whole(element, "visible", 0, 1, 1) == 1;
    if (element->Attribute("parallaxx") || element->Attribute("parallaxy")) uses("parallax scrolling is not applied");
    if (element->Attribute("tintcolor")) uses("layer tint colours are not applied");
    return own;
}

void MapReader::readTileLayer(const XMLElement* element, const Enclosing& enclosing, MapData& map) {
    LayerData layer;
    layer.name = attribute(element, "name");
    layer.index = layerIndex_++;
    layer.visible = enclosing.visible;
    layer.opacity = enclosing.opacity;
    layer.offset = enclosing.offset;
    // In an infinite map each layer spans the whole map, whatever size its element states, as
    // readChunks fills a grid of the map's size.
    layer.size = infinite_ ? map.size
                           : IntSize{whole(element, "width", 1, kMaxMapSide, map.size.width),
                                     whole(element, "height", 1, kMaxMapSide, map.size.height)};
    if (refused() || !claimCells(layer.size)) return;
    const XMLElement* data = element->FirstChildElement("data");
    std::string error = "a layer has no data";
    std::optional<std::vector<uint32_t>> tiles;
    if (data) tiles = infinite_ ? readChunks(data, map, error) : readFiniteTiles(data, layer.size, error);
    if (!tiles) {
        // If readChunkPlace has refused the map already, `error` does not tell why, but refuse
        // keeps the earlier reason.
        refuse("layer " + layer.name + ": " + error);
        return;
    }
    layer.tiles = std::move(*tiles);
    map.layers.push_back(std::move(layer));
}

void MapReader::readImageLayer(const XMLElement* element, const Enclosing& enclosing, MapData& map) {
    // The braces fill the fields in the order ImageLayerData declares them. The number is taken
    // even when the layer turns out to have no picture.
    ImageLayerData layer{attribute(element, "name"), layerIndex_++, enclosing.visible, enclosing.opacity,
                         enclosing.offset, nullptr};
    if (whole(element, "repeatx", 0, 1, 0) == 1 || whole(element, "repeaty", 0, 1, 0) == 1) {
        uses("image layers are drawn once, not repeated");
    }
    // An image layer without a picture is how the editor leaves a new one.
    if (const XMLElement* image = element->FirstChildElement("image"); image && !refused()) {
        IntSize declared;
        layer.texture = readImage(image, folderOf(fileName_), declared);
    }
    if (!refused()) map.imageLayers.push_back(std::move(layer));
}

// Counts a layer's tiles against the bound of the whole map, before they are read.
bool MapReader::claimCells(IntSize size) {
    // In an infinite map a layer counts with its whole grid, even when it has few chunks, because
    // that is what readChunks allocates. The product is taken in 64 bits, so it cannot overflow.
    cells_ += int64_t{size.width} * size.height;
    if (cells_ > kMaxMapCells) {
        refuse("the layers hold more than " + std::to_string(kMaxMapCells) + " tiles in all");
        return false;
    }
    return true;
}

std::optional<std::vector<uint32_t>> MapReader::readFiniteTiles(const XMLElement* data, IntSize size,
                                                                std::string& error) {
    // Chunks in a map not marked infinite would otherwise be reported as empty data, since the ids
    // are in the chunks' text and not in this element's.
    if (data->FirstChildElement("chunk")) {
        error = "layer data in chunks (an infinite map)";
        return std::nullopt;
    }
    const std::optional<DataEncoding> encoding = encodingOf(data, error);
    if (!encoding) return std::nullopt;
    return decodeTiles(data->GetText(), *encoding, size_t(size.width) * size_t(size.height), error);
}

// An infinite map's layer: every chunk in its place on the map, which covers them all.
std::optional<std::vector<uint32_t>> MapReader::readChunks(const XMLElement* data, const MapData& map,
                                                           std::string& error) {
    const XMLElement* first = data->FirstChildElement("chunk");
    // A layer with nothing drawn on it has no chunks and no text: it passes here and comes out as
    // all zeros, which means no tile.
    if (!first && !isBlank(data->GetText() ? data->GetText() : "")) {
        error = "an infinite map's layer data not in chunks";
        return std::nullopt;
    }
    // The encoding stands on the data element and holds for all its chunks. Without chunks there
    // is nothing to decode, so the attribute is not looked at.
    const std::optional<DataEncoding> encoding = first ? encodingOf(data, error) : DataEncoding{};
    if (!encoding) return std::nullopt;
    std::vector<uint32_t> tiles(size_t(map.size.width) * size_t(map.size.height), 0);
    for (const XMLElement* element = first; element; element = element->NextSiblingElement("chunk")) {
        const std::optional<Chunk> chunk = readChunkPlace(element);
        if (!chunk) return std::nullopt;
        const std::optional<std::vector<uint32_t>> ids =
            decodeTiles(element->GetText(), *encoding, size_t(chunk->width) * size_t(chunk->height), error);
        if (!ids) return std::nullopt;
        // Inside the map by its bounds: the offsets are at least 0 and the chunk ends within it.
        const auto left = size_t(chunk->x - map.origin.x), top = size_t(chunk->y - map.origin.y);
        // In a map 32 wide with origin (-16, 0), a chunk 16 wide at (0, 0) has left 16 and top 0,
        // so its row 2 goes to cells 80 to 95, from 2 * 32 + 16 on. decodeTiles has made sure of
        // width * height ids, so each row copied exists. Where chunks overlap, the later one
        // overwrites the earlier, its empty cells included.
        for (size_t row = 0; row < size_t(chunk->height); ++row) {
            std::copy_n(ids->begin() + std::ptrdiff_t(row * size_t(chunk->width)), chunk->width,
                        tiles.begin() + std::ptrdiff_t((top + row) * size_t(map.size.width) + left));
        }
    }
    return tiles;
}

void MapReader::logNotes(const MapData& map) const {
    const char* file = fileName_.c_str();
    if (map.tileSize != IntSize{32, 32}) {
        Log::write("map %s: tiles of %dx%d pixels, the field places 32x32", file, map.tileSize.width,
                   map.tileSize.height);
    }
    if (map.origin != IntPoint{}) {
        Log::write("map %s: infinite, its tile (0, 0) is the editor's (%d, %d)", file, map.origin.x, map.origin.y);
    }
    for (const std::string& missing : missing_) Log::write("map %s: %s", file, missing.c_str());
}

}  // namespace

std::optional<MapData> readMap(const std::string& fileName) {
    const std::string path = FileUtils::instance().fullPathForFilename(fileName);
    std::string bytes;
    if (path.empty() || !FileUtils::instance().readFile(path, bytes)) {
        Log::write("missing file:%s", fileName.c_str());
        return std::nullopt;
    }
    // The elements and their texts belong to the document, so it must live until the read is over;
    // attribute() copies the texts the map keeps.
    XMLDocument document;
    // Gets the name as it was asked for, not the full path, so that the paths inside the map
    // resolve to package names like this one.
    MapReader reader(fileName);
    std::optional<MapData> map;
    if (parse(document, bytes)) map = reader.read(document.RootElement());
    if (!map) {
        // When parsing fails the reader never runs and has no reason to give.
        const std::string reason = reader.reason().empty() ? "not XML" : reader.reason();
        Log::write("cannot load map %s: %s", fileName.c_str(), reason.c_str());
    }
    return map;
}

}  // namespace pf::tmx
