// The sample village's tailor: she gives two costumes, unlocks the look mode and opens the
// equipment window from her script, which goes on once it closes; afterwards she opens it again.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/GC.h"
#include "field/Dungeon.h"
#include "tests/support/SampleVillage.h"
#include "tests/support/WindowHarness.h"
#include "windows/EquipWindow.h"

namespace {

constexpr int kTailor = 4501;
constexpr int kTailorAgain = 4502;

// Walks the children without stopping, so with several equipment windows the last one wins; with
// none the result is null. The pointer is borrowed from the field's tree.
EquipWindow* equipWindowOn(Dungeon* field) {
    EquipWindow* found = nullptr;
    for (pf::Node* child : field->getChildren()) {
        if (auto* window = dynamic_cast<EquipWindow*>(child)) found = window;
    }
    return found;
}

}  // namespace

TEST(SampleWardrobe, TheTailorGivesCostumesUnlocksTheLooksAndOpensTheWindow) {
    testenv::SampleVillage v({"020_settings.sql", "table_character.sql", "wardrobe.sql"},
                             {"fairy.png", "crystal.png", "herb.png", "gem.png"}, 25, 7);
    STRUCT_CHARACTER_DATA hero;
    hero.no = 1, hero.max_hp = hero.current_hp = 40;
    v.h.fixture().game().characters = {hero};
    v.h.fixture().game().party_nos = {1};
    ASSERT_TRUE(v.enter());
    v.h.start(kTailor);
    v.readMessage();
    // The script needs frames to get from its message to the window, so the field is stepped until
    // the lookup finds one.
    ASSERT_TRUE(v.stepUntil([&] { return equipWindowOn(v.field) != nullptr; }));
    EquipWindow* window = equipWindowOn(v.field);
    EXPECT_TRUE(window->openedByEvent);
    std::vector<int> owned;
    for (const auto& entry : window->list) {
        if (entry.owned) owned.push_back(entry.no);
    }
    // The comparison includes the order: 46 has to come before 45, so a list sorted by rising
    // number would fail.
    EXPECT_EQ(owned, (std::vector<int>{46, 45})) << "by rarity";
    EXPECT_NE(std::find_if(window->list.begin(), window->list.end(), [](const auto& e) { return e.no == 47 && !e.owned; }),
              window->list.end())
        << "the cape shows as a silhouette";
    EXPECT_EQ(window->lookIcon.icon->getColor(), pf::Color3B(235, 231, 215)) << "the flag unlocked the looks";

    window->doEquip();  // the flower crown in the spot
    EXPECT_EQ(v.h.fixture().game().characters.front().equip_no, 46);
    // The script waits while the window is open; closing it brings one more message, and only
    // after that does the event end.
    ASSERT_TRUE(testenv::WindowHarness::exitWindowOf(window));
    v.readMessage();
    EXPECT_TRUE(v.stepUntil([&] { return !v.field->isEventRunning; }));

    // The lookup cannot tell a new window from the old one, so the first must have left the
    // field's children by now.
    v.h.start(kTailorAgain);
    v.readMessage();
    EXPECT_TRUE(v.stepUntil([&] { return equipWindowOn(v.field) != nullptr; }));
}
