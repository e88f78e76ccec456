// The sample village's capsule keeper: the first talk gives rare money and opens the gacha, a
// ten-draw gives the sample's pieces and sets the flag of the gacha's call-back, and from then on
// the keeper only opens the gacha.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "data/Flags.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "tests/support/SampleVillage.h"
#include "tests/windows/GachaScene.h"

namespace {

constexpr int kKeeper = 4701;
constexpr int kKeeperLater = 4702;

TEST(SampleGacha, TheCapsuleKeeperGivesRareMoneyAndOpensTheGacha) {
    testenv::SampleVillage v({"gacha.sql"}, {"fairy.png", "gacha_cape.png", "gacha_robe.png", "gacha_coat.png"}, 15, 16);
    for (const std::string& file : gachatest::sampleFiles()) v.h.fixture().copySampleFile(file);
    v.h.fixture().copySampleFile("image/gacha_smock.png");
    ASSERT_TRUE(v.enter());
    Dungeon* field = v.field;
    ASSERT_NE(field->getEvent(kKeeper), nullptr);
    ASSERT_NE(field->getEvent(kKeeperLater), nullptr);
    EXPECT_TRUE(field->getEvent(kKeeper)->isVisible());
    EXPECT_FALSE(field->getEvent(kKeeperLater)->isVisible());

    v.h.start(kKeeper);
    v.readMessage();
    const auto gacha = [&] { return dynamic_cast<GachaWindow*>(field->getChildByTag(Dungeon::TAG_MODAL_WINDOW)); };
    ASSERT_TRUE(v.stepUntil([&] { return gacha() != nullptr; }));
    GachaWindow* window = gacha();
    EXPECT_TRUE(window->openedByEvent);
    EXPECT_EQ(runningGameOrNewGame().rare_money, 60);
    ASSERT_EQ(window->gachaList.size(), 1u);
    EXPECT_EQ(window->gachaList[0].cost, 5);

    window->doGacha(true);
    ASSERT_EQ(window->resultList.size(), 10u);
    for (const auto& piece : window->resultList) {
        EXPECT_GE(piece.no, 4701);
        EXPECT_LE(piece.no, 4704);
        EXPECT_GE(piece.rare, 3);
    }
    EXPECT_EQ(runningGameOrNewGame().rare_money, 10);
    EXPECT_EQ(CF::getFlag("扭蛋"), "1");
}

}  // namespace
