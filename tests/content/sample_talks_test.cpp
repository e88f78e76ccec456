// The sample village's traveller, played from her row: the talk with its title, read mark and
// letter, the choice under the open talk, the name question and the talk that goes on with the
// name given, or with the old one when the question is left by its button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GC.h"
#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "platform/widgets/EditBox.h"
#include "platform/widgets/ListView.h"
#include "present/InputWindow.h"
#include "present/TalkWindow.h"
#include "tests/support/ScriptHarness.h"
#include "tests/support/TestEnv.h"
#include "toolkit/Window.h"
#include "toolkit/SystemFiles.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int kTraveller = 181;
constexpr pf::Vec2 kTalkPoint{160, 300};

// Looks only at direct children and takes the first menu among them; the index picks the item
// within that menu. Without a menu the result is null, which tap() reports as a failure.
const pf::MenuItem* firstItemOf(const pf::Node& holder, size_t index = 0) {
    for (const pf::Node* child : holder.getChildren()) {
        if (const auto* menu = dynamic_cast<const pf::Menu*>(child)) return menu->getItems().at(index);
    }
    return nullptr;
}

// Each test gets its own harness and field, so a name given in one does not reach the other. The
// helpers read the talk from the widgets on screen and tap items at their real place, so the tests
// go the way a player's touch does.
class SampleTalksTest : public ::testing::Test {
protected:
    void SetUp() override {
        testenv::FieldFixture& f = h.fixture();
        f.useSampleVillage({"talks.sql"}, 4, 5);
        // The files have to be copied before the field is entered. If no field comes up, the
        // assertion below ends the set-up and the test body is not run.
        for (const char* file : {"image/hero.png", "image/traveler.png", "image/talk_hero.png", "image/talk_traveler.png",
                                 "image/letter.png", "image/talk_title.png", "SYSTEM/sound/message_way.mp3",
                                 "SYSTEM/sound/decision.mp3", "SYSTEM/sound/cancel.mp3", sysfile::kTalkWaitingSheet})
            f.copySampleFile(file);
        field = h.enter();
        ASSERT_NE(field, nullptr);
        GC::initConfig();
    }
    // The balloon texts and the pictures of the talk, top to bottom.
    Lines talk() const {
        Lines shown;
        const TalkWindow* window = field->getTalkWindow();
        // Without a talk window the list is empty, so a comparison with expected lines fails
        // plainly.
        if (!window) return shown;
        for (const pf::Node* item : window->listView->getItems()) {
            if (item->getTag() == TalkWindow::TAG_SPACER) continue;
            // The content is the third child of a list item, so this depends on the order in which
            // the talk window adds an item's children.
            const pf::Node* content = item->getChildren()[2];
            // The placeholder stays unless a label is found inside, so an entry without text, such
            // as the letter, reads as "<picture>".
            std::string text = "<picture>";
            for (const pf::Node* inner : content->getChildren()) {
                if (const auto* label = dynamic_cast<const pf::Label*>(inner)) text = label->getString();
            }
            shown.push_back(text);
        }
        return shown;
    }
    // Time passes before each tap and not after the last one, so a caller sees the state right
    // after that tap. Four taps take 1.2 seconds and add four entries to the first one, which
    // makes the five expected below.
    void tapTalk(int times) {
        for (int i = 0; i < times; ++i) {
            h.advance(0.3);
            h.tap(kTalkPoint);
        }
    }
    void tap(const pf::MenuItem* item) {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(item, nullptr);
        const pf::Size size = item->getContentSize();
        // The centre is given in the item's own coordinates and then converted: an item of 80 by
        // 20 is tapped at its local point (40, 10).
        h.tap(item->convertToWorldSpace({size.width / 2, size.height / 2}));
    }
    // The choice's first option, to name the traveller.
    void chooseToName() {
        h.advance(0.5);
        const Window* top = nullptr;
        for (const pf::Node* child : field->hudLayer->getChildren()) {
            // Each option is a window of its own with the same tag, and y grows upwards, so the
            // first option is the one with the greatest y. Of two at 120 and 180, the one at 180
            // is taken.
            if (child->getTag() == Dungeon::TAG_CHOICE_WINDOW && (!top || child->getPositionY() > top->getPositionY()))
                top = dynamic_cast<const Window*>(child);
        }
        ASSERT_NE(top, nullptr);
        tap(firstItemOf(*top->backgroundLayer));
        h.advance(0.1);
    }
    InputWindow* question() const {
        return dynamic_cast<InputWindow*>(field->getChildByTag(Dungeon::TAG_TEXT_INPUT_WINDOW));
    }

    testenv::ScriptHarness h;
    Dungeon* field = nullptr;
};

}  // namespace

TEST_F(SampleTalksTest, TheTravellerTalksIsNamedAndSaysGoodbye) {
    h.start(kTraveller);
    EXPECT_EQ(talk(), Lines{"你好，年青人。"});
    tapTalk(4);
    EXPECT_EQ(talk(), (Lines{"你好，年青人。", "你好！你叫什么名字？", "我忘了自己的名字。", "<picture>",
                             "信上有我的名字，\n可是被雨打湿了。"}));
    // The index counts the list's own items, spacers included, unlike the lines that talk()
    // returns.
    const auto* mark = dynamic_cast<const pf::Label*>(
        field->getTalkWindow()->listView->getItem(1)->getChildByTag(TalkWindow::TAG_READ_MARK));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->getString(), "已看");

    // The fifth tap brings up the choice; the other test gets there with five taps in one go.
    tapTalk(1);
    chooseToName();  // the talk stays open under the choice and the question
    ASSERT_NE(question(), nullptr);
    EXPECT_NE(field->getTalkWindow(), nullptr);
    EXPECT_EQ(question()->maxLength, 6);
    auto* box = dynamic_cast<pf::EditBox*>(question()->getChildByTag(InputWindow::TAG_EDIT_BOX));
    box->insertText("Mina");
    // Return does not store the name yet. It brings up a confirm panel, and the name counts only
    // after its first button.
    box->pressReturn();
    h.advance(0.3);
    const auto* panel = dynamic_cast<const Window*>(question()->getChildByTag(InputWindow::TAG_CONFIRM_PANEL));
    ASSERT_NE(panel, nullptr);
    // The panel's buttons sit in a window of their own, the first one among the children of its
    // content layer.
    const Window* bar = nullptr;
    for (const pf::Node* child : panel->contentLayer->getChildren()) {
        if (!bar) bar = dynamic_cast<const Window*>(child);
    }
    ASSERT_NE(bar, nullptr);
    tap(firstItemOf(*bar->backgroundLayer, 0));  // "是"
    // The name is typed in half-width letters and stored in full-width ones, so "Mina" becomes the
    // four characters "Ｍｉｎａ", within the limit of six.
    EXPECT_EQ(CF::getVariable("%旅人名%"), "Ｍｉｎａ");
    EXPECT_EQ(talk().back(), "Ｍｉｎａ……真是好名字！");

    tapTalk(2);  // the hero's goodbye, then the end entry
    ASSERT_NE(field->getTalkWindow(), nullptr);
    EXPECT_TRUE(field->getTalkWindow()->endItem->isEnabled());
    h.advance(0.6);
    // The end entry's menu is reached through the parent of its icon, as the two are children of
    // the same node.
    tap(firstItemOf(*field->getTalkWindow()->endIcon->getParent()));
    EXPECT_EQ(field->getTalkWindow(), nullptr);
    EXPECT_FALSE(field->isEventRunning);
}

TEST_F(SampleTalksTest, LeavingTheQuestionByItsButtonKeepsTheOldName) {
    h.start(kTraveller);
    tapTalk(5);
    chooseToName();
    ASSERT_NE(question(), nullptr);
    h.advance(0.2);
    // The button that leaves the question hangs in the HUD layer under the jump button tag, not
    // inside the input window.
    const auto* button = dynamic_cast<const Window*>(field->hudLayer->getChildByTag(Dungeon::TAG_JUMP_BUTTONS));
    ASSERT_NE(button, nullptr);
    EXPECT_LT(button->getPositionX(), 0);  // in the top-left corner
    tap(firstItemOf(*button->backgroundLayer));
    EXPECT_EQ(question(), nullptr);
    // The talk goes on with the old name in its line, while the variable stays empty: leaving the
    // question stores nothing.
    EXPECT_EQ(talk().back(), "那我就叫旅人好了。");
    EXPECT_TRUE(CF::getVariable("%旅人名%").empty());
}
