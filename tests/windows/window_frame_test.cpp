// The frame every game window shares, seen through the windows: how the two paths open them and
// what closing reports, that a window keeps every tap to itself, and where the bars stand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GC.h"
#include "data/MapMenus.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/input/Menu.h"
#include "tests/support/TreeDump.h"
#include "tests/support/WindowHarness.h"
#include "windows/MenuWindow.h"
#include "windows/ModalWindow.h"
#include "windows/StatusWindow.h"

using testenv::WindowHarness;
using Type = GC::MenuType;
using Lines = std::vector<std::string>;

namespace {

struct Opening {
    Type type;
    const char* barSound;  // the menu-bar opener's sound
    const char* closingSound = "cancel.ogg";
    bool taggedByScript = true;
};

const std::vector<Opening>& openings() {
    static const std::vector<Opening> all = {
        {Type::STATUS, "decision.ogg"},
        {Type::MENU, "menu_open.ogg", "menu_close.ogg"},
        {Type::ITEM, "decision.ogg"},
        {Type::ACHIEVEMENT, "decision.ogg"},
        {Type::SAVE, "decision.ogg", "cancel.ogg", false},
        {Type::OVERALL_MAP, "map_open.ogg"},
        {Type::EQUIP, "decision.ogg"},
        {Type::QUEST, "decision.ogg"},
        {Type::GACHA, "decision.ogg"},
        {Type::BACKLOG, "backlog.ogg"},
        {Type(201), "decision.ogg"},
    };
    return all;
}

struct WindowFrame : ::testing::Test {
    WindowHarness h;
    Dungeon* field = nullptr;

    void SetUp() override {
        field = h.enter();
        ASSERT_NE(field, nullptr);
    }

    // Closes the window as the player does, through its exit icon (the menu screen's close icon
    // stands on the bar slot of the menu entry, slot 5 without one), and lets the slide end.
    void closeByTap(pf::Node* window) {
        int slot = 1;
        if (dynamic_cast<MenuWindow*>(window)) {
            slot = CF::getMapMenu(WindowHarness::kBarSlot).first == Type::MENU ? WindowHarness::kBarSlot : 5;
        }
        ASSERT_TRUE(h.tapBarSlot(slot));
        h.advance(0.2);
    }
};

}  // namespace

TEST_F(WindowFrame, BothPathsOpenEachWindowAndOnlyTheScriptsCloseContinuesItOnce) {
    for (const Opening& o : openings()) {
        const std::string label = "type " + std::to_string(int(o.type));
        for (bool byScript : {false, true}) {
            SCOPED_TRACE(label + (byScript ? ", script" : ", menu bar"));
            h.clearTrace();
            h.takeSounds();
            pf::Node* window = byScript ? h.openFromScript(o.type) : h.openFromMenuBar(o.type);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->getLocalZOrder(), Dungeon::Z_WINDOW);
            EXPECT_EQ(window->getPosition(), pf::Vec2(0, 0));
            const bool tagged = !byScript || o.taggedByScript;
            EXPECT_EQ(window->getTag(), tagged ? int(Dungeon::TAG_MODAL_WINDOW) : pf::Node::kNoTag);
            EXPECT_EQ(h.takeSounds(), byScript ? Lines{} : Lines{o.barSound});
            if (auto* status = dynamic_cast<StatusWindow*>(window)) {
                EXPECT_EQ(status->delegate, byScript ? field : nullptr);
            }
            if (auto* menu = dynamic_cast<MenuWindow*>(window)) {
                EXPECT_EQ(menu->delegate, field);
                EXPECT_EQ(menu->openedByEvent, byScript);
            }
            // The script waits while the window is open.
            h.advance(0.5);
            EXPECT_EQ(h.linesAfterOpening(), Lines{});

            // Closing from the exit icon's own call-back: the window's parent is its only owner.
            closeByTap(window);
            EXPECT_EQ(h.window(), nullptr);
            EXPECT_EQ(h.takeSounds(), Lines{o.closingSound});
            EXPECT_EQ(h.linesAfterOpening(), byScript ? Lines{WindowHarness::kNextLine} : Lines{});
            if (!byScript) {
                EXPECT_EQ(h.lines(), Lines{});
            }
            h.endScript();
        }
    }
}

TEST_F(WindowFrame, ATapAnywhereOnAWindowStaysWithIt) {
    // What lies below the windows counts every tap that reaches it.
    int reached = 0;
    const pf::Size screen = pf::Director::instance().getVisibleSize();
    pf::MenuItem* below = pf::ImageMenuItem::create(pf::ColorLayer::create({0, 0, 0, 0}, screen.width, screen.height),
                                                    nullptr, [&reached](pf::MenuItem*) { ++reached; });
    below->setPosition(screen.width / 2, screen.height / 2);
    pf::Menu* catcher = pf::Menu::create({below});
    catcher->setPosition(0, 0);
    field->addChild(catcher, Dungeon::Z_WINDOW - 1);

    // Empty parts and parts that do nothing: the bar between icons, between rows and captions,
    // and on the menu screen its panel and band.
    const std::vector<pf::Vec2> points = {{100, 20}, {300, 10}, {160, 200}, {5, 380}, {310, 470}};
    const std::vector<pf::Vec2> panelPoints = {{100, 20}, {300, 10}, {60, 150}, {300, 125}, {160, 130}};
    for (Type type : {Type::STATUS, Type::MENU, Type::QUEST}) {
        SCOPED_TRACE(int(type));
        pf::Node* window = h.openFromScript(type);
        ASSERT_NE(window, nullptr);
        h.advance(0.5);  // the menu screen's panel is up
        for (const pf::Vec2& point : type == Type::MENU ? panelPoints : points) {
            ASSERT_TRUE(h.tap(point));
            EXPECT_EQ(h.window(), window) << point.x << "," << point.y;
        }
        EXPECT_EQ(reached, 0);
        ASSERT_TRUE(WindowHarness::exitWindowOf(window));
        h.advance(0.2);
        h.endScript();
    }
    // Without a window the taps arrive.
    ASSERT_TRUE(h.tap({160, 200}));
    EXPECT_EQ(reached, 1);
}

TEST_F(WindowFrame, BarsAndTheListAreaFollowTheVisibleWidth) {
    for (float width : {320.f, 360.f}) {
        SCOPED_TRACE(width);
        pf::Director::instance().setDesignResolution({width, 480}, pf::ResolutionPolicy::ShowAll);
        pf::RefPtr<StatusWindow> window(StatusWindow::create());
        ASSERT_NE(window.get(), nullptr);
        const auto n = [](float v) { return std::to_string(int(v)); };
        // The bars of the game's menu colour with lines of its frame colour, the exit icon in slot 1,
        // the caption centred at the top and the list filling the area between the bars.
        testenv::expectTree(window.get(), "StatusWindow size=" + n(width) + ",480\n"
            "  BackGround\n"
            "    SpriteBatch size=" + n(width) + ",480\n"
            "  CTableView pos=0,100 size=" + n(width) + ",329.9\n"
            "    ClippingRectNode\n"
            "  ColorLayer z=100 pos=0,0 size=" + n(width) + ",100 color=0,0,0\n"
            "    ColorLayer pos=0,96 size=" + n(width) + ",2 color=235,231,215\n"
            "    Sprite z=1 pos=" + n(width / 10) + ",75 image=menu_exit.png\n"
            "    Menu z=1\n"
            "  ColorLayer z=100 pos=0,429.9 size=" + n(width) + ",50.1 color=0,0,0\n"
            "    ColorLayer pos=0,2 size=" + n(width) + ",2 color=235,231,215\n"
            "    Label pos=" + n(width / 2) + ",6 anchor=0.5,0 color=235,231,215 text=\"状态\"\n",
            {.maxDepth = 2});
    }
}

TEST_F(WindowFrame, AWindowThatCannotBeMadeLetsTheScriptGoOnAtOnce) {
    for (Type type : {Type::STATUS, Type::MENU}) {
        SCOPED_TRACE(int(type));
        h.clearTrace();
        ModalWindow::failNextSetUps(1);
        EXPECT_EQ(h.openFromScript(type), nullptr);
        EXPECT_EQ(h.linesAfterOpening(), Lines{WindowHarness::kNextLine});
        h.endScript();
        // And from the menu bar nothing opens and nothing runs.
        h.clearTrace();
        ModalWindow::failNextSetUps(1);
        EXPECT_EQ(h.openFromMenuBar(type), nullptr);
        EXPECT_EQ(h.lines(), Lines{});
    }
}
