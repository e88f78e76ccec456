// The quick-save window over the sample village with all three panels, and the title's save-slot
// icons with one lifted under the delete bar, drawn headless. The frames are kept as
// quick_save_window.png and title_slots.png in the build folder for a look by eye; the test
// checks chosen pixels of them.
#include <gtest/gtest.h>

#include "data/GC.h"
#include "platform/graphics/Image.h"
#include "platform/services/WallClock.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/SaveSlotRows.h"
#include "tests/support/WindowHarness.h"
#include "tests/title/TitleOnField.h"

namespace {

using namespace testenv::saveslots;

constexpr std::int64_t kNow = 1'800'000'000;

// Within a few steps of the colour at that opacity over something dark.
void expectNear(const pf::Color4B& seen, const pf::Color3B& wanted, int opacity, int slack = 25) {
    EXPECT_NEAR(seen.r, wanted.r * opacity / 255, slack);
    EXPECT_NEAR(seen.g, wanted.g * opacity / 255, slack);
    EXPECT_NEAR(seen.b, wanted.b * opacity / 255, slack);
}

}  // namespace

TEST(SaveSlotsDrawing, TheQuickSaveWindowOverTheSampleVillage) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    pf::WallClock::freezeAt(kNow);
    testenv::WindowHarness h;
    h.fixture().useSampleVillage({}, 4, 5);
    h.fixture().copySampleFile("image/hero.png");
    h.game().tmp_game_no = 2;
    drawing.attach();
    ASSERT_NE(h.enter(), nullptr);
    fillSlot(2, "two", 2, "2027/01/15 08:00:00");
    fillSlot(-1, "auto", 2, "2027/01/15 08:30:00");
    ASSERT_NE(h.openFromMenuBar(GC::MenuType::SAVE), nullptr);
    h.advance(0.5);
    const pf::Image frame = drawing.capture("quick_save_window.png");
    expectNear(fixtures::pixelAt(frame, 100, 120), {7, 100, 133}, 200);    // SAVE
    expectNear(fixtures::pixelAt(frame, 100, 216), {230, 209, 34}, 200);   // LOAD
    expectNear(fixtures::pixelAt(frame, 100, 312), {234, 231, 206}, 200);  // AUTO DATA
    EXPECT_LE(fixtures::pixelAt(frame, 8, 200).r, 60) << "the window's dark colour left of the panels";
}

TEST(SaveSlotsDrawing, TheTitlesIconsWithOneLiftedUnderTheDeleteBar) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    testenv::TitleOnField t(
        [] {
            fillSlot(1, "Alan", 1, "2027/01/15 08:00:00", "hero.png");
            fillSlot(2, "Mina", 2, "2027/01/16 08:00:00", "", 1);
            fillSlot(-1, "auto", 2, "2027/01/16 08:00:00", "hero.png");
        },
        [&drawing](testenv::WindowHarness& h) {
            h.fixture().copySampleFile("image/hero.png");
            drawing.attach();
        });
    t.drag(t.cellOf(1), {150, 300});
    const pf::Image frame = drawing.capture("title_slots.png");
    expectNear(fixtures::pixelAt(frame, 100, 470), {246, 46, 0}, 200);     // the delete bar
    expectNear(fixtures::pixelAt(frame, 200, 240), {235, 231, 215}, 220);  // the face of NEW DATA
    expectNear(fixtures::pixelAt(frame, 40, 240), {0, 0, 0}, 255);  // slot 1's cell, empty while it is lifted
}
