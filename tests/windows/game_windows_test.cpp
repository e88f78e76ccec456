/*
 * Runs the same checks over a table of window classes, so that they all open, block taps, close
 * and report alike. Each table entry can make its window for a given delegate and says which
 * colour, closing sound and reports to expect. The tests put the window on a real field scene,
 * close it by its exit icon or by the matching call, and compare sounds, script progress and
 * rebuilt menu slots with the entry. A last test covers windows whose set-up fails.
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

// A window as made, and how it closes as its exit icon would close it.
struct Made {
    pf::ColorLayer* window = nullptr;
    std::function<void()> close;
};

// A template because exitWindow is called on the concrete class, while Made holds the window only
// as a ColorLayer. The closure keeps a plain pointer, so it may be called only while the window is
// alive.
template <class W>
Made made(W* window) {
    return {window, [window] { window->exitWindow(); }};
}

// How one window class is made, told whom it reports to, and what it reports on closing.
struct Kind {
    const char* name;
    // Makes the window with that delegate (null: none) and, where the class has the flag, sets
    // openedByEvent.
    std::function<Made(pf::Node* delegate, bool byEvent)> make;
    pf::Color4B color;
    // The defaults suit the simpler windows, so their entries stop after the colour. The entries
    // are filled by position: moving or inserting a member here shifts the values in the table.
    const char* closingSound = "cancel.ogg";
    bool hasFlag = false;  // continues a script only when openedByEvent is set
    // Whether closing rebuilds the item slot and, for the next member, the life gauge slot. This
    // holds only when the window reports to the field itself, and it does not depend on
    // openedByEvent.
    bool refreshesItems = false;
    bool refreshesLife = false;
    int exitSlot = 1;  // the bar slot of its exit icon
};

template <class W>
Made delegated(W* window, pf::Node* delegate) {
    window->setDelegate(delegate);
    return made(window);
}

// For windows that take their delegate in create. The overload below sets the delegate afterwards
// and then comes through here.
template <class W>
Made flagged(W* window, bool byEvent) {
    window->openedByEvent = byEvent;
    return made(window);
}

template <class W>
Made flagged(W* window, pf::Node* delegate, bool byEvent) {
    window->setDelegate(delegate);
    return flagged(window, byEvent);
}

// Built once, on the first call. The entries hold functions and no windows, so each call of make
// gives a fresh window. Entries without the flag ignore the second argument.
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
             // This class takes its delegate through a public member, so the shared helper with
             // setDelegate does not fit.
             InfoWindow* window = InfoWindow::create("SYSTEM/html/info.html");
             window->delegate = d;
             return made(window);
         },
         {0, 0, 0, 236}},
        {"item", [](pf::Node* d, bool e) { return flagged(ItemWindow::create(), d, e); },
         pf::Color4B(GC::BACKGROUND_COLOR_ITEM, 255), "cancel.ogg", true, true},
        {"equipment", [](pf::Node* d, bool e) { return flagged(EquipWindow::create(), d, e); },
         {0, 0, 0, 255}, "cancel.ogg", true},
        {"backlog", [](pf::Node* d, bool e) { return flagged(BackLogWindow::create(), d, e); },
         {34, 34, 34, 220}, "cancel.ogg", true},
        {"menu", [](pf::Node* d, bool e) { return flagged(MenuWindow::create(d), d, e); }, {0, 0, 0, 128},
         "menu_close.ogg", true, false, false, 5},
        {"gacha", [](pf::Node* d, bool e) { return flagged(GachaWindow::create(d), e); }, {0, 0, 0, 255},
         "cancel.ogg", true, false, true},
        {"world map",
         [](pf::Node* d, bool e) { return flagged(OverallMapWindow::create(d, "村", "field.tmx", {-1, -1, -1, -1}), e); },
         pf::Color4B(GC::BACKGROUND_COLOR_OVERALLMAP, 255), "cancel.ogg", true},
    };
    return all;
}

// A test double of the field scene: being a field scene by class is not enough to be told.
struct DerivedField : Dungeon {};

// The map menu is given known slots before the field is entered, so that the scene is built with
// them. The tests then tap or inspect those slots by number.
struct GameWindows : ::testing::Test {
    MenuFieldFixture f;
    Dungeon* field = nullptr;

    void SetUp() override {
        f.addWindowScript();
        // Slot 2 shows the items, slot 3 the life gauge, slot 4 the status icon.
        f.game().map_menus[2] = {GC::MenuType::ITEM, {true, ""}};
        f.game().map_menus[3] = {GC::MenuType::HP, {true, ""}};
        f.game().map_menus[4] = {GC::MenuType::STATUS, {true, ""}};
        field = f.enter();
        ASSERT_NE(field, nullptr);
    }

    void open(const Made& made) {
        ASSERT_NE(made.window, nullptr);
        // The tag is how the tests find the open window, and how they see that it is gone after
        // closing.
        field->addChild(made.window, Dungeon::Z_WINDOW, Dungeon::TAG_MODAL_WINDOW);
    }

    // Long enough for the menu screen's slide-out.
    void settle() { f.step(20); }
};

}  // namespace

TEST_F(GameWindows, EachWindowCoversTheScreenTakesEveryTapAndClosesThroughItsExitIcon) {
    for (const Kind& kind : kinds()) {
        // Without a delegate nothing is reported, so this test sees only the window's own
        // behaviour.
        const Made made = kind.make(nullptr, false);
        open(made);
        pf::ColorLayer* window = made.window;
        EXPECT_EQ(window->getContentSize(), pf::Size(320, 480)) << kind.name;
        EXPECT_EQ(window->getColor(), kind.color.rgb()) << kind.name;
        EXPECT_EQ(window->getOpacity(), kind.color.a) << kind.name;

        // The status slot lies under the window: the tap stays with the window.
        ASSERT_TRUE(f.tapSlot(4));
        EXPECT_EQ(f.takePlayedSounds(), Sounds{}) << kind.name;
        EXPECT_EQ(field->getChildByTag(Dungeon::TAG_MODAL_WINDOW), window) << kind.name;

        ASSERT_TRUE(f.tapSlot(kind.exitSlot));
        // The menu screen slides out before it is removed, so the checks for sound and removal
        // wait for that.
        settle();
        EXPECT_EQ(f.takePlayedSounds(), Sounds{kind.closingSound}) << kind.name;
        EXPECT_EQ(field->getChildByTag(Dungeon::TAG_MODAL_WINDOW), nullptr) << kind.name;
    }
}

// Goes through 11 kinds, 4 delegates and both values of the flag, 88 closings in all, on one field
// scene. The label names the combination that failed.
TEST_F(GameWindows, ClosingReportsToTheFieldSceneAloneAsEachWindowDoes) {
    pf::Layer* stranger = pf::Layer::create();
    field->addChild(stranger);
    pf::RefPtr<DerivedField> derived(new DerivedField());
    derived->autorelease();
    // Were it told, its continue step would move its cursor on.
    derived->currentEvent = field->player;
    derived->isEventRunning = true;
    struct Delegate {
        const char* name;
        pf::Node* node;
    };
    const std::vector<Delegate> delegates = {
        {"field", field}, {"other node", stranger}, {"derived from the field scene", derived.get()}, {"none", nullptr}};
    for (const Kind& kind : kinds()) {
        for (const Delegate& delegate : delegates) {
            for (bool byEvent : {false, true}) {
                const std::string label = std::string(kind.name) + ", " + delegate.name + (byEvent ? ", by event" : "");
                f.waitInScript(kScript);
                f.dispatched.clear();
                const Made made = kind.make(delegate.node, byEvent);
                open(made);
                // Keeps the window alive after the field has let go of it, so that its parent can
                // still be read below.
                pf::RefPtr<pf::ColorLayer> window(made.window);
                // Marks the slots as they stand, to see which ones the report rebuilds.
                field->mapMenuLayer->getChildByTag(2)->setName("before");
                field->mapMenuLayer->getChildByTag(3)->setName("before");

                made.close();
                settle();
                // Compares the node itself, not its class: the derived scene is a Dungeon too, yet
                // it counts as a stranger here.
                const bool toField = delegate.node == field;
                // The quest window has no flag, so it continues the script whenever it reports to
                // the field. The item window does so only with byEvent set, but rebuilds its slot
                // in both cases.
                const bool continues = toField && (byEvent || !kind.hasFlag);
                EXPECT_EQ(f.dispatched, continues ? Sounds{"#次"} : Sounds{}) << label;
                EXPECT_EQ(field->currentLine, continues ? 1 : 0) << label;
                // A rebuilt slot is a new node without the name given above, so a changed name
                // means the slot was replaced.
                EXPECT_EQ(field->mapMenuLayer->getChildByTag(2)->getName() != "before", toField && kind.refreshesItems)
                    << label;
                EXPECT_EQ(field->mapMenuLayer->getChildByTag(3)->getName() != "before", toField && kind.refreshesLife)
                    << label;
                EXPECT_EQ(window->getParent(), nullptr) << label;
                EXPECT_EQ(derived->currentLine, 0) << label;
            }
        }
    }
}

// The two failures are used up by the next two windows, whatever their class, and each create must
// then return null. The third create succeeds, which shows that no failure is left over.
TEST_F(GameWindows, NoWindowIsMadeWhileSetUpFails) {
    ModalWindow::failNextSetUps(2);
    EXPECT_EQ(StatusWindow::create(), nullptr);
    EXPECT_EQ(OverallMapWindow::create(field, "村", "field.tmx", {}), nullptr);
    StatusWindow* next = StatusWindow::create();
    EXPECT_NE(next, nullptr);
}
