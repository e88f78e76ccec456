// Pictures placed by scripts, per frame: 50 dot images and 10 sheet animations playing their
// frames, standing still, and the same with every one of them running a repeating effect step
// (a move to the next tile and back, a fade, a tint, a size, a blink), the dot images half on the
// tiled map and half on the field scene.
//
// A frame of the director at 60 frames a second holds the field's 0.01-second updates (about
// two of them) and the action updates; the difference of the two figures is what the effects
// cost. Their budget is the field update's 1 % of a 16.7 ms frame: 167 us.
#include <benchmark/benchmark.h>

#include <string>

#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "tests/support/FieldFixture.h"
#include "toolkit/SheetAnimation.h"

namespace {

constexpr int kSide = 10;
constexpr int kDotImages = 50;
constexpr int kAnimations = 10;
constexpr float kFrame = 1.0f / 60;
const std::string kSheet = "bench_anim_16_16_8_0.1_1.png";  // 8 frames, endless

struct PictureField {
    testenv::FieldFixture fixture;
    Dungeon* field = nullptr;

    explicit PictureField(bool withEffects) {
        fixture.writeMap("field.tmx", kSide, kSide,
                         {testenv::filledLayer("bg", kSide, kSide, 1), testenv::filledLayer("fg", kSide, kSide, 2)});
        fixture.writeImage("dot.png", 16, 16);
        fixture.writeImage(kSheet, 128, 16);
        fixture.addMap({});
        field = fixture.enter();
        fixture.runPastStartDelay();
        for (int i = 0; i < kDotImages; ++i) {
            const std::string layer = i % 2 == 0 ? "" : "\nレイヤー:最前";
            field->runEvent("#ドット画像追加:dot.png\nタグ:d" + std::to_string(i) + "\nx:" + std::to_string(i % kSide) +
                            "\ny:" + std::to_string(i / kSide) + layer);
        }
        for (int i = 0; i < kAnimations; ++i) {
            field->runEvent("#アニメーション:" + kSheet + "\nタグ:a" + std::to_string(i) + "\nx:" + std::to_string(i) + "\ny:8");
        }
        if (withEffects) startEffects();
        field->isEventRunning = true;  // as while a script runs
    }

    void startEffects() {
        const auto keys = [](int x, int y) {
            return "\nx:" + std::to_string(x) + "\ny:" + std::to_string(y) +
                   "\n透明:80\n色:[120,160,255]\nサイズ:1.5\n点滅:2\n時間:0.5\nリピート:する\n非同期:する";
        };
        std::string dots;
        for (int i = 0; i < kDotImages; ++i) {
            dots += "#ドット画像エフェクト:\nタグ:d" + std::to_string(i) + keys(i % kSide + 1, i / kSide);
        }
        field->runEvent(dots);
        std::string animations;
        for (int i = 0; i < kAnimations; ++i) {
            animations += "#アニメーションエフェクト:\nタグ:a" + std::to_string(i) + keys(i, 9);
        }
        field->runEvent(animations);
    }
};

void runFrames(benchmark::State& state, bool withEffects) {
    PictureField pictures(withEffects);
    for (auto _ : state) pf::Director::instance().stepFrame(kFrame);
    size_t running = 0;
    for (const pf::Sprite* dot : pictures.field->dotImages) running += dot->getNumberOfRunningActions();
    for (int i = 0; i < kAnimations; ++i) {
        running += pictures.field->getSheetAnimation("anim_a" + std::to_string(i))->getNumberOfRunningActions();
    }
    state.counters["pictures"] = double(pictures.field->dotImages.size() + kAnimations);
    state.counters["actions"] = double(running);
}

void BM_PicturesStandingFrame(benchmark::State& state) { runFrames(state, false); }

void BM_PicturesRepeatingEffectsFrame(benchmark::State& state) { runFrames(state, true); }

}  // namespace

BENCHMARK(BM_PicturesStandingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PicturesRepeatingEffectsFrame)->Unit(benchmark::kMicrosecond);
