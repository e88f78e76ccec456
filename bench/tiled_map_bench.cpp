// Loading a 100 x 100 map of three layers (CSV and base64 + zlib), and the two look-ups the field
// makes on every step: a tile id and the properties of an id. Then a 200 x 200 map of four layers
// over three tilesets, one of them an image collection, against the same map over one plain
// tileset: its load, and one frame of it drawn headless.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/services/Random.h"
#include "platform/tiled/TiledMap.h"
#include "tests/platform/DrawingFixture.h"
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

// ---- a large map over mixed tilesets ----

constexpr int kLargeSide = 200;

// "mixed.tmx": layers "bg" (every cell), "cg" (half), "obj" (a third) and "fg" (a tenth) over two
// 8 x 8 tile pictures (ids 1-128) and an image collection of eight pictures of 32 x 32 and
// 32 x 64 (ids 129-136); "plain.tmx" the same cells over one picture.
class LargeMapFiles {
public:
    LargeMapFiles() : root_(testenv::makeTempDir("large-map-bench")) {
        fixtures::usePackageUnder(root_);
        const std::string maps = root_ + "package/maps/";
        std::filesystem::create_directories(maps);
        fixtures::writePng(maps + "ground.png", fixtures::Image::filled(256, 256, {40, 120, 40, 255}));
        fixtures::writePng(maps + "town.png", fixtures::Image::filled(256, 256, {120, 90, 60, 255}));
        std::string pictures;
        for (int i = 0; i < 8; ++i) {
            const std::string name = "thing" + std::to_string(i) + ".png";
            const int height = i % 2 == 0 ? 32 : 64;
            fixtures::writePng(maps + name, fixtures::Image::filled(32, height, {uint8_t(30 * i), 60, 200, 255}));
            pictures += "<tile id=\"" + std::to_string(i) + "\"><image source=\"" + name + "\" width=\"32\" height=\"" +
                        std::to_string(height) + "\"/></tile>";
        }
        const std::string collection = "<tileset firstgid=\"129\" name=\"things\" tilewidth=\"32\" tileheight=\"64\" "
                                       "tilecount=\"8\" columns=\"0\">" + pictures + "</tileset>";
        pf::Random::seed(5);
        // Each layer's share of cells, and the id range its tiles come from in the mixed map.
        const struct {
            const char* name;
            int percent;
            uint32_t first, count;
        } layers[] = {{"bg", 100, 1, 64}, {"cg", 50, 65, 64}, {"obj", 33, 129, 8}, {"fg", 10, 65, 64}};
        std::string mixed, plain;
        for (const auto& layer : layers) {
            std::vector<uint32_t> mixedIds(kLargeSide * kLargeSide, 0), plainIds(mixedIds.size(), 0);
            for (size_t cell = 0; cell < mixedIds.size(); ++cell) {
                if (pf::Random::uniformInt(0, 99) >= layer.percent) continue;
                const auto pick = uint32_t(pf::Random::uniformInt(0, int(layer.count) - 1));
                mixedIds[cell] = layer.first + pick;
                plainIds[cell] = 1 + pick;
            }
            mixed += tmx::layer(layer.name, kLargeSide, kLargeSide, tmx::data(mixedIds, tmx::Encoding::Csv));
            plain += tmx::layer(layer.name, kLargeSide, kLargeSide, tmx::data(plainIds, tmx::Encoding::Csv));
        }
        fixtures::writeText(maps + "mixed.tmx",
                            tmx::map(kLargeSide, kLargeSide, tmx::tileset(1, "ground.png", 8, 64) +
                                                                 tmx::tileset(65, "town.png", 8, 64) + collection + mixed));
        fixtures::writeText(maps + "plain.tmx", tmx::map(kLargeSide, kLargeSide, tmx::tileset(1, "ground.png", 8, 64) + plain));
    }
    ~LargeMapFiles() {
        pf::TextureCache::instance().removeAllTextures();
        fixtures::releasePackage();
        std::filesystem::remove_all(root_);
    }
    static std::string fileOf(int64_t mixed) { return mixed ? "maps/mixed.tmx" : "maps/plain.tmx"; }
    static const char* labelOf(int64_t mixed) {
        return mixed ? "200x200, 4 layers, 3 tilesets (one an image collection)" : "200x200, 4 layers, 1 tileset";
    }

private:
    std::string root_;
};

void BM_LoadLargeMap(benchmark::State& state) {
    LargeMapFiles files;
    for (auto _ : state) {
        pf::ScopedAutoreleasePool pool;
        benchmark::DoNotOptimize(pf::TiledMap::create(LargeMapFiles::fileOf(state.range(0))));
    }
    state.SetLabel(LargeMapFiles::labelOf(state.range(0)));
}
BENCHMARK(BM_LoadLargeMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One frame of the whole map at the screen's origin, through the headless OpenGL ES 2 renderer.
void BM_DrawLargeMapFrame(benchmark::State& state) {
    std::string error;
    pf::HeadlessHost* host = fixtures::sharedHeadlessHost(error);
    if (!host) {
        state.SkipWithError(("no headless OpenGL ES 2 context: " + error).c_str());
        return;
    }
    LargeMapFiles files;
    pf::Director& director = pf::Director::instance();
    director.reset();
    host->attach();
    pf::Scene* scene = pf::Scene::create();
    scene->addChild(pf::TiledMap::create(LargeMapFiles::fileOf(state.range(0))));
    director.runWithScene(scene);
    director.stepFrame();  // the first frame uploads the pictures
    const pf::RenderStats before = host->renderer().stats();
    for (auto _ : state) {
        director.stepFrame();
        host->renderer().finish();
    }
    const pf::RenderStats after = host->renderer().stats();
    state.counters["draw_calls"] = double(after.drawCalls - before.drawCalls) / double(state.iterations());
    state.counters["quads"] = double(after.quads - before.quads) / double(state.iterations());
    state.SetLabel(LargeMapFiles::labelOf(state.range(0)));
    director.reset();
    director.setRenderer(nullptr);
}
BENCHMARK(BM_DrawLargeMapFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
