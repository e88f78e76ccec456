// The world map: fits, centring and limits over map sizes and margins, the arrows, dragging,
// re-centring on the player, spots replacing each other, balloons and their limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/input/Menu.h"
#include "platform/tiled/TiledMap.h"
#include "tests/support/WindowHarness.h"
#include "windows/OverallMapWindow.h"

using testenv::WindowHarness;
using Sounds = std::vector<std::string>;

namespace {

// A window over the field on a map of the given tiles (32 pixels each), not filled by the field.
struct MapScene {
    // Members are destroyed in reverse order, so `window` lets go of its reference while the
    // harness and its field still exist. Keep the harness declared first.
    WindowHarness h;
    pf::RefPtr<OverallMapWindow> window;

    // The margins come in the order left, bottom, right, top. The map file has to be written
    // before the window is created, because `create` is given only the file's name. If the field
    // can't be entered, `window` stays null, so a test must assert it before calling the helpers
    // below.
    MapScene(int tilesAcross, int tilesUp, const std::vector<float>& margins) {
        h.fixture().writeMap("world.tmx", tilesAcross, tilesUp,
                             {testenv::filledLayer("bg", tilesAcross, tilesUp, 1)});
        if (!h.enter()) return;
        window = pf::RefPtr<OverallMapWindow>(OverallMapWindow::create(h.field(), "村", "world.tmx", margins));
        h.field()->addChild(window.get(), Dungeon::Z_WINDOW, Dungeon::TAG_MODAL_WINDOW);
    }

    // Works only with a loaded map: `tiledMap` is null when loading failed, and so is the marker
    // layer that `menus()` and `balloon()` go through.
    pf::Vec2 mapAt() const { return window->tiledMap->getPosition(); }
    // Arrows are told from the window's other children by their draw order alone, so another child
    // given `kArrowOrder` would be counted too. Each comparison adds 0 or 1.
    int arrows() const {
        int count = 0;
        for (pf::Node* child : window->getChildren()) count += child->getLocalZOrder() == OverallMapWindow::kArrowOrder;
        return count;
    }
    // Collects the spots' touch areas in the layer's child order, which puts a newly added spot
    // last. The tests index this list, so the index of a spot shifts when an earlier one is
    // replaced.
    std::vector<pf::Node*> menus() const {
        std::vector<pf::Node*> found;
        for (pf::Node* child : window->markerLayer()->getChildren()) {
            if (dynamic_cast<pf::Menu*>(child)) found.push_back(child);
        }
        return found;
    }
    pf::Node* balloon() const { return window->markerLayer()->getChildByTag(OverallMapWindow::TAG_BALLOON); }
};

}  // namespace

// Margins play two parts. A negative or missing margin is stored as 50 for the limits, while zero
// stays zero. The fit is judged apart from those stored values: in the first row the map is 320
// high and fits upright, although two margins of 50 would make it 420.
TEST(OverallMapWindowTest, FitsUseTheGivenMarginsWhileLimitsUseTheStoredOnes) {
    struct Case {
        const char* name;
        int across, up;  // tiles
        std::vector<float> margins;
        OverallMapWindow::Margins stored;
        bool fitsAcross, fitsUpright;
        int arrows;
    };
    // An axis that does not fit gets two arrows, so the counts are 0, 2 or 4. The comparison is
    // strict: 40 tiles give exactly the screen's 320 and do not fit. With 37 tiles the sum is 296
    // - 1 + 30 = 325, which is too wide as well.
    const std::vector<Case> cases = {
        {"1280 square, no margins", 40, 40, {-1, -1, -1, -1}, {50, 50, 50, 50}, false, true, 2},
        // 29 + 288 < 320 with the given left margin, though the stored one is 50.
        {"one negative margin counts as given", 36, 10, {-1, 20, 30, 20}, {50, 20, 30, 20}, true, true, 0},
        {"one tile more does not fit", 37, 10, {-1, 20, 30, 20}, {50, 20, 30, 20}, false, true, 2},
        {"exactly the width does not fit", 40, 10, {-1, -1, -1, -1}, {50, 50, 50, 50}, false, true, 2},
        {"small", 10, 10, {0, 0, 0, 0}, {0, 0, 0, 0}, true, true, 0},
        {"tall", 10, 60, {5, 5, 5, 5}, {5, 5, 5, 5}, true, false, 2},
        {"missing margins count as none", 200, 200, {}, {50, 50, 50, 50}, false, false, 4},
    };
    for (const Case& c : cases) {
        MapScene s(c.across, c.up, c.margins);
        ASSERT_NE(s.window.get(), nullptr) << c.name;
        ASSERT_NE(s.window->tiledMap, nullptr) << c.name;
        const OverallMapWindow::Margins& m = s.window->getMargins();
        EXPECT_EQ((std::vector<float>{m.left, m.bottom, m.right, m.top}),
                  (std::vector<float>{c.stored.left, c.stored.bottom, c.stored.right, c.stored.top}))
            << c.name;
        EXPECT_EQ(s.window->fitsAcross(), c.fitsAcross) << c.name;
        EXPECT_EQ(s.window->fitsUpright(), c.fitsUpright) << c.name;
        EXPECT_EQ(s.arrows(), c.arrows) << c.name;
        // The map is shown at a quarter of its size, so a tile of 32 pixels takes 8 points: 36
        // tiles become 288.
        const float w = float(c.across) * 8, h = float(c.up) * 8;
        if (c.fitsAcross) {
            EXPECT_EQ(s.mapAt().x, 160 - w / 2) << c.name;
        }
        if (c.fitsUpright) {
            // The map is centred in the space left between the bars, not on the screen. That space
            // runs from 100 to 430, so its middle is 265, which is 240 + 25. Ten tiles, 80 points
            // high, therefore start at 225.
            EXPECT_EQ(s.mapAt().y, 240 - h / 2 + 25) << c.name;
        }
        // The marker layer is separate from the map and has to move with it, or the spots would
        // slide off the places they mark.
        EXPECT_EQ(s.window->markerLayer()->getPosition(), s.mapAt()) << c.name;
    }
}

TEST(OverallMapWindowTest, DraggingStopsAtTheMarginsAndAMapThatFitsStaysPut) {
    // The four margins differ so that a mix-up of sides would show. At a quarter size 200 tiles
    // are 1600 points, far more than the screen in both directions.
    MapScene s(200, 200, {10, 20, 30, 40});  // 1600 x 1600 shown
    ASSERT_NE(s.window.get(), nullptr);
    s.h.takeSounds();
    WindowHarness::drag({{160, 240}, {400, 240}, {900, 240}});
    EXPECT_EQ(s.mapAt().x, 10) << "left edge at the left margin";
    WindowHarness::drag({{160, 200}, {160, 300}, {160, 900}});
    EXPECT_EQ(s.mapAt().y, 120) << "bottom edge at the bottom margin above the bar";
    // The drag of 2300 points is longer than the whole map, so both axes reach their far limits
    // whatever the position before. These are x = 320 - 1600 - 30 = -1310 and y = 480 - 1600 - 50
    // - 40 = -1210.
    WindowHarness::drag({{300, 300}, {-2000, -2000}});
    EXPECT_EQ(s.mapAt(), pf::Vec2(320 - 1600 - 30, 480 - 1600 - 50 - 40));
    const pf::Vec2 before = s.mapAt();
    // Each axis is limited by itself. The move asks for -10 across and +10 up: x is already at
    // -1310 and stays, while y goes from -1210 to -1200.
    WindowHarness::drag({{200, 200}, {190, 210}});
    EXPECT_EQ(s.mapAt(), pf::Vec2(before.x, before.y + 10)) << "x stays at its limit";
    EXPECT_EQ(s.h.takeSounds(), Sounds{});
    // A move without a beginning drags nothing.
    s.window->onTouchMoved(pf::Touch(9, {0, 0}));
    EXPECT_EQ(s.mapAt(), pf::Vec2(before.x, before.y + 10));

    MapScene small(10, 10, {-1, -1, -1, -1});
    ASSERT_NE(small.window.get(), nullptr);
    const pf::Vec2 centred = small.mapAt();
    WindowHarness::drag({{160, 240}, {260, 340}});
    EXPECT_EQ(small.mapAt(), centred);
}

TEST(OverallMapWindowTest, TheLocationIconCentresTheMapOnThePlayerAgain) {
    MapScene s(200, 200, {-1, -1, -1, -1});
    ASSERT_NE(s.window.get(), nullptr);
    CEvent* player = s.h.field()->player;
    player->setPosition(3200, 3000);
    // Adding the player's marker also moves the map. The field position (3200, 3000) becomes (800,
    // 750) on the layer, and the map goes to (160 - 800, 240 - 750) = (-640, -510). The icon
    // itself keeps its full scale.
    s.window->addLocation(player);
    pf::Node* location = s.window->markerLayer()->getChildByTag(OverallMapWindow::TAG_LOCATION);
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->getPosition(), pf::Vec2(800, 750));
    EXPECT_EQ(location->getScaleX(), 1);
    const pf::Vec2 centred = pf::Vec2(160, 240) - location->getPosition();
    EXPECT_EQ(s.mapAt(), centred);
    WindowHarness::drag({{160, 240}, {100, 200}});
    EXPECT_NE(s.mapAt(), centred);
    s.h.takeSounds();
    // Slot 5 of the bar acts as the location icon here. The drag before it has moved the map away,
    // so returning to `centred` proves that the tap did it.
    ASSERT_TRUE(s.h.tapBarSlot(5));
    EXPECT_EQ(s.h.takeSounds(), Sounds{"decision.ogg"});
    EXPECT_EQ(s.mapAt(), centred);

    // Near the map's corner the limits win over the centring.
    player->setPosition(0, 0);
    s.window->addLocation(player);
    // Centring on the corner would ask for (160, 240). The left limit is the stored margin 50 and
    // the bottom limit is 50 + 100 for the bar, so the map stops at (50, 150).
    EXPECT_EQ(s.mapAt(), pf::Vec2(50, 150));
    EXPECT_EQ(s.window->markerLayer()->getChildrenCount(), 1u) << "one player marker";
}

TEST(OverallMapWindowTest, SpotsReplaceEachOtherAndLowerOnesDrawOverHigherOnes) {
    MapScene s(40, 40, {-1, -1, -1, -1});
    ASSERT_NE(s.window.get(), nullptr);
    // The position identifies a spot: a later call with the same coordinates takes the place of
    // the earlier marker and of its touch area. An empty picture name still gives a marker, while
    // a named picture that is missing gives nothing.
    s.window->addFacility("井戸", "", "", "[255,0,0]", "", {400, 400});
    s.window->addFacility("門", "[1,2,3]", "[4,5,6]", "", "", {400, 80});
    s.window->addFacility("", "", "", "", "", {800, 800});             // no name: no touch area
    s.window->addFacility("幽霊", "", "", "", "nothing.png", {40, 40});  // no picture: nothing
    ASSERT_EQ(s.menus().size(), 2u);
    s.window->addFacility("泉", "", "", "", "", {400, 400});  // the well gives way, its name too
    ASSERT_EQ(s.menus().size(), 2u);
    std::vector<std::string> names;
    for (pf::Node* menu : s.menus()) names.push_back(static_cast<pf::Menu*>(menu)->getItems().front()->getName());
    // The gate is now first because the well was removed and the spring was added at the end. The
    // checks on `menus()[0]` and `menus()[1]` below rely on this order.
    EXPECT_EQ(names, (std::vector<std::string>{"門", "泉"}));

    std::vector<pf::Node*> markers;
    for (pf::Node* child : s.window->markerLayer()->getChildren()) {
        if (!dynamic_cast<pf::Menu*>(child)) markers.push_back(child);
    }
    ASSERT_EQ(markers.size(), 3u);
    for (pf::Node* marker : markers) {
        // The order falls as the height rises: the gate at 80 / 4 = 20 gets 240, the spring at 100
        // gets 48, and the nameless spot at 200 gets 24. The lower bound of 1 keeps a spot on the
        // bottom edge from dividing by zero.
        EXPECT_EQ(marker->getLocalZOrder(), int(480 / std::max(marker->getPositionY(), 1.0f) * 10));
        EXPECT_EQ(marker->getAnchorPoint(), pf::Vec2(0.5f, 0));
    }
    const auto* gate = static_cast<pf::Menu*>(s.menus()[0]);
    // The second colour text goes to the menu and the first to its item. Left empty, they give
    // black and white, as the spring shows.
    EXPECT_EQ(gate->getColor(), (pf::Color3B{4, 5, 6}));
    EXPECT_EQ(gate->getItems().front()->getColor(), (pf::Color3B{1, 2, 3}));
    EXPECT_EQ(gate->getItems().front()->getPosition(), pf::Vec2(100, 0));
    const auto* spring = static_cast<pf::Menu*>(s.menus()[1]);
    EXPECT_EQ(spring->getColor(), pf::Color3B::black());
    EXPECT_EQ(spring->getItems().front()->getColor(), pf::Color3B::white());
}

TEST(OverallMapWindowTest, ABalloonShowsTheNameHidesItsMarkerAndATapElsewhereClosesIt) {
    MapScene s(40, 40, {-1, -1, -1, -1});
    ASSERT_NE(s.window.get(), nullptr);
    s.window->addFacility("井戸", "", "", "", "", {400, 400});
    s.window->addFacility("門", "", "", "", "", {800, 200});
    auto itemOf = [&s](size_t i) { return static_cast<pf::Menu*>(s.menus()[i])->getItems().front(); };
    // Each menu keeps its marker as its user object, which is how a balloon can hide the picture
    // that belongs to the tapped area. Both lookups read the list afresh on every call.
    auto markerOf = [&s](size_t i) { return static_cast<pf::Node*>(s.menus()[i]->getUserObject()); };
    s.h.takeSounds();
    ASSERT_TRUE(s.h.tapNode(itemOf(0)));
    EXPECT_EQ(s.h.takeSounds(), Sounds{"decision.ogg"});
    ASSERT_NE(s.balloon(), nullptr);
    EXPECT_NE(s.h.findLabel("井戸", s.balloon()), nullptr);
    EXPECT_FALSE(markerOf(0)->isVisible());
    // The order must lie above the markers: at heights 100 and 50 they have 48 and 96.
    EXPECT_EQ(s.balloon()->getLocalZOrder(), 481);

    ASSERT_TRUE(s.h.tapNode(itemOf(1)));
    // Opening a second balloon has to bring back the first spot's marker, or every visited spot
    // would stay hidden.
    EXPECT_TRUE(markerOf(0)->isVisible());
    EXPECT_FALSE(markerOf(1)->isVisible());
    ASSERT_NE(s.balloon(), nullptr);
    EXPECT_NE(s.h.findLabel("門", s.balloon()), nullptr);
    // Kept within the map's right edge and its margin.
    const float width = s.balloon()->getContentSize().width;
    EXPECT_LE(s.balloon()->getPositionX(), 50 + 320 - width / 2);

    s.h.takeSounds();
    WindowHarness::drag({{160, 300}, {150, 290}});
    EXPECT_NE(s.balloon(), nullptr) << "a drag keeps it";
    ASSERT_TRUE(s.h.tap({160, 300}));
    EXPECT_EQ(s.h.takeSounds(), Sounds{"cancel.ogg"});
    EXPECT_EQ(s.balloon(), nullptr);
    EXPECT_TRUE(markerOf(1)->isVisible());
    // Senders that are no spot's touch item show nothing.
    s.window->popUpFacilityWindow(nullptr);
    // The item has a name but belongs to no spot's menu, so a name alone must not open a balloon.
    pf::RefPtr<pf::MenuItem> loose(pf::MenuItem::create());
    loose->setName("x");
    s.window->popUpFacilityWindow(loose.get());
    EXPECT_EQ(s.balloon(), nullptr);
}

TEST(OverallMapWindowTest, ABalloonByTheLeftOrTopEdgeStopsAtTheMargin) {
    // Only the top margin is given as zero and stays so; the other three are stored as 50. The map
    // is 320 by 320 as shown.
    MapScene s(40, 40, {-1, -1, -1, 0});
    ASSERT_NE(s.window.get(), nullptr);
    s.window->addFacility("とても長い名前の場所です", "", "", "", "", {0, 400});
    s.window->addFacility("山頂", "", "", "", "", {640, 1280});
    s.window->popUpFacilityWindow(static_cast<pf::Menu*>(s.menus()[0])->getItems().front());
    ASSERT_NE(s.balloon(), nullptr);
    // The spot lies on the map's left edge, so the balloon may reach 50 points past it and no
    // further.
    EXPECT_EQ(s.balloon()->getPositionX(), -50);
    s.window->popUpFacilityWindow(static_cast<pf::Menu*>(s.menus()[1])->getItems().front());
    ASSERT_NE(s.balloon(), nullptr);
    // The spot at 1280 / 4 = 320 is on the map's upper edge. The balloon has to move down by its
    // own height to end there.
    EXPECT_EQ(s.balloon()->getPositionY(), 320 - s.balloon()->getContentSize().height) << "no top margin";
}

TEST(OverallMapWindowTest, AMapThatDoesNotLoadLeavesAWindowWithoutOne) {
    // A missing file, no name, and a map of no tiles.
    for (const char* file : {"missing.tmx", "", "world.tmx"}) {
        // With zero tiles the scene writes the empty `world.tmx` that the last name in the list
        // loads. The window under test is the separate one made below.
        MapScene s(0, 0, {-1, -1, -1, -1});
        pf::RefPtr<OverallMapWindow> window(OverallMapWindow::create(s.h.field(), "村", file, {-1, -1, -1, -1}));
        ASSERT_NE(window.get(), nullptr);
        EXPECT_EQ(window->tiledMap, nullptr);
        // Everything that needs the map does nothing.
        window->setVisibleMapLayer(false, "bg");
        window->addLocation(s.h.field()->player);
        window->addFacility("井戸", "", "", "", "", {10, 10});
        window->setOverAllMapPosition({5, 5});
        window->resetOverAllMapPosition();
        window->onTouchBegan(pf::Touch(1, {0, 0}));
        window->onTouchMoved(pf::Touch(1, {9, 9}));
        window->onTouchEnded(pf::Touch(1, {9, 9}));
        EXPECT_EQ(window->markerLayer(), nullptr);
    }
}
