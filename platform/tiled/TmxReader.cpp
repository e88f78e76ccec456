#include "platform/tiled/TmxReader.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "platform/tiled/TileData.h"

namespace pf::tmx {

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

std::string attribute(const XMLElement* element, const char* name) {
    const char* value = element->Attribute(name);
    return value ? value : "";
}

bool is(const XMLElement* element, const char* name) { return std::strcmp(element->Name(), name) == 0; }

std::string folderOf(const std::string& fullPath) {
    const size_t slash = fullPath.find_last_of('/');
    return slash == std::string::npos ? "" : fullPath.substr(0, slash + 1);
}

// A path that a file names, relative to the folder of that file unless absolute.
std::string relativeTo(const std::string& folder, const std::string& path) {
    return !path.empty() && path.front() == '/' ? path : folder + path;
}

bool parse(XMLDocument& document, const std::string& bytes) {
    return document.Parse(bytes.data(), bytes.size()) == tinyxml2::XML_SUCCESS && document.RootElement();
}

// ---- tilesets ----

TileProperties readProperties(const XMLElement* owner) {
    TileProperties properties;
    const XMLElement* list = owner->FirstChildElement("properties");
    if (!list) return properties;
    for (const XMLElement* p = list->FirstChildElement("property"); p; p = p->NextSiblingElement("property")) {
        // Multi-line texts are written as the element's text instead of a value attribute.
        const char* value = p->Attribute("value");
        if (!value) value = p->GetText();
        properties[attribute(p, "name")] = value ? value : "";
    }
    return properties;
}

// How many tiles of `tileSize` fit along `imageSize` between the margins.
int tilesAcross(int imageSize, int tileSize, const Tileset& tileset) {
    const int step = tileSize + tileset.spacing;
    return step > 0 ? std::max(0, (imageSize - 2 * tileset.margin + tileset.spacing) / step) : 0;
}

// Fills a tileset from a <tileset> element; `folder` is where its image path starts.
void readTileset(const XMLElement* element, const std::string& folder, Tileset& tileset) {
    tileset.name = attribute(element, "name");
    tileset.tileWidth = element->IntAttribute("tilewidth");
    tileset.tileHeight = element->IntAttribute("tileheight");
    tileset.spacing = element->IntAttribute("spacing");
    tileset.margin = element->IntAttribute("margin");
    tileset.columns = element->IntAttribute("columns");
    int tileCount = element->IntAttribute("tilecount");

    if (const XMLElement* image = element->FirstChildElement("image")) {
        Texture* texture = TextureCache::instance().addImage(relativeTo(folder, attribute(image, "source")));
        if (texture) {
            // Tiles are pixel art placed edge to edge; smooth sampling would bleed between them.
            texture->setNearestNeighbour(true);
            tileset.texture = texture;
        }
        const int imageWidth = texture ? texture->getPixelsWide() : image->IntAttribute("width");
        const int imageHeight = texture ? texture->getPixelsHigh() : image->IntAttribute("height");
        if (tileset.columns <= 0) tileset.columns = tilesAcross(imageWidth, tileset.tileWidth, tileset);
        if (tileCount <= 0) tileCount = tileset.columns * tilesAcross(imageHeight, tileset.tileHeight, tileset);
    }
    tileset.tileCount = tileCount > 0 ? static_cast<uint32_t>(tileCount) : 0;

    for (const XMLElement* tile = element->FirstChildElement("tile"); tile; tile = tile->NextSiblingElement("tile")) {
        TileProperties properties = readProperties(tile);
        if (!properties.empty()) tileset.properties[tile->UnsignedAttribute("id")] = std::move(properties);
    }
}

// An external tileset: a .tsx file next to the map (or where its path leads). One that cannot
// be read keeps its first id with no tiles, so the ids it would hold draw nothing.
void readExternalTileset(const std::string& mapFile, const std::string& mapFolder, const std::string& source,
                         Tileset& tileset) {
    const std::string path = relativeTo(mapFolder, source);
    std::string bytes;
    XMLDocument document;
    if (!FileUtils::instance().readFile(path, bytes) || !parse(document, bytes) ||
        !is(document.RootElement(), "tileset")) {
        Log::write("map %s: cannot read tileset %s", mapFile.c_str(), source.c_str());
        return;
    }
    readTileset(document.RootElement(), folderOf(path), tileset);
}

// ---- layers ----

// Base64 data, inflated first when compressed.
std::optional<std::vector<uint32_t>> decodeBase64Tiles(std::string_view text, const std::string& compression,
                                                       size_t tileCount, std::string& error) {
    std::optional<std::string> bytes = decodeBase64(text, error);
    if (bytes && !compression.empty()) {
        const Compression kind = compression == "zlib" ? Compression::Zlib : Compression::Gzip;
        bytes = inflate(*bytes, kind, tileCount * 4, error);
    }
    if (!bytes) return std::nullopt;
    if (bytes->size() % 4 != 0) {
        error = "layer data is not a whole number of tile ids";
        return std::nullopt;
    }
    return idsFromBytes(*bytes);
}

// Global ids of a layer's <data>; nothing, with the reason, when they cannot be used.
std::optional<std::vector<uint32_t>> readTiles(const XMLElement* data, size_t tileCount, std::string& error) {
    if (!data) {
        error = "a layer has no data";
        return std::nullopt;
    }
    if (data->FirstChildElement("chunk")) {
        error = "layer data in chunks (an infinite map)";
        return std::nullopt;
    }
    const std::string encoding = attribute(data, "encoding");
    const std::string compression = attribute(data, "compression");
    const bool csv = encoding == "csv" && compression.empty();
    const bool base64 =
        encoding == "base64" && (compression.empty() || compression == "zlib" || compression == "gzip");
    if (!csv && !base64) {
        error = "unknown encoding " + (encoding.empty() ? std::string("(tile elements)") : encoding) +
                (compression.empty() ? "" : " with compression " + compression);
        return std::nullopt;
    }
    const char* rawText = data->GetText();
    const std::string_view text = rawText ? rawText : "";
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        error = "a layer has empty data";
        return std::nullopt;
    }

    std::optional<std::vector<uint32_t>> tiles =
        csv ? decodeCsv(text, error) : decodeBase64Tiles(text, compression, tileCount, error);
    if (tiles && tiles->size() != tileCount) {
        error = "a layer holds " + std::to_string(tiles->size()) + " tiles instead of " + std::to_string(tileCount);
        return std::nullopt;
    }
    return tiles;
}

bool readLayer(const XMLElement* element, int index, MapData& map, std::string& error) {
    LayerData layer;
    layer.name = attribute(element, "name");
    layer.index = index;
    layer.width = element->IntAttribute("width", map.width);
    layer.height = element->IntAttribute("height", map.height);
    layer.visible = element->IntAttribute("visible", 1) != 0;
    layer.opacity = element->FloatAttribute("opacity", 1.0f);
    if (layer.width < 1 || layer.height < 1) {
        error = "layer " + layer.name + " has no size";
        return false;
    }
    std::optional<std::vector<uint32_t>> tiles =
        readTiles(element->FirstChildElement("data"), size_t(layer.width) * size_t(layer.height), error);
    if (!tiles) {
        error = "layer " + layer.name + ": " + error;
        return false;
    }
    layer.tiles = std::move(*tiles);
    map.layers.push_back(std::move(layer));
    return true;
}

// ---- the map ----

std::optional<MapData> readMapElement(const XMLElement* root, const std::string& fileName, const std::string& folder,
                                      std::string& error) {
    if (!is(root, "map")) {
        error = "not a map file";
        return std::nullopt;
    }
    const std::string orientation = attribute(root, "orientation");
    if (orientation != "orthogonal") {
        error = "orientation " + orientation + " is not orthogonal";
        return std::nullopt;
    }
    if (root->IntAttribute("infinite") != 0) {
        error = "an infinite map";
        return std::nullopt;
    }

    MapData map;
    map.width = root->IntAttribute("width");
    map.height = root->IntAttribute("height");
    map.tileWidth = root->IntAttribute("tilewidth");
    map.tileHeight = root->IntAttribute("tileheight");
    if (map.width < 1 || map.height < 1 || map.tileWidth < 1 || map.tileHeight < 1) {
        error = "no map or tile size";
        return std::nullopt;
    }
    if (map.tileWidth != 32 || map.tileHeight != 32) {
        Log::write("map %s: tiles of %dx%d pixels, the field places 32x32", fileName.c_str(), map.tileWidth,
                   map.tileHeight);
    }

    int layerIndex = 0;
    for (const XMLElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (is(child, "tileset")) {
            Tileset& tileset = map.tilesets.emplace_back();
            tileset.firstGid = child->UnsignedAttribute("firstgid", 1);
            const std::string source = attribute(child, "source");
            if (source.empty()) {
                readTileset(child, folder, tileset);
            } else {
                readExternalTileset(fileName, folder, source, tileset);
            }
        } else if (is(child, "layer")) {
            if (!readLayer(child, layerIndex++, map, error)) return std::nullopt;
        } else if (is(child, "objectgroup") || is(child, "imagelayer") || is(child, "group")) {
            Log::write("map %s: skipped %s %s", fileName.c_str(), child->Name(), attribute(child, "name").c_str());
            ++layerIndex;
        }
    }
    return map;
}

}  // namespace

std::optional<MapData> readMap(const std::string& fileName) {
    const std::string path = FileUtils::instance().fullPathForFilename(fileName);
    std::string bytes;
    if (path.empty() || !FileUtils::instance().readFile(path, bytes)) {
        Log::write("missing file:%s", fileName.c_str());
        return std::nullopt;
    }
    XMLDocument document;
    std::string error = "not XML";
    std::optional<MapData> map;
    if (parse(document, bytes)) map = readMapElement(document.RootElement(), fileName, folderOf(path), error);
    if (!map) Log::write("cannot load map %s: %s", fileName.c_str(), error.c_str());
    return map;
}

}  // namespace pf::tmx
