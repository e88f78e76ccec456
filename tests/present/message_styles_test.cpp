/*
 * Checks how a message setting line is read into a style struct, and that copies of the struct
 * keep their portraits alive. Each test enters a plain field and passes setMessageSet a line
 * together with a style object of its own, then looks at the fields written. Two tests cover the
 * reading: which value a key gives, which key wins over another, and where in the line a key must
 * stand. The last one follows a portrait sprite through a copy, a reset and the draining of the
 * frame's pool.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "tests/support/FieldFixture.h"

using testenv::FieldFixture;

namespace {

using Style = Dungeon::STRUCT_MESSAGE_SET;

class MessageStylesTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.addPlainMap();
        // Set before the field is entered; the colour case with %red% reads its value from here.
        f.game().variables = {{"%red%", "[200,1,2]"}};
        field = f.enter();
        // A fatal failure in SetUp keeps the test body from running, so the tests use field
        // without checking it.
        ASSERT_NE(field, nullptr);
    }

    FieldFixture f;
    Dungeon* field = nullptr;
};

}  // namespace

TEST_F(MessageStylesTest, KeysApplyInTableOrderWithTheirReadings) {
    struct Case {
        const char* keys;  // the lines after the keyword line
        std::function<bool(const Style&)> holds;
    };
    // Numbers are read from the start of the value and what follows is ignored, so "2e-1 秒" gives
    // 0.2. A size is a quarter of the number, cut to two decimals: 1.5 gives 0.375 and so 0.37.
    // Window opacity is kept as written, even 300, while the portrait's goes into a byte and
    // wraps: 300 - 256 = 44. An unknown alignment word gives 1.
    const std::vector<Case> cases = {
        {"スピード:0.5", [](const Style& s) { return s.letterInterval == 0.5f && s.fadeUnit == 0.5f; }},
        {"スピード:  2e-1 秒", [](const Style& s) { return s.letterInterval == 0.2f; }},
        {"スピード:", [](const Style& s) { return s.letterInterval == 0.03f && s.fadeUnit == 1; }},
        {"フォント:SYSTEM/fonts/PixelMplus12Bold.ttf", [](const Style& s) { return s.font == "SYSTEM/fonts/PixelMplus12Bold.ttf"; }},
        {"文字サイズ:1.5", [](const Style& s) { return s.scale == 0.37f; }},
        {"文字サイズ:2", [](const Style& s) { return s.scale == 0.5f; }},
        {"文字サイズ:大", [](const Style& s) { return s.scale == 0; }},
        {"文字色:[1,2,3]", [](const Style& s) { return s.textColor == pf::Color3B(1, 2, 3); }},
        {"文字色:%red%", [](const Style& s) { return s.textColor == pf::Color3B(200, 1, 2); }},
        {"文字揃え:左", [](const Style& s) { return s.alignment == 0; }},
        {"文字揃え:右", [](const Style& s) { return s.alignment == 2; }},
        {"文字揃え:上", [](const Style& s) { return s.alignment == 1; }},
        {"ウインドウ色:[9,9,9]\nウインドウ透明:300", [](const Style& s) { return s.windowColor == pf::Color3B(9, 9, 9) && s.windowOpacity == 300; }},
        {"ウインドウ透明:濃い", [](const Style& s) { return s.windowOpacity == 0; }},
        {"フレーム色:[7,8,9]", [](const Style& s) { return s.frameColor == pf::Color3B(7, 8, 9); }},
        // at a line start they win over the window keys of the same line
        {"背景色:[1,1,1]\nウインドウ色:[2,2,2]\n背景透明:5\nウインドウ透明:6",
         [](const Style& s) { return s.windowColor == pf::Color3B(1, 1, 1) && s.windowOpacity == 5; }},
        {"背景表示:3\n自動改ページ:4\n改ページ禁止:5",
         [](const Style& s) { return s.backgroundTime == 3 && s.autoPageTime == 4 && s.pageLockTime == 5; }},
        {"追記:する  ", [](const Style& s) { return s.isAppend; }},
        {"追記:しない", [](const Style& s) { return !s.isAppend; }},
        {"立ち絵:face.png\n立ち絵向き:右2\n立ち絵位置:左\n既存立ち絵:左→右,右→左",
         [](const Style& s) {
             // Direction, position and moves are kept as the raw text of the line, not turned into
             // numbers here.
             return s.tachie.source == "face.png" && s.tachie.direction == "右2" && s.tachie.position == "左" &&
                    s.tachie.moves == "左→右,右→左";
         }},
        // "既存立ち絵:" ends with "立ち絵:", which counts only at a line start
        {"既存立ち絵:左→右", [](const Style& s) { return s.tachie.source.empty() && s.tachie.moves == "左→右"; }},
        {"立ち絵背景色:[255,255,255]", [](const Style& s) { return s.tachie.backgroundColor == pf::Color4B(255, 255, 255, 128); }},
        {"立ち絵背景透明:300", [](const Style& s) { return s.tachie.backgroundColor == pf::Color4B(0, 0, 0, 44); }},
        {"立ち絵背景透明:0", [](const Style& s) { return s.tachie.backgroundColor.a == 0; }},
        // "デフォルト:" comes last and keeps only the append mark of the line
        {"デフォルト:はい\n文字色:[1,2,3]\n追記:する\nスピード:9",
         [](const Style& s) { return s.textColor == pf::Color3B(235, 231, 215) && s.isAppend && s.letterInterval == 0.03f; }},
        {"デフォルト:いいえ\n文字色:[1,2,3]", [](const Style& s) { return s.textColor == pf::Color3B(1, 2, 3); }},
        // the first occurrence anywhere counts, in a text too
        {"テキスト:\nスピード:4", [](const Style& s) { return s.letterInterval == 4; }},
    };
    for (const Case& c : cases) {
        Style style;
        style.isAppend = true;  // every line writes the append mark
        // The keys start on a line of their own, which those that count only at a line start need.
        field->setMessageSet(std::string("#メッセージ設定:\n") + c.keys, &style);
        EXPECT_TRUE(c.holds(style)) << c.keys;
        // Lines that do not ask for appending must clear the mark set above. "追記:しない" does not
        // contain the searched text, so it is checked here as well.
        if (std::string(c.keys).find("追記:する") == std::string::npos) {
            EXPECT_FALSE(style.isAppend) << c.keys;
        }
    }
}

TEST_F(MessageStylesTest, KeysOnTheKeywordLineDoNotCountWhereALineStartIsNeeded) {
    Style style;
    // The colour key follows the keyword on the same line and is passed over, so the window keeps
    // its default (34, 34, 34). The speed key is found anywhere, as the second call shows.
    field->setMessageSet("#メッセージ設定:背景色:[1,1,1]\nスピード:1", &style);
    EXPECT_EQ(style.windowColor, pf::Color3B(34, 34, 34));
    EXPECT_EQ(style.letterInterval, 1);
    field->setMessageSet("#メッセージ設定:スピード:2", &style);
    EXPECT_EQ(style.letterInterval, 2);
}

TEST_F(MessageStylesTest, CopiesRetainThePortraitsSoNoneDangles) {
    Style copy;
    {
        // The inner scope destroys the original style, so afterwards only the copy can hold the
        // sprite.
        Style style;
        style.tachie.left = pf::Sprite::create("SYSTEM/image/toumei.png");
        ASSERT_TRUE(style.tachie.left);
        // Gives the sprite a parent, so that the null parent checked below proves the reset took
        // it off the scene.
        field->addChild(style.tachie.left.get());
        copy = style;
        style.tachie.reset();  // off the scene; the copy still holds it
    }
    // A sprite from create() is also held by the pool until the frame ends. Without these steps it
    // could still be alive for that reason, and the test would pass even if the copy held nothing.
    f.step(2);  // the frame's pool drains
    ASSERT_TRUE(copy.tachie.left);
    EXPECT_EQ(copy.tachie.left->getParent(), nullptr);
    EXPECT_GE(copy.tachie.left->referenceCount(), 1u);
    copy.tachie.reset();
    EXPECT_FALSE(copy.tachie.left);
}
