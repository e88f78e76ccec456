// The thirty-slot save window and the developer window drawn headless over the sample village,
// and the second title with its menu. The frames are kept as save_window.png, debug_window.png
// and second_title.png in the build folder for a look by eye; the test checks chosen pixels of
// them.
#include <gtest/gtest.h>

#include "data/DataBase.h"
#include "data/Flags.h"
#include "data/SaveLoad.h"
#include "field/Dungeon.h"
#include "platform/graphics/Image.h"
#include "tests/platform/DrawingFixture.h"
#include "data/GC.h"
#include "data/RunningGame.h"
#include "platform/core/Director.h"
#include "tests/support/MenuFieldFixture.h"
#include "tests/support/WindowHarness.h"
#include "title/DebugWindow.h"
#include "title/SaveWindow.h"
#include "title/Title.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/CTableView.h"

namespace {

bool closeTo(const pf::Color4B& pixel, const pf::Color3B& color, int tolerance = 12) {
    return std::abs(pixel.r - color.r) <= tolerance && std::abs(pixel.g - color.g) <= tolerance &&
           std::abs(pixel.b - color.b) <= tolerance;
}

void saveInto(testenv::WindowHarness& h, int slot, const std::string& name, const std::string& date, int endings) {
    h.game().player_name = name;
    h.game().map_display_name = "はじまりの村";
    h.game().ending_count = endings;
    ASSERT_TRUE(CF::saveTmpDbAndCopyTo({slot}));
    ASSERT_TRUE(DataBase::withConnection([&](sqlite3* db) {
        return DataBase::execSql(db, "UPDATE save.table_save SET date = ?1 WHERE game_no = ?2", {date, std::int64_t(slot)});
    }));
}

}  // namespace

TEST(SaveWindowsDrawing, TheSaveWindowWithFilledSlotsAndTheDeveloperWindowsFlagPage) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    {
        testenv::WindowHarness h;
        h.fixture().useSampleVillage({}, 4, 5);
        h.fixture().copySampleFile("image/hero.png");
        drawing.attach();
        ASSERT_NE(h.enter(), nullptr);
        h.advance(2);
        saveInto(h, 1, "アレン", "2026/12/20 18:30:00", 0);
        saveInto(h, 2, "ミナ", "2026/12/27 21:05:12", 2);
        saveInto(h, 4, "アレン", "2026/12/24 07:45:00", 1);

        SaveWindow* window = SaveWindow::create(SaveWindow::SAVE, true);
        ASSERT_NE(window, nullptr);
        h.field()->addChild(window, Dungeon::Z_WINDOW);
        window->tableView->setContentOffset({0, window->tableView->getViewSize().height - 30 * 80});
        h.advance(0.5);
        const pf::Image save = drawing.capture("save_window.png");
        // The header band in the save colour, the black bar with its frame line, a filled row
        // and an empty row.
        EXPECT_TRUE(closeTo(fixtures::pixelAt(save, 300, 470), SaveWindow::kSaveColor, 24));
        EXPECT_TRUE(closeTo(fixtures::pixelAt(save, 160, 20), {0, 0, 0}));
        EXPECT_TRUE(closeTo(fixtures::pixelAt(save, 240, 300), {72, 69, 60}, 20));
        EXPECT_TRUE(closeTo(fixtures::pixelAt(save, 240, 250), {199, 194, 171}, 20));
        window->removeFromParent();

        CF::setFlag("扉", "開いた");
        CF::setFlag("宝箱", "取った");
        DebugWindow* debug = DebugWindow::create();
        ASSERT_NE(debug, nullptr);
        h.field()->addChild(debug, Dungeon::Z_WINDOW);
        debug->popUpFlag();
        h.advance(0.5);
        const pf::Image flags = drawing.capture("debug_window.png");
        // A black screen; the first row's yellow text in the middle of its row.
        EXPECT_TRUE(closeTo(fixtures::pixelAt(flags, 5, 200), {0, 0, 0}));
        EXPECT_TRUE(fixtures::anyPixel(flags, {100, 380, 120, 30},
                                         [](const pf::Color4B& p) { return p.r > 200 && p.g > 200 && p.b < 60; }));
    }
}

TEST(SaveWindowsDrawing, TheSecondTitleWithItsMenuAndIconRow) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    {
        testenv::MenuFieldFixture f;
        f.copySampleFile(sysfile::kTitlePicture);
        f.installContent();
        GC::initConfig();
        GC::COMPLETE_ITEMS = "実績";
        GC::MUSIC_LINK = "https://example.org/soundtrack";
        runningState().currentTitleSet->background_color = {30, 60, 90};
        runningState().currentTitleSet->text_color = {250, 230, 160};
        drawing.attach();
        pf::Director::instance().runWithScene(Title::createScene());
        f.driver().runFrames(10);
        f.driver().tap({160, 300});
        f.driver().runFrames(90);
        const pf::Image title = drawing.capture("second_title.png");
        // The band at the bottom, the look's background beside the picture, and the text items'
        // letters in the look's text colour around the dividers.
        EXPECT_TRUE(closeTo(fixtures::pixelAt(title, 2, 5), {0, 0, 0}, 40));
        EXPECT_TRUE(fixtures::anyPixel(title, {100, 120, 124, 70}, [](const pf::Color4B& p) {
            return p.r > 200 && p.g > 190 && p.b > 120 && p.b < 200;
        }));
    }
}
