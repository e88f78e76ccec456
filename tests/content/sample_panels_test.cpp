// The sample village's storyteller and guard, played from the sample rows: the chapter telop
// with its appended title, the choice, the skip button and the confirm dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "tests/support/SampleVillage.h"
#include "tests/support/ScriptHarness.h"
#include "toolkit/ConfirmWindow.h"

namespace {

using Lines = std::vector<std::string>;

constexpr pf::Vec2 kFieldPoint{160, 300};

// The village with the sample rows of the panels, the player on the square.
class SamplePanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testenv::FieldFixture& f = h.fixture();
        f.useSampleVillage({"telops_choices.sql"}, 4, 5);
        for (const char* sheet : {"image/hero.png", "image/mage.png", "image/warrior.png"}) f.copySampleFile(sheet);
        field = h.enter();
        ASSERT_NE(field, nullptr);
    }
    Lines telopTexts() const {
        Lines texts;
        if (const pf::Node* layer = field->hudLayer->getChildByTag(Dungeon::TAG_TELOP_LAYER)) {
            for (const pf::Node* child : layer->getChildren()) {
                if (const auto* label = dynamic_cast<const pf::Label*>(child)) texts.push_back(label->getString());
            }
        }
        return texts;
    }
    void tapMenuItemOf(const pf::Node& holder) {
        for (const pf::Node* child : holder.getChildren()) {
            if (const auto* menu = dynamic_cast<const pf::Menu*>(child)) {
                const pf::MenuItem* item = menu->getItems().front();
                const pf::Size size = item->getContentSize();
                h.tap(item->convertToWorldSpace({size.width / 2, size.height / 2}));
                return;
            }
        }
        ADD_FAILURE() << "no menu";
    }

    testenv::ScriptHarness h;
    Dungeon* field = nullptr;
};

}  // namespace

TEST_F(SamplePanelsTest, TheStorytellersChapterChoiceAndSkipButtonPlayThrough) {
    h.start(101);
    h.advance(2.2);
    EXPECT_EQ(telopTexts(), (Lines{"第一章"}));
    h.tap(kFieldPoint);  // kept for the appended title, which follows on its own line
    h.advance(1.2);
    EXPECT_EQ(telopTexts(), (Lines{"第一章", "　　　\n村子的故事"}));
    h.tap(kFieldPoint);
    h.advance(3);
    ASSERT_NE(field->getMessageWindow(), nullptr);
    h.tap(kFieldPoint);
    h.tap(kFieldPoint);
    h.advance(0.5);  // the choice under the message
    const pf::Node* listen = nullptr;
    for (const pf::Node* child : field->hudLayer->getChildren()) {
        if (child->getTag() == Dungeon::TAG_CHOICE_WINDOW && (!listen || child->getPositionY() > listen->getPositionY()))
            listen = child;
    }
    ASSERT_NE(listen, nullptr);
    tapMenuItemOf(*dynamic_cast<const Window*>(listen)->backgroundLayer);
    EXPECT_EQ(h.trace().back().lineIndex, 5);  // the story, the skip button beside it
    auto* skip = dynamic_cast<Window*>(field->hudLayer->getChildByTag(Dungeon::TAG_JUMP_BUTTONS));
    ASSERT_NE(skip, nullptr);
    h.advance(0.1);
    tapMenuItemOf(*skip->backgroundLayer);
    // The last line finds no button left and goes on; the script ends there.
    EXPECT_FALSE(field->isEventRunning);
    const Lines lines = h.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "#ジャンプボタン:削除");
}

TEST_F(SamplePanelsTest, TheGuardAsksBeforeReadingTheNotice) {
    for (size_t button : {0u, 1u}) {
        h.start(102);
        h.advance(0.3);
        const pf::Node* dialog = field->getChildByTag(Dungeon::TAG_MODAL_WINDOW);
        ASSERT_NE(dialog, nullptr);
        const auto* bar = dynamic_cast<const Window*>(dialog->getChildByTag(CF::CONFIRM_BUTTONS_TAG));
        ASSERT_NE(bar, nullptr);
        const pf::Menu* menu = nullptr;
        for (const pf::Node* child : bar->backgroundLayer->getChildren()) {
            if (!menu) menu = dynamic_cast<const pf::Menu*>(child);
        }
        ASSERT_NE(menu, nullptr);
        const pf::MenuItem* item = menu->getItems().at(button);
        const pf::Size size = item->getContentSize();
        h.tap(item->convertToWorldSpace({size.width / 2, size.height / 2}));
        EXPECT_EQ(h.trace().back().lineIndex, button == 0 ? 1 : 3) << button;
        ASSERT_NE(field->getMessageWindow(), nullptr) << button;
        h.advance(2);
        h.tap(kFieldPoint);
        h.advance(0.1);
        EXPECT_FALSE(field->isEventRunning) << button;
    }
}
