// Loading a 100 x 100 map of three layers (CSV and base64 + zlib), and the two look-ups the field
// makes on every step: a tile id and the properties of an id.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/core/Ref.h"
#include "platform/services/Random.h"
#include "platform/tiled/TiledMap.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/platform/PackageFiles.h"
#include "tests/platform/TmxFixtures.h"

namespace {

namespace tmx = fixtures::tmx;

constexpr int kSide = 100;

// A 100 x 100 map over one 8 x 8 tileset whose tiles 0..15 carry properties.
class MapFiles {
public:
    MapFiles() : root_(testenv::makeTempDir("tiled-bench")) {
        fixtures::usePackageUnder(root_);
        std::filesystem::create_directories(root_ + "package/maps");
        fixtures::writePng(root_ + "package/maps/tiles.png", fixtures::Image::filled(256, 256, {9, 9, 9, 255}));
        std::string tiles;
        for (int id = 0; id < 16; ++id) {
            tiles += "<tile id=\"" + std::to_string(id) + "\"><properties><property name=\"footsteps\" "
                     "value=\"速さ:" + std::to_string(id % 10) + "\"/><property name=\"event_1\" value=\"#x\"/>"
                     "</properties></tile>";
        }
        pf::Random::seed(3);
        std::vector<uint32_t> ids(kSide * kSide);
        for (uint32_t& id : ids) id = uint32_t(pf::Random::uniformInt(0, 64));
        for (const auto encoding : {tmx::Encoding::Csv, tmx::Encoding::Zlib}) {
            std::string layers;
            for (const char* name : {"bg", "obj", "hit"}) layers += tmx::layer(name, kSide, kSide, tmx::data(ids, encoding));
            fixtures::writeText(root_ + "package/maps/" + fileOf(encoding),
                                tmx::map(kSide, kSide, tmx::tileset(1, "tiles.png", 8, 64, tiles) + layers));
        }
    }
    ~MapFiles() {
        pf::TextureCache::instance().removeAllTextures();
        fixtures::releasePackage();
        std::filesystem::remove_all(root_);
    }
    static std::string fileOf(tmx::Encoding encoding) {
        return encoding == tmx::Encoding::Csv ? "csv.tmx" : "zlib.tmx";
    }

private:
    std::string root_;
};

void BM_LoadMap(benchmark::State& state) {
    MapFiles files;
    const auto encoding = state.range(0) == 0 ? tmx::Encoding::Csv : tmx::Encoding::Zlib;
    const std::string name = "maps/" + MapFiles::fileOf(encoding);
    for (auto _ : state) {
        pf::ScopedAutoreleasePool pool;
        benchmark::DoNotOptimize(pf::TiledMap::create(name));
    }
    state.SetLabel(state.range(0) == 0 ? "100x100, 3 layers, CSV" : "100x100, 3 layers, base64 + zlib");
}
BENCHMARK(BM_LoadMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TileIdLookUp(benchmark::State& state) {
    MapFiles files;
    pf::ScopedAutoreleasePool pool;
    pf::TileLayer* layer = pf::TiledMap::create("maps/zlib.tmx")->getLayer("hit");
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(layer->getTileGidAt(i % kSide, (i / kSide) % kSide));
        i += 37;
    }
}
BENCHMARK(BM_TileIdLookUp);

void BM_PropertyLookUp(benchmark::State& state) {
    MapFiles files;
    pf::ScopedAutoreleasePool pool;
    pf::TiledMap* map = pf::TiledMap::create("maps/zlib.tmx");
    uint32_t gid = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map->getPropertiesForGid(gid));
        gid = (gid + 7) % 70;  // with and without properties, and beyond the tileset
    }
}
BENCHMARK(BM_PropertyLookUp);

}  // namespace
