// The sample village's ferryman, played from the sample rows and drawn headless: his gifts in
// the item window (item_window.png), the note read from there, the warp list of the warp stone
// (warp_list.png), the world map with the pier's balloon (world_map.png) and the return scroll
// carrying the party to the village's arrival point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/SampleVillage.h"
#include "toolkit/CTableView.h"
#include "windows/ItemWindow.h"
#include "windows/MapListWindow.h"
#include "windows/OverallMapWindow.h"

namespace {

constexpr int kFerryman = 4401;
constexpr int kReturnScroll = 2, kWarpStone = 3, kNote = 44, kHerb = 1;

int brightness(const pf::Color4B& c) { return (c.r + c.g + c.b) / 3; }

int owned(const STRUCT_CURRENT_GAME_SET& game, int no) {
    for (const STRUCT_ITEM_DATA& item : game.items) {
        if (item.no == no) return item.qty;
    }
    return 0;
}

struct Pier {
    testenv::SampleVillage village{{"020_settings.sql", "table_character.sql", "table_item.sql", "030_game_rows.sql",
                                    "warp_items.sql"},
                                   {"traveler.png", "crystal.png", "letter.png", "herb.png"},
                                   22,
                                   8};
    STRUCT_CURRENT_GAME_SET& game() { return village.h.fixture().game(); }

    // Taps through the script's messages until it has ended.
    void readUntilTheScriptEnds() {
        for (int i = 0; i < 300 && village.field->isEventRunning; ++i) {
            if (village.field->getMessageWindow()) village.h.tap({160, 240});
            village.step(2);
        }
        ASSERT_FALSE(village.field->isEventRunning);
    }

    ItemWindow* openItems() {
        village.field->popUpMenu(GC::MenuType::ITEM, false, "");
        village.step(5);
        return dynamic_cast<ItemWindow*>(village.field->getChildByTag(Dungeon::TAG_MODAL_WINDOW));
    }
    // Taps the row of the item and then the use button.
    void use(ItemWindow& window, int no) {
        for (size_t i = 0; i < window.rows.size(); ++i) {
            if (game().items[window.rows[i].index].no != no) continue;
            village.h.tap(window.tableView->cellAtIndex(ssize_t(i))->convertToWorldSpace({160, 30}));
            village.step(2);
            village.h.tap({160, 75});
            village.step(2);
            return;
        }
        ADD_FAILURE() << "no row of item " << no;
    }
};

}  // namespace

TEST(SampleWarpItems, TheFerrymansGiftsAreReadUsedAndShownOnTheWorldMap) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    Pier pier;
    drawing.attach();
    ASSERT_TRUE(pier.village.enter());
    GC::initConfig();  // the sample's settings
    pier.village.h.start(kFerryman);
    pier.readUntilTheScriptEnds();
    for (int no : {kReturnScroll, kWarpStone, kNote}) EXPECT_EQ(owned(pier.game(), no), 1) << no;

    ItemWindow* items = pier.openItems();
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->rows.size(), 3u);
    pier.village.h.tap(items->tableView->cellAtIndex(0)->convertToWorldSpace({160, 30}));
    pier.village.step(20);
    const pf::Image itemsImage = drawing.capture("item_window.png");
    // The yellow frame of the touched row, the use button's frame below the list.
    const pf::Color4B frame = fixtures::pixelAt(itemsImage, 1, 356);
    EXPECT_GE(frame.r, 200);
    EXPECT_LE(brightness(fixtures::pixelAt(itemsImage, 160, 240)), 120);

    // The note starts its script: a message, two herbs, and the note is spent.
    pier.use(*items, kNote);
    EXPECT_EQ(pier.village.field->getChildByTag(Dungeon::TAG_MODAL_WINDOW), nullptr);
    pier.readUntilTheScriptEnds();
    EXPECT_EQ(owned(pier.game(), kNote), 0);
    EXPECT_EQ(owned(pier.game(), kHerb), 2);

    items = pier.openItems();
    ASSERT_NE(items, nullptr);
    pier.use(*items, kWarpStone);
    MapListWindow* list = nullptr;
    for (pf::Node* child : items->getChildren()) list = list ? list : dynamic_cast<MapListWindow*>(child);
    ASSERT_NE(list, nullptr);
    const pf::RefPtr<MapListWindow> heldList(list);
    ASSERT_EQ(list->rows.size(), 1u);
    EXPECT_EQ(list->rows[0].label, "村子");
    pier.village.step(10);
    drawing.capture("warp_list.png");
    pier.village.h.tap({160, 50});  // under the panel: the list closes
    pier.village.step(2);
    EXPECT_EQ(list->getParent(), nullptr);
    items->exitWindow();

    pier.village.field->viewOverallMap(false, true);
    auto* map = dynamic_cast<OverallMapWindow*>(pier.village.field->getChildByTag(Dungeon::TAG_MODAL_WINDOW));
    ASSERT_NE(map, nullptr);
    pf::MenuItem* spot = nullptr;
    for (pf::Node* child : map->markerLayer()->getChildren()) {
        if (auto* menu = dynamic_cast<pf::Menu*>(child)) spot = menu->getItems().front();
    }
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->getName(), "渡口");
    const pf::Size side = spot->getContentSize();
    pier.village.h.tap(spot->convertToWorldSpace({side.width / 2, side.height / 2}));
    pier.village.step(30);
    ASSERT_NE(map->markerLayer()->getChildByTag(OverallMapWindow::TAG_BALLOON), nullptr);
    const pf::Image worldMap = drawing.capture("world_map.png");
    // The map fits the screen: the background shows beside it, the map itself is lighter.
    EXPECT_LE(brightness(fixtures::pixelAt(worldMap, 10, 240)), 20);
    map->exitWindow();

    // The return scroll: to the village's arrival at the west end of the road.
    const pf::RefPtr<Dungeon> old(pier.village.field);
    items = pier.openItems();
    ASSERT_NE(items, nullptr);
    pier.use(*items, kReturnScroll);
    EXPECT_EQ(pier.game().map_name, "village");
    EXPECT_EQ(pf::Vec2(pier.game().map_pos_x, pier.game().map_pos_y), pf::Vec2(1, 7));
    EXPECT_EQ(owned(pier.game(), kReturnScroll), 0);
    EXPECT_EQ(pf::Director::instance().lastTransition().color, pf::Color3B::white());
}
