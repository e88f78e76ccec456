// The choice command: which option lines show and where, the input block, and what a tap on an
// option writes, plays and jumps to.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "platform/graphics/Label.h"
#include "tests/support/RowFixture.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

// With 2 money: "お金>=1" holds, "お金>=5" fails.
const std::string kHolds = "条件:お金:お金>=1";
const std::string kFails = "条件:お金:お金>=5";

// Row 6 stands by for "NEXT"; the game holds 2 money and a name.
class ChoiceTest : public testenv::RowFixture {
protected:
    // The given lines become row 5. Row 6 needs at least five lines, because the target "5,NEXT"
    // is expected to land on its line index 4.
    Dungeon* run(const Lines& lines) {
        return RowFixture::run(lines, [](ScriptHarness& h) {
            h.fixture().game().variables = {{"%who%", "ミナ"}};
            h.fixture().game().money = 2;
            h.addRow(6, {"#six1", "#six2", "#six3", "#six4", "#six5", "#wait"}, 4, 3);
        });
    }

    // The panels from the top of the screen down.
    std::vector<Window*> panels() const {
        // The panels are found by tag among the hud layer's children and then sorted by height, so
        // that index 0 is the topmost option whatever order the children are held in.
        std::vector<Window*> found;
        for (pf::Node* child : field->hudLayer->getChildren()) {
            if (child->getTag() == Dungeon::TAG_CHOICE_WINDOW) found.push_back(dynamic_cast<Window*>(child));
        }
        std::sort(found.begin(), found.end(), [](Window* a, Window* b) { return a->getPositionY() > b->getPositionY(); });
        return found;
    }
    static std::string labelOf(const Window* panel) {
        for (const pf::Node* child : panel->contentLayer->getChildren()) {
            if (const auto* label = dynamic_cast<const pf::Label*>(child)) return label->getString();
        }
        return "<none>";
    }
    Lines labels() const {
        Lines shown;
        for (const Window* panel : panels()) shown.push_back(labelOf(panel));
        return shown;
    }
    // A tap at the centre of the panel, once the input block has gone.
    void choose(size_t fromTop) {
        // 0.3 s outlasts the default input block: the block test below still has its tap swallowed
        // at 0.2 s and accepted at 0.3 s. A panel index beyond those shown makes at() throw.
        harness->advance(0.3);
        const Window* panel = panels().at(fromTop);
        const pf::Size size = panel->getContentSize();
        harness->tap(panel->convertToWorldSpace({size.width / 2, size.height / 2}));
    }
};

}  // namespace

TEST_F(ChoiceTest, GuardsConditionsAndMalformedLinesDecideWhichOptionsShow) {
    struct Case {
        const char* label;
        std::string options;
        Lines shown;  // top to bottom; none: the script goes on at once
    };
    // The condition lines contain colons themselves, yet must not turn up as options, even without
    // a guard before them. In the case with both guards the condition fails: read for the enable
    // guard it would end the list, read for the disable guard it lets A show. The "skipped lines"
    // cases put a line without a colon, one without a label and one without a target between guard
    // and condition; none of them uses the guard up.
    const std::vector<Case> cases = {
        {"plain options, blanks trimmed", " A : 1 \nB:2\n\nC:3", {"A", "B", "C"}},
        {"a failing enable guard ends the list", "A:1\n#有効:\n" + kFails + "\nB:2\nC:3", {"A"}},
        {"a holding disable guard before the first leaves none", "#無効:\n" + kHolds + "\nA:1\nB:2", {}},
        {"a holding enable guard is forgotten after its option", "A:1\n#有効:\n" + kHolds + "\nB:2\n" + kFails + "\nC:3",
         {"A", "B", "C"}},
        {"conditions without a guard are never read", kFails + "\nA:1", {"A"}},
        {"with both guards only the disable one counts", "#無効:\n#有効:\n" + kFails + "\nA:1", {"A"}},
        {"skipped lines carry the guard to the next option", "#無効:\nno colon\n:5\nX:\n" + kHolds + "\nA:1\nB:2", {}},
        {"a failing guard also ends at a malformed line", "#有効:\n" + kFails + "\nbad line\nA:1", {}},
        {"skipped lines carry a holding guard", "#有効:\n" + kHolds + "\n:7\nA:1\n" + kFails + "\nB:2", {"A", "B"}},
        {"a placeholder in a label", "%who%さん:3", {"ミナさん"}},
    };
    for (const Case& c : cases) {
        run({"#選択肢:\n" + c.options, "#wait"});
        EXPECT_EQ(labels(), c.shown) << c.label;
        // The choice line alone counts as one dispatched line. A second one means that the script
        // went on to "#wait", which must happen exactly when no option shows.
        const bool wentOn = harness->lines().size() == 2;
        EXPECT_EQ(wentOn, c.shown.empty()) << c.label;
    }
}

TEST_F(ChoiceTest, PanelsStack42PixelsApartOnTheBottomBandInTheMessageStylesLooks) {
    run({"#メッセージ設定:\nウインドウ色:[1,2,3]\nフレーム色:[4,5,6]\n文字色:[7,8,9]", "#選択肢:\nA:1\nB:2\nC:3", "#wait"});
    harness->advance(0.1);  // unfolded
    const std::vector<Window*> shown = panels();
    ASSERT_EQ(shown.size(), 3u);
    for (size_t i = 0; i < shown.size(); ++i) {
        const Window* panel = shown[i];
        // Three panels stand at y 184, 142 and 100 from the top down. They are 44 high but 42
        // apart, so neighbours overlap by 2 pixels.
        EXPECT_EQ(panel->getPosition(), pf::Vec2(16, 100 + 42 * float(2 - i))) << i;
        EXPECT_EQ(panel->getContentSize(), pf::Size(288, 44)) << i;
        EXPECT_FLOAT_EQ(panel->getScaleY(), 1) << i;
        EXPECT_EQ(panel->backgroundLayer->getColor(), pf::Color3B(1, 2, 3)) << i;
        EXPECT_EQ(panel->getFrameColor(), pf::Color3B(4, 5, 6)) << i;
        for (const pf::Node* child : panel->contentLayer->getChildren()) {
            EXPECT_EQ(child->getColor(), pf::Color3B(7, 8, 9)) << i;
            // Half of the 288 by 44 panel, so the label is centred on it.
            EXPECT_EQ(child->getPosition(), pf::Vec2(144, 22)) << i;
        }
    }
}

TEST_F(ChoiceTest, TheInputBlockSwallowsTapsForItsTime) {
    struct Case {
        const char* time;
        double blocked;  // seconds a tap still does nothing
    };
    // An empty time gives the default block: a tap at 0.2 s is swallowed and one at 0.3 s works.
    // With "1" the taps come at 0.95 s and 1.05 s. Text that is no number and a negative time
    // leave no block by 0.1 s, so for them the swallowed tap is not tried.
    for (const Case& c : {Case{"", 0.2}, Case{"1", 0.95}, Case{"abc", 0}, Case{"-2", 0}}) {
        run({std::string("#選択肢:") + c.time + "\nA:3", "#x", "#wait"});
        // A single option stands at (16, 100), and half its size is (144, 22), which gives (160,
        // 122).
        const pf::Vec2 option{160, 122};  // the panel's centre
        if (c.blocked > 0) {
            harness->advance(c.blocked);
            harness->tap(option);
            EXPECT_EQ(panels().size(), 1u) << c.time;
        }
        harness->advance(0.1);
        harness->tap(option);
        EXPECT_TRUE(panels().empty()) << c.time;
        // The panels hang on the hud layer. This lookup is for a node with the same tag directly
        // under the field, which must be gone as well.
        EXPECT_EQ(field->getChildByTag(Dungeon::TAG_CHOICE_WINDOW), nullptr) << c.time;
    }
}

TEST_F(ChoiceTest, AnOptionTapWritesTheBacklogSoundsRemovesThePanelsAndJumpsWithoutAdvancing) {
    struct Case {
        const char* target;
        int row;
        int lineIndex;  // 0 runs the message again
    };
    // Targets are written line first, then row, and lines count from 1: "5" is index 4 of the
    // current row, and "3, 6" is index 2 of row 6 with the blank ignored. In "3,6,NEXT" the third
    // part has no effect, as the row stays 6. RETURN goes to index 0 here because no earlier jump
    // has left a line to come back to.
    for (const Case& c : {Case{"5", 5, 4}, Case{"5,NEXT", 6, 4}, Case{"RETURN", 5, 0}, Case{"3, 6", 6, 2}, Case{"3,6,NEXT", 6, 2}}) {
        run({"#メッセージ設定:\n文字色:[7,8,9]\nウインドウ色:[1,2,3]", "#メッセージ:\nテキスト:\nどれ?",
             std::string("#選択肢:\nはい:") + c.target + "\nいいえ:1", "#l4", "#l5", "#wait"});
        harness->advance(1);
        harness->tap({160, 200});  // the message ends; the choice follows on the next frame
        harness->fixture().step(1);
        ASSERT_EQ(panels().size(), 2u) << c.target;
        EXPECT_NE(field->getMessageWindow(), nullptr) << c.target;  // kept above the options
        // With the trace emptied here, its front entry below is the first line that runs after the
        // option's tap.
        harness->clearTrace();
        choose(0);
        EXPECT_TRUE(panels().empty()) << c.target;
        // For the other targets the window kept above the options has closed. RETURN runs row 5
        // again from index 0, so the message command at index 1 opens a window once more.
        EXPECT_EQ(field->getMessageWindow() != nullptr, c.lineIndex == 0) << c.target;
        EXPECT_TRUE(played("SYSTEM/sound/decision.mp3")) << c.target;
        ASSERT_FALSE(harness->trace().empty()) << c.target;
        EXPECT_EQ(harness->trace().front().row, c.row) << c.target;
        EXPECT_EQ(harness->trace().front().lineIndex, c.lineIndex) << c.target;

        ASSERT_GE(harness->fixture().game().backlog.size(), 2u) << c.target;
        const STRUCT_BACKLOG& chosen = harness->fixture().game().backlog[1];  // after the message's page
        EXPECT_EQ(chosen.type, STRUCT_BACKLOG::CHOICE) << c.target;
        EXPECT_EQ(chosen.text, "はい") << c.target;
        EXPECT_EQ(chosen.alignment, STRUCT_BACKLOG::CENTER) << c.target;
        // These are the colours that the settings line at the start of row 5 gave, so the backlog
        // entry must carry the message style in force at the choice.
        EXPECT_EQ(chosen.textColor, pf::Color3B(7, 8, 9)) << c.target;
        EXPECT_EQ(chosen.windowColor, pf::Color3B(1, 2, 3)) << c.target;
        EXPECT_FLOAT_EQ(chosen.scale, 0.25f) << c.target;
    }
}

TEST_F(ChoiceTest, MoreOptionsThanTheScreenHoldsStackPastItsTopAndStillWork) {
    std::string options;
    for (int i = 1; i <= 12; ++i) options += "option" + std::to_string(i) + ":" + std::to_string(i) + "\n";
    run({"#選択肢:\n" + options, "#wait"});
    const std::vector<Window*> shown = panels();
    ASSERT_EQ(shown.size(), 12u);
    // With twelve options the top panel stands at 100 + 42 * 11 = 562, above the 480 checked here,
    // while the lowest is still at y 100 and can be tapped.
    EXPECT_GT(shown.front()->getPositionY(), 480);
    harness->clearTrace();
    choose(11);  // the lowest: "option12"
    ASSERT_FALSE(harness->trace().empty());
    EXPECT_EQ(harness->trace().front().lineIndex, 11);
}
