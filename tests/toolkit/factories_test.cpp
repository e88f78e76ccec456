/*
 * Checks the factories for sprites, icons, labels and balloons, largely at their edges: missing
 * pictures, empty text and very long text. The log serves as a second result, since a missing
 * picture must leave exactly one line and a successful lookup none. Balloon tests first add
 * variables to the game, from which the text is expanded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/RunningGame.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/services/Log.h"
#include "tests/toolkit/WidgetFixture.h"
#include "toolkit/Labels.h"

using pf::Size;

namespace {

using FactoriesTest = WidgetTestWithGame;

}  // namespace

TEST_F(FactoriesTest, SpritesComeFromTheAtlasFirstThenFromFiles) {
    pf::Sprite* star = CF::createSprite("menu_rare_star.png");
    ASSERT_NE(star, nullptr);
    // Sharing the atlas texture shows that the sprite is a frame of it and not an image loaded
    // separately.
    EXPECT_EQ(star->getTexture(), menuAtlas::texture());

    pf::Sprite* file = CF::createSprite("SYSTEM/image/comp.png");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getContentSize(), Size(64, 64));
    EXPECT_TRUE(file->getTexture()->isNearestNeighbour());
    // The file name is no atlas frame, yet falling back to the image must not log a miss.
    EXPECT_TRUE(pf::Log::lines().empty());
}

TEST_F(FactoriesTest, ANameThatIsNeitherFrameNorImageGivesNoSpriteAndOneLogLine) {
    EXPECT_EQ(CF::createSprite("no_such_picture.png"), nullptr);
    EXPECT_EQ(pf::Log::lines(), (std::vector<std::string>{"missing file:no_such_picture.png"}));
    // Lines pile up between calls, so without clearing, the count below would include the sprite's
    // miss.
    pf::Log::clear();
    EXPECT_EQ(CF::createMenuIcon("no_such_picture.png", "菜单"), nullptr);
    EXPECT_EQ(pf::Log::lines().size(), 1u);
}

TEST_F(FactoriesTest, TheOtherFactoriesBuildTheRestWithoutAMissingPicture) {
    pf::Layer* money = CF::createMoneyLayer(500, {255, 255, 255}, false, "no_such_icon.png", "");
    ASSERT_EQ(money->getChildrenCount(), 1u);
    EXPECT_EQ(dynamic_cast<pf::Label*>(money->getChildren()[0])->getString(), "500");
    pf::Log::clear();
    // Three stars are asked for, but the missing picture is logged once, not three times.
    pf::Layer* stars = CF::createRareLayer(3, "no_such_star.png");
    EXPECT_EQ(stars->getChildrenCount(), 0u);
    EXPECT_EQ(stars->getContentSize(), Size(0, 0));
    EXPECT_EQ(pf::Log::lines().size(), 1u);
}

TEST_F(FactoriesTest, ABalloonExpandsTheCallersTextInPlace) {
    game.variables.push_back({"%名前%", "勇者"});
    // The factory rewrites this string, so a caller that still needs the unexpanded text must pass
    // a copy.
    std::string text = "%名前%来了";
    pf::Node* balloon = CF::createBalloon(text, {235, 231, 215}, {0, 0, 0});
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(text, "勇者来了");
    bool labelShowsIt = false;
    for (const pf::Node* child : balloon->getChildren()) {
        if (auto* label = dynamic_cast<const pf::Label*>(child)) labelShowsIt = label->getString() == "勇者来了";
    }
    EXPECT_TRUE(labelShowsIt);
}

TEST_F(FactoriesTest, ABalloonOfNothingIsNoNode) {
    game.variables.push_back({"%空%", ""});
    // A lone percent sign and a variable with an empty value both expand to nothing, just like
    // empty text.
    for (const char* nothing : {"", "%", "%空%"}) {
        std::string text = nothing;
        EXPECT_EQ(CF::createBalloon(text, {235, 231, 215}, {0, 0, 0}), nullptr) << nothing;
        EXPECT_EQ(text, "");
    }
}

TEST_F(FactoriesTest, LabelsOfNoTextOrOfAVeryLongOne) {
    pf::Label* empty = CF::createLabel("", 64);
    EXPECT_EQ(empty->getContentSize().width, 0);
    std::string longText;
    for (int i = 0; i < 2000; ++i) longText += "很长的文字";
    pf::Label* wide = CF::createLabelBold(longText, 64);
    EXPECT_EQ(wide->getLineCount(), 1);
    // The text repeats the short one 2000 times; asking for more than 1999 widths leaves one
    // repeat of slack while still ruling out wrapping or cutting.
    EXPECT_GT(wide->getContentSize().width, CF::createLabelBold("很长的文字", 64)->getContentSize().width * 1999);
}
