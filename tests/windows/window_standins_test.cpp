/*
 * Runs one table of window classes through shared checks of their look, their hold on taps, what
 * closing them sets off in the field, and creation when set-up fails. Each table entry pairs a
 * factory with the expected colour, closing sound and effects, so the tests loop over entries
 * without branching on a class. The fixture enters a field with a script and known bar slots; a
 * test makes a window, adds it under the modal tag and closes it by tap or by call. Results are
 * read back from the sounds, the dispatched script lines and the bar slots.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/GC.h"
#include "data/MapMenus.h"
#include "field/Dungeon.h"
#include "platform/core/Scene.h"
#include "present/BackLogWindow.h"
#include "tests/support/MenuFieldFixture.h"
#include "title/SimpleSaveWindow.h"
#include "windows/AchievementWindow.h"
#include "windows/EquipWindow.h"
#include "windows/GachaWindow.h"
#include "windows/InfoWindow.h"
#include "windows/ItemWindow.h"
#include "windows/MenuWindow.h"
#include "windows/OverallMapWindow.h"
#include "windows/QuestWindow.h"
#include "windows/StatusWindow.h"

using testenv::MenuFieldFixture;
using Sounds = std::vector<std::string>;

namespace {

constexpr int kScript = testenv::MenuFieldFixture::kWindowScript;

// How one window class is made, told whom it reports to, and what it reports on closing.
struct Kind {
    const char* name;
    // Makes the window with that delegate (null: none) and, where the class has the flag, sets
    // openedByEvent.
    std::function<ModalWindow*(pf::Node* delegate, bool byEvent)> make;
    // The red, green and blue parts are compared with the window's colour and the alpha with its
    // opacity, so {34, 34, 34, 220} expects opacity 220.
    pf::Color4B color;
    // Entries are filled by position, so one that sets a flag further down has to spell out this
    // sound even when it is the default.
    const char* closingSound = "cancel.ogg";
    bool hasFlag = false;  // continues a script only when openedByEvent is set
    bool refreshesItems = false;
    bool refreshesLife = false;
};

// Hands the window back with its concrete class, so a factory stays one expression and flagged()
// can still reach openedByEvent. The window must not be null.
template <class W>
W* delegated(W* window, pf::Node* delegate) {
    window->setDelegate(delegate);
    return window;
}

template <class W>
W* flagged(W* window, bool byEvent) {
    window->openedByEvent = byEvent;
    return window;
}

// Built on the first call, which comes from a test body and so after SetUp. Entries that ignore
// the second argument are those with hasFlag false.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"status", [](pf::Node* d, bool) { return delegated(StatusWindow::create(), d); },
         pf::Color4B(GC::BACKGROUND_COLOR_STATUS, 255)},
        {"achievement", [](pf::Node* d, bool) { return delegated(AchievementWindow::create(), d); },
         pf::Color4B(GC::BACKGROUND_COLOR_ACHIEVEMENT, 255)},
        {"quest", [](pf::Node* d, bool) { return delegated(QuestWindow::create(), d); }, {78, 74, 65, 255}},
        {"quick save", [](pf::Node* d, bool) { return delegated(SimpleSaveWindow::create(), d); }, {34, 34, 34, 220}},
        {"notice",
         [](pf::Node* d, bool) {
             // Here the delegate is assigned to the member directly instead of going through
             // delegated().
             InfoWindow* window = InfoWindow::create("SYSTEM/html/info.html");
             window->delegate = d;
             return window;
         },
         {0, 0, 0, 236}},
        {"item", [](pf::Node* d, bool e) { return flagged(delegated(ItemWindow::create(), d), e); },
         pf::Color4B(GC::BACKGROUND_COLOR_ITEM, 255), "cancel.ogg", true, true},
        {"equipment", [](pf::Node* d, bool e) { return flagged(delegated(EquipWindow::create(), d), e); },
         {0, 0, 0, 255}, "cancel.ogg", true},
        {"backlog", [](pf::Node* d, bool e) { return flagged(delegated(BackLogWindow::create(), d), e); },
         {34, 34, 34, 220}, "cancel.ogg", true},
        {"menu", [](pf::Node* d, bool e) { return flagged(MenuWindow::create(d), e); }, {0, 0, 0, 128},
         "menu_close.ogg", true},
        {"gacha", [](pf::Node* d, bool e) { return flagged(GachaWindow::create(d), e); }, {0, 0, 0, 255},
         "cancel.ogg", true, false, true},
        {"world map",
         [](pf::Node* d, bool e) { return flagged(OverallMapWindow::create(d, "村", "field.tmx", {-1, -1, -1, -1}), e); },
         pf::Color4B(GC::BACKGROUND_COLOR_OVERALLMAP, 255), "cancel.ogg", true},
    };
    return all;
}

struct StandIns : ::testing::Test {
    MenuFieldFixture f;
    Dungeon* field = nullptr;

    void SetUp() override {
        // The script and the slots are set before enter(), so the field comes up with them.
        f.addWindowScript();
        // Slot 2 shows the items, slot 3 the life gauge, slot 4 the status icon.
        f.game().map_menus[2] = {GC::MenuType::ITEM, {true, ""}};
        f.game().map_menus[3] = {GC::MenuType::HP, {true, ""}};
        f.game().map_menus[4] = {GC::MenuType::STATUS, {true, ""}};
        field = f.enter();
        ASSERT_NE(field, nullptr);
    }

    // Returns void because ASSERT_NE needs that. The tag is what the tests later look the window
    // up by.
    void open(ModalWindow* window) {
        ASSERT_NE(window, nullptr);
        field->addChild(window, Dungeon::Z_WINDOW, Dungeon::TAG_MODAL_WINDOW);
    }
};

}  // namespace

TEST_F(StandIns, EachWindowCoversTheScreenTakesEveryTapAndClosesThroughItsExitIcon) {
    for (const Kind& kind : kinds()) {
        ModalWindow* window = kind.make(nullptr, false);
        open(window);
        EXPECT_EQ(window->getContentSize(), pf::Size(320, 480)) << kind.name;
        EXPECT_EQ(window->getColor(), kind.color.rgb()) << kind.name;
        EXPECT_EQ(window->getOpacity(), kind.color.a) << kind.name;

        // The status slot lies under the window: the tap stays with the window.
        ASSERT_TRUE(f.tapSlot(4));
        EXPECT_EQ(f.takePlayedSounds(), Sounds{}) << kind.name;
        // The same pointer under the tag shows that the tap neither closed the window nor put
        // another in its place.
        EXPECT_EQ(field->getChildByTag(Dungeon::TAG_MODAL_WINDOW), window) << kind.name;

        ASSERT_TRUE(f.tapExitIcon());
        EXPECT_EQ(f.takePlayedSounds(), Sounds{kind.closingSound}) << kind.name;
        EXPECT_EQ(field->getChildByTag(Dungeon::TAG_MODAL_WINDOW), nullptr) << kind.name;
        f.step();
    }
}

TEST_F(StandIns, ClosingReportsToTheFieldSceneAloneAsEachWindowDoes) {
    // A live node inside the field's tree that is not the field itself: being a node in the scene
    // must not be enough to get a report.
    pf::Layer* stranger = pf::Layer::create();
    field->addChild(stranger);
    struct Delegate {
        const char* name;
        pf::Node* node;
    };
    const std::vector<Delegate> delegates = {{"field", field}, {"other node", stranger}, {"none", nullptr}};
    for (const Kind& kind : kinds()) {
        for (const Delegate& delegate : delegates) {
            for (bool byEvent : {false, true}) {
                const std::string label = std::string(kind.name) + ", " + delegate.name + (byEvent ? ", by event" : "");
                f.waitInScript(kScript);
                f.dispatched.clear();
                ModalWindow* window = kind.make(delegate.node, byEvent);
                open(window);
                // Marks the slots as they stand, to see which ones the report rebuilds.
                field->mapMenuLayer->getChildByTag(2)->setName("before");
                field->mapMenuLayer->getChildByTag(3)->setName("before");

                window->exitWindow();
                const bool toField = delegate.node == field;
                // With the field as delegate and byEvent false, the status window (no flag) still
                // continues the script, while the item window does not.
                const bool continues = toField && (byEvent || !kind.hasFlag);
                EXPECT_EQ(f.dispatched, continues ? Sounds{"#次"} : Sounds{}) << label;
                EXPECT_EQ(field->currentLine, continues ? 1 : 0) << label;
                EXPECT_EQ(field->mapMenuLayer->getChildByTag(2)->getName() != "before", toField && kind.refreshesItems)
                    << label;
                EXPECT_EQ(field->mapMenuLayer->getChildByTag(3)->getName() != "before", toField && kind.refreshesLife)
                    << label;
                // Checked ahead of the step, so the window has to leave its parent within
                // exitWindow() itself.
                EXPECT_EQ(window->getParent(), nullptr) << label;
                f.step();
            }
        }
    }
}

TEST_F(StandIns, NoWindowIsMadeWhileSetUpFails) {
    // The count is shared by the window classes: the status window uses up one failure, the world
    // map the other, and the third creation succeeds.
    ModalWindow::failNextSetUps(2);
    EXPECT_EQ(StatusWindow::create(), nullptr);
    EXPECT_EQ(OverallMapWindow::create(field, "村", "field.tmx", {}), nullptr);
    StatusWindow* next = StatusWindow::create();
    EXPECT_NE(next, nullptr);
}
