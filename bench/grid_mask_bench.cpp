// The field update's mask tracking with 20 holes (10 on tiles, 10 following characters), and one
// headless frame with a page turn running on a 320 x 480 picture, against the same frame
// without the grid.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "platform/actions/GridActions.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/gl/HeadlessHost.h"
#include "platform/graphics/GridNode.h"
#include "platform/graphics/Sprite.h"
#include "platform/services/Log.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/FieldFixture.h"

namespace {

void BM_MaskTracking20Holes(benchmark::State& state) {
    testenv::FieldFixture fixture;
    fixture.writeMap("field.tmx", 30, 20, {testenv::filledLayer("bg", 30, 20, 1)});
    fixture.writeImage("npc.png", 64, 128);
    fixture.copySampleFile("SYSTEM/image/mask_circle.png");
    fixture.addMap({});
    for (int no = 1; no <= 10; ++no) {
        testenv::EventRow row;
        row.no = no, row.posX = no, row.posY = 3;
        fixture.addEvent(row);
    }
    Dungeon* field = fixture.enter();
    fixture.runPastStartDelay();
    for (int i = 0; i < 10; ++i) {
        field->doEventMask("#マスク:\nタグ:t" + std::to_string(i) + "\nx:" + std::to_string(i) + "\ny:8");
        field->doEventMask("#マスク:\nタグ:e" + std::to_string(i) + "\n誰:" + std::to_string(i + 1) + "\n追尾:する");
    }
    for (auto _ : state) field->tickTrackingMask();
    state.counters["holes"] = double(field->masks.size());
}

// A 320 x 480 picture, wrapped in a grid node when `turning`, with a page turn half way.
pf::Node* picture(bool turning) {
    std::vector<uint8_t> pixels(320 * 480 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 13 % 251);
    pf::Sprite* sprite = pf::Sprite::createWithTexture(pf::Texture::createWithPixels(320, 480, std::move(pixels)));
    sprite->setPosition(160, 240);
    if (!turning) return sprite;
    pf::GridNode* grid = pf::GridNode::create();
    grid->addChild(sprite);
    grid->runAction(pf::act::pageTurn(1, {16, 12}));
    return grid;
}

void drawPictureFrames(benchmark::State& state, bool turning) {
    std::string error;
    pf::HeadlessHost* host = fixtures::sharedHeadlessHost(error);
    if (!host) return state.SkipWithError(error.c_str());
    pf::Director& director = pf::Director::instance();
    director.reset();
    pf::Log::setEcho(false);
    pf::Scene* scene = pf::Scene::create();
    scene->addChild(picture(turning));
    director.runWithScene(scene);
    host->attach();
    director.advance(0.5);  // half way through the turn; frames of no time keep it there
    for (auto _ : state) {
        director.stepFrame(0);
        host->renderer().finish();
    }
    director.reset();
    director.setRenderer(nullptr);
}

void BM_FramePageTurnOnPicture(benchmark::State& state) { drawPictureFrames(state, true); }
void BM_FramePlainPicture(benchmark::State& state) { drawPictureFrames(state, false); }

}  // namespace

BENCHMARK(BM_MaskTracking20Holes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramePageTurnOnPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramePlainPicture)->Unit(benchmark::kMicrosecond);
