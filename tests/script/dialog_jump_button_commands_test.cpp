// The confirm dialog (its buttons by the keys the line names, their sounds and jumps, its text and
// input block) and the jump-button command (shown and gone on, replaced, refused, slid out).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "tests/support/RowFixture.h"
#include "toolkit/ConfirmWindow.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

class DialogAndJumpButtonCommandTest : public testenv::RowFixture {
protected:
    Dungeon* run(const Lines& lines) {
        return RowFixture::run(lines, [](ScriptHarness& h) { h.fixture().game().variables = {{"%who%", "ミナ"}}; });
    }
    pf::Node* dialog() const { return field->getChildByTag(Dungeon::TAG_MODAL_WINDOW); }
    // The menu sits on the background layer of the button bar, while the captions sit on its
    // content layer. Without a dialog or a bar the list is empty, so a size check fails in the
    // test before an item is used.
    std::vector<pf::MenuItem*> buttons() const {
        auto* bar = dialog() ? dynamic_cast<Window*>(dialog()->getChildByTag(CF::CONFIRM_BUTTONS_TAG)) : nullptr;
        if (!bar) return {};
        for (pf::Node* child : bar->backgroundLayer->getChildren()) {
            if (auto* menu = dynamic_cast<pf::Menu*>(child)) return menu->getItems();
        }
        return {};
    }
    Lines captions() const {
        Lines texts;
        auto* bar = dialog() ? dynamic_cast<Window*>(dialog()->getChildByTag(CF::CONFIRM_BUTTONS_TAG)) : nullptr;
        if (!bar) return texts;
        for (const pf::Node* child : bar->contentLayer->getChildren()) {
            if (const auto* label = dynamic_cast<const pf::Label*>(child)) texts.push_back(label->getString());
        }
        return texts;
    }
    const Window* messagePanel() const {
        return dialog() ? dynamic_cast<const Window*>(dialog()->getChildByTag(CF::CONFIRM_MESSAGE_TAG)) : nullptr;
    }
    // Needs an open dialog, because the message panel is used without a null check; the test
    // asserts the panel first.
    std::string dialogText() const {
        for (const pf::Node* child : messagePanel()->contentLayer->getChildren()) {
            if (const auto* label = dynamic_cast<const pf::Label*>(child)) return label->getString();
        }
        return "<none>";
    }
    void tapItem(const pf::Node* item) {
        const pf::Size size = item->getContentSize();
        harness->tap(item->convertToWorldSpace({size.width / 2, size.height / 2}));
    }
    Window* jumpButton() const {
        return dynamic_cast<Window*>(field->hudLayer->getChildByTag(Dungeon::TAG_JUMP_BUTTONS));
    }
    // Counts by hand because a lookup by tag returns a single child and could not reveal an old
    // button left beside the new one.
    int jumpButtons() const {
        int count = 0;
        for (const pf::Node* child : field->hudLayer->getChildren()) count += child->getTag() == Dungeon::TAG_JUMP_BUTTONS;
        return count;
    }
};

}  // namespace

TEST_F(DialogAndJumpButtonCommandTest, TheDialogsKeysDecideItsButtonsTheirSoundsAndWhereTheyLead) {
    struct Case {
        const char* label;
        std::string keys;
        Lines captions;
        size_t tapped;           // index of the button tapped
        const char* sound;       // under SYSTEM/sound/
        int nextLineIndex;       // of row 5, the line that runs after the tap
    };
    // Targets count from 1, so "はい:4" leads to index 3, while an empty target goes on to index 1,
    // the line after the dialog. A lone いいえ shows the ＯＫ caption but keeps the cancel sound. The
    // key is found even inside the text, where "3番目へ" is read as 3 and leads to index 2. In "はい:
    // ,NEXT" the line part is blank, so NEXT is ignored and the script stays in row 5.
    const std::vector<Case> cases = {
        {"yes of both", "はい:4\nいいえ:\n", {"是", "否"}, 0, "decision.mp3", 3},
        {"no of both, empty: the next line", "はい:4\nいいえ:\n", {"是", "否"}, 1, "cancel.mp3", 1},
        {"yes alone", "はい:3\n", {"ＯＫ"}, 0, "decision.mp3", 2},
        {"no alone keeps its sound", "いいえ:3\n", {"ＯＫ"}, 0, "cancel.mp3", 2},
        {"OK wins over both", "ＯＫ:4\nはい:2\nいいえ:3\n", {"ＯＫ"}, 0, "decision.mp3", 3},
        {"no key: one OK that goes on", "", {"ＯＫ"}, 0, "decision.mp3", 1},
        {"a yes inside the text", "テキスト:\nはい:3番目へ\n", {"ＯＫ"}, 0, "decision.mp3", 2},
        {"an empty line part with a who string only goes on", "はい: ,NEXT\n", {"ＯＫ"}, 0, "decision.mp3", 1},
    };
    for (const Case& c : cases) {
        run({"#確認ダイアログ:\n" + c.keys, "#l2", "#l3", "#l4", "#wait"});
        ASSERT_NE(dialog(), nullptr) << c.label;
        EXPECT_EQ(dialog()->getLocalZOrder(), Dungeon::Z_WINDOW) << c.label;
        harness->advance(0.3);  // the bar unfolds and the input block goes
        EXPECT_EQ(captions(), c.captions) << c.label;
        ASSERT_GT(buttons().size(), c.tapped) << c.label;
        harness->clearTrace();
        tapItem(buttons()[c.tapped]);
        EXPECT_EQ(dialog(), nullptr) << c.label;
        // The whole list is compared, so a second sound would fail the case as well as a wrong
        // one.
        EXPECT_EQ(effectsPlayed(), Lines{std::string("SYSTEM/sound/") + c.sound}) << c.label;
        ASSERT_FALSE(harness->trace().empty()) << c.label;
        EXPECT_EQ(harness->trace().front().lineIndex, c.nextLineIndex) << c.label;
        EXPECT_EQ(harness->trace().front().row, 5) << c.label;
    }
}

TEST_F(DialogAndJumpButtonCommandTest, TheDialogShowsItsExpandedTextWithoutTrailingLinesInItsColour) {
    struct Case {
        std::string line;
        std::string text;
        pf::Color3B color;
    };
    // Blank lines at the end are dropped while the break between two lines of text stays, and a
    // text made of blank lines alone becomes empty. Where no 背景色 is given, the panel has the
    // colour (34, 34, 34).
    const std::vector<Case> cases = {
        {"#確認ダイアログ:\nはい:2\nテキスト:\n%who%、行く?\n二行目\n\n\n", "ミナ、行く?\n二行目", {34, 34, 34}},
        {"#確認ダイアログ:\n背景色:[10,20,30]\nはい:2", "", {10, 20, 30}},
        {"#確認ダイアログ:\nテキスト:\n\n\n", "", {34, 34, 34}},
    };
    for (const Case& c : cases) {
        run({c.line, "#wait"});
        ASSERT_NE(messagePanel(), nullptr) << c.line;
        EXPECT_EQ(dialogText(), c.text) << c.line;
        EXPECT_EQ(messagePanel()->backgroundLayer->getColor(), c.color) << c.line;
    }
}

TEST_F(DialogAndJumpButtonCommandTest, TheDialogsInputBlockAndItsBackgroundSwallowTaps) {
    for (const char* time : {"", "0.6"}) {
        run({std::string("#確認ダイアログ:") + time + "\nはい:2", "#after", "#wait"});
        // Just inside the block: 0.55 s against a time of 0.6, or 0.2 s against the default. The
        // further 0.1 s below brings the second tap to 0.65 s or 0.3 s, when the button must work.
        const double blocked = *time ? 0.55 : 0.2;
        harness->advance(blocked);
        ASSERT_EQ(buttons().size(), 1u) << time;
        tapItem(buttons().front());
        EXPECT_NE(dialog(), nullptr) << time;
        harness->tap({160, 450});  // beside the dialog: its dim background takes it
        EXPECT_NE(dialog(), nullptr) << time;
        harness->advance(0.1);
        tapItem(buttons().front());
        EXPECT_EQ(dialog(), nullptr) << time;
    }
}

TEST_F(DialogAndJumpButtonCommandTest, AJumpButtonShowsAndGoesOnAndANewOneReplacesIt) {
    run({"#ジャンプボタン:\nスキップ:5", "#ジャンプボタン:\n%who%:4", "#wait"});
    // All three lines have run, so neither button command makes the script wait, and the second
    // one replaces the first button without waiting for it to leave.
    EXPECT_EQ(harness->lines().size(), 3u);
    EXPECT_EQ(jumpButtons(), 1);
    ASSERT_NE(jumpButton(), nullptr);
    const auto* caption = dynamic_cast<const pf::Label*>(jumpButton()->contentLayer->getChildren().front());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getString(), "ミナ");
}

TEST_F(DialogAndJumpButtonCommandTest, JumpButtonEntriesWithoutALabelOrALineShowNothingAndGoOn) {
    // The forms are no entry at all, an empty label, an empty line, an entry without a colon, and
    // the delete form when there is no button to remove.
    for (const char* line : {"#ジャンプボタン:", "#ジャンプボタン:\n:5", "#ジャンプボタン:\nスキップ:", "#ジャンプボタン:\nスキップ",
                             "#ジャンプボタン:削除"}) {
        run({line, "#wait"});
        EXPECT_EQ(harness->lines(), (Lines{line, "#wait"})) << line;
        EXPECT_EQ(jumpButton(), nullptr) << line;
        // Called directly, the command returns false for these lines, matching the run above in
        // which the script went straight on to "#wait".
        EXPECT_FALSE(field->doJumpButton(line)) << line;
    }
}

TEST_F(DialogAndJumpButtonCommandTest, TheDeleteFormSlidesTheButtonOutFirstAndRefusesItsTapMeanwhile) {
    run({"#ジャンプボタン:\nスキップ:4", "#ジャンプボタン:削除", "#wait"});
    ASSERT_NE(jumpButton(), nullptr);
    // The two button commands have been dispatched but "#wait" has not: unlike showing a button,
    // deleting one holds the script until it is gone.
    EXPECT_EQ(harness->lines().size(), 2u);  // waits for the slide
    const pf::Vec2 button = jumpButton()->convertToWorldSpace({20, 22});
    harness->tap(button);
    EXPECT_EQ(harness->lines().size(), 2u);
    harness->advance(0.05);
    // The slide is still under way after 0.05 s and over after 0.1 s, when the button is removed
    // and the script resumes.
    EXPECT_NE(jumpButton(), nullptr);
    harness->advance(0.05);
    EXPECT_EQ(jumpButton(), nullptr);
    EXPECT_EQ(harness->lines().back(), "#wait");
    // Index 2 is the line after the delete command. The refused tap would have led to index 3, so
    // this shows that it was not merely put off until the slide ended.
    EXPECT_EQ(harness->trace().back().lineIndex, 2);
}
