// The picture commands through the script: several adds in one line, effect lines as step lists
// (waited one after another, steps naming nothing skipped, deletes going on at once) and the
// stops by tag lists (de-duplicated, with and without "非同期:", on pictures that never repeated).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "platform/graphics/Sprite.h"
#include "present/EffectSteps.h"
#include "tests/support/ScriptHarness.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

// The plain 10 x 10 map, whose only layer is "bg": dot images go on the field scene here. The
// pictures "a.png" and "b.png" are 16 x 16.
struct PictureScript {
    ScriptHarness h;
    Dungeon* field = nullptr;

    // The pictures have to exist before the script asks for them, so they are written at
    // construction.
    PictureScript() {
        h.fixture().writeImage("a.png", 16, 16);
        h.fixture().writeImage("b.png", 16, 16);
    }
    Dungeon* run(const Lines& lines) { return field = h.play(1, lines); }
    // One update is 0.01 s, as the expected counts below show: an effect of 0.2 s takes 20
    // updates.
    void step(int updates = 1) { h.fixture().step(updates); }
    // Returns how many updates pass before `line` runs; 0 means it ran without any time passing.
    int updatesUntil(const std::string& line) { return h.updatesUntil(line); }
    // Goes on past a "#wait" line.
    void goOn() {
        // The trace is emptied first, so that the "#wait" already reached is not taken for the
        // next one.
        h.clearTrace();
        field->feedBackEvent();
    }
    int timesRan(const std::string& line) const {
        int times = 0;
        // The comparison adds 1 for a line that matches exactly and 0 otherwise.
        for (const std::string& text : h.lines()) times += text == line;
        return times;
    }
};

// Keeps the order of the list, so a test can check the order of adding as well as the contents.
std::vector<std::string> namesOf(const std::vector<pf::Sprite*>& pictures) {
    std::vector<std::string> names;
    for (const pf::Sprite* picture : pictures) names.push_back(picture->getName());
    return names;
}

const std::string kDotA = "#ドット画像追加:a.png\nタグ:a\nx:1\ny:1\nレイヤー:最前";
const std::string kDotB = "#ドット画像追加:b.png\nタグ:b\nx:2\ny:2\nレイヤー:最前";

// Builds a step that repeats and does not hold up the script. `keys` holds the step's own
// settings, already separated by line breaks.
std::string repeating(const std::string& keyword, const std::string& tag, const std::string& keys) {
    return keyword + "\nタグ:" + tag + "\n" + keys + "\nリピート:する\n非同期:する";
}

}  // namespace

// Covers both dot images and plain images, with several entries in a single line.
TEST(PictureCommandsTest, OneLineAddsEachOfItsPicturesInOrderAndGoesOnOnce) {
    PictureScript s;
    // The third entry follows "[1,2]" without a line break and still starts a new entry. Having no
    // settings, it adds nothing, as does the empty dot image line after it.
    ASSERT_NE(s.run({kDotA + "\n" + kDotB, "#画像追加:a.png\nタグ:x\n#画像追加:b.png\nタグ:y\n位置:[1,2]#画像追加:",
                     "#ドット画像追加:", "#wait"}),
              nullptr);
    EXPECT_EQ(s.updatesUntil("#wait"), 0);
    // Several adds in one line must not make the script go on several times.
    EXPECT_EQ(s.timesRan("#wait"), 1);
    EXPECT_EQ(namesOf(s.field->dotImages), (std::vector<std::string>{"a", "b"}));
    // Compares the last five characters, the length of "b.png", because the folder in front
    // depends on where the test runs.
    EXPECT_EQ(s.field->getDotImage("b")->getTexture()->getPath().substr(s.field->getDotImage("b")->getTexture()->getPath().size() - 5),
              "b.png");
    EXPECT_EQ(namesOf(s.field->images), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(s.field->getImage("y")->getPosition(), pf::Vec2(1, 2));
}

// Runs each line on two fresh pictures, then compares the time taken, the opacity of "a" and the
// pictures left.
TEST(PictureCommandsTest, EffectLinesRunTheirStepsInOrderSkippingThoseThatNameNothing) {
    // Waited steps add up: 0.2 s and 0.3 s make 50 updates. A step that names nothing costs no
    // time whatever its duration, and a delete ignores its duration too. A step without a time
    // takes one update, as in the case that sets the opacity to 9.
    const struct {
        std::string line;
        int updates;       // until the script goes on
        uint8_t aOpacity;  // at the end
        std::vector<std::string> dots;
    } cases[] = {
        {"#ドット画像エフェクト:\nタグ:a\n透明:0\n時間:0.2\n#ドット画像エフェクト:\nタグ:b\n透明:0\n時間:0.3", 50, 0, {"a", "b"}},
        {"#ドット画像エフェクト:\nタグ:none\n時間:1\n#ドット画像エフェクト:\nタグ:a\n透明:0\n時間:0.2", 20, 0, {"a", "b"}},
        {"#ドット画像エフェクト:\n時間:1\n#ドット画像エフェクト:\nタグ:a\n透明:9", 1, 9, {"a", "b"}},
        {"#ドット画像エフェクト:削除\nタグ:b\n時間:1\n#ドット画像エフェクト:\nタグ:a\n透明:0\n時間:0.2", 20, 0, {"a"}},
        {"#ドット画像エフェクト:削除\nタグ:b\n#ドット画像エフェクト:削除\nタグ:b", 0, 255, {"a"}},
        {"#ドット画像エフェクト:", 0, 255, {"a", "b"}},
        {"#ドット画像エフェクト:\nタグ:a\n透明:0\n時間:0.5\n非同期:する\n#ドット画像エフェクト:\nタグ:b\n時間:0.2", 20, 153, {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        PictureScript s;
        ASSERT_NE(s.run({kDotA, kDotB, c.line, "#wait"}), nullptr);
        EXPECT_EQ(s.updatesUntil("#wait"), c.updates);
        // In the last case the fade of "a" runs beside the waited 0.2 s step of "b". After 0.2 of
        // its 0.5 s it is 40% done, so 255 * 0.6 = 153 remains.
        EXPECT_EQ(s.field->getDotImage("a")->getOpacity(), c.aOpacity);
        EXPECT_EQ(namesOf(s.field->dotImages), c.dots);
        // The pictures that are left must still hang on the field scene.
        for (const pf::Sprite* dot : s.field->dotImages) EXPECT_EQ(dot->getParent(), s.field);
    }
}

TEST(PictureCommandsTest, AnImageDeleteGoesOnAtOnceAndTheImageIsGoneFromTheScene) {
    PictureScript s;
    // The delete asks for 2 s and the step on the deleted image for 1 s; both must be passed over
    // at once. The colour step on "y" accounts for the single update.
    ASSERT_NE(s.run({"#画像追加:a.png\nタグ:x\n#画像追加:b.png\nタグ:y",
                     "#画像エフェクト:削除\nタグ:x\n時間:2\n#画像エフェクト:\nタグ:x\n透明:0\n時間:1\n#画像エフェクト:\nタグ:y\n色:[0,0,0]",
                     "#wait"}),
              nullptr);
    EXPECT_EQ(s.updatesUntil("#wait"), 1) << "the delete and the step on the deleted image take no time";
    EXPECT_EQ(namesOf(s.field->images), std::vector<std::string>{"y"});
    // Looked up in the scene as well, since leaving the list does not by itself remove a picture
    // from its parent.
    EXPECT_EQ(s.field->getChildByName("x"), nullptr);
    EXPECT_EQ(s.field->getImage("y")->getColor(), pf::Color3B(0, 0, 0));
}

// ---- stops ----

TEST(PictureCommandsTest, AStopListDropsRepeatedTagsAndSkipsTagsThatNameNothing) {
    // Tells by the action tags which cycles were asked to stop and which still repeat.
    PictureScript s;
    // "a" gets two repeating cycles, "b" and "c d" one each. The stop list holds "a" twice, an
    // empty entry, an unknown tag and " b" with a leading blank.
    ASSERT_NE(s.run({kDotA, kDotB, "#ドット画像追加:a.png\nタグ:c d\nx:3\ny:3\nレイヤー:最前",
                     repeating("#ドット画像エフェクト:", "a", "透明:0\n時間:0.2") + "\n" +
                         repeating("#ドット画像エフェクト:", "a", "色:[0,0,0]\n時間:0.2") + "\n" +
                         repeating("#ドット画像エフェクト:", "b", "透明:0\n時間:0.2") + "\n" +
                         repeating("#ドット画像エフェクト:", "c d", "透明:0\n時間:0.2"),
                     "#ドット画像エフェクトリピート停止:\nタグ:a,b,a,,none, b\n非同期:する", "#ドット画像エフェクトリピート停止:\nタグ:c d\n非同期:する",
                     "#wait"}),
              nullptr);
    EXPECT_EQ(s.updatesUntil("#wait"), 0);
    pf::Sprite* a = s.field->getDotImage("a");
    pf::Sprite* b = s.field->getDotImage("b");
    pf::Sprite* cd = s.field->getDotImage("c d");
    // Stopping moves a cycle from the repeat tag to the stopping tag. Had the second "a" in the
    // list counted, its other cycle would have been moved as well.
    EXPECT_NE(a->getActionByTag(effect::kStoppingTag), nullptr);
    EXPECT_NE(a->getActionByTag(effect::kRepeatTag), nullptr) << "a's second cycle: one per picture per stop";
    EXPECT_NE(b->getActionByTag(effect::kStoppingTag), nullptr);
    // The single cycle of "b" is stopping, so none is left under the repeat tag; the blank before
    // its name was trimmed.
    EXPECT_EQ(b->getActionByTag(effect::kRepeatTag), nullptr);
    EXPECT_NE(cd->getActionByTag(effect::kStoppingTag), nullptr) << "blanks inside a tag belong to it";
}

// A stop that does not wait leaves the snapshot on the picture, and the next waiting stop uses it.
TEST(PictureCommandsTest, AnAsynchronousStopKeepsTheLookOfTheCheckAndALaterStopRestoresTheSnapshotLeft) {
    PictureScript s;
    // Starts at (10, 10) and moves to (50, 10) and back; the snapshot taken for the repeat holds
    // the starting look.
    ASSERT_NE(s.run({"#画像追加:a.png\nタグ:x\n位置:[10,10]",
                     repeating("#画像エフェクト:", "x", "位置:[50,10]\n時間:0.2\nリピート終了時:復元する"),
                     "#画像エフェクトリピート停止:\nタグ:x\n非同期:する", "#wait", "#画像エフェクトリピート停止:\nタグ:x", "#wait"}),
              nullptr);
    EXPECT_EQ(s.updatesUntil("#wait"), 0) << "in the same frame";
    pf::Sprite* x = s.field->getImage("x");
    // With the restore setting the check comes after the way back, at 0.4 s, so 50 updates are
    // enough for the cycle to end.
    s.step(50);
    EXPECT_EQ(x->getNumberOfRunningActions(), 0u) << "the cycle ended at its check";
    EXPECT_NE(x->getUserObject(), nullptr) << "the snapshot stays attached";
    // Position and opacity are changed by hand, so that the values found afterwards can only come
    // from the snapshot.
    x->setPosition(99, 99);
    x->setOpacity(7);
    s.goOn();
    EXPECT_EQ(s.updatesUntil("#wait"), 0) << "nothing is stopping";
    EXPECT_EQ(x->getPosition(), pf::Vec2(10, 10));
    EXPECT_EQ(x->getOpacity(), 255);
    // The snapshot is used up by restoring and does not stay for a later stop.
    EXPECT_EQ(x->getUserObject(), nullptr);
}

// The opacity of 40 comes from an ordinary step, which leaves nothing to restore.
TEST(PictureCommandsTest, AStopOfPicturesThatNeverRepeatedOrOfNothingGoesOnAtOnceAndChangesNothing) {
    // The last entry addresses a plain image, while "a" exists here as a dot image only.
    for (const std::string stop : {"#ドット画像エフェクトリピート停止:\nタグ:a", "#ドット画像エフェクトリピート停止:\nタグ:none",
                                   "#ドット画像エフェクトリピート停止:", "#画像エフェクトリピート停止:\nタグ:a"}) {
        SCOPED_TRACE(stop);
        PictureScript s;
        ASSERT_NE(s.run({kDotA, "#ドット画像エフェクト:\nタグ:a\n透明:40", stop, "#wait"}), nullptr);
        EXPECT_EQ(s.updatesUntil("#wait"), 1) << "the step's update alone";
        // A stop that restored something here would have brought the opacity back to 255.
        EXPECT_EQ(s.field->getDotImage("a")->getOpacity(), 40);
    }
}

// The two cycles end at different times, so the wait must last until the slower one is done.
TEST(PictureCommandsTest, AWaitingStopOfTwoPicturesGoesOnOnceBothCyclesHaveReachedTheirChecks) {
    PictureScript s;
    ASSERT_NE(s.run({kDotA, kDotB,
                     repeating("#ドット画像エフェクト:", "a", "透明:0\n時間:0.2") + "\n" +
                         repeating("#ドット画像エフェクト:", "b", "透明:0\n時間:0.5\nリピート終了時:復元する"),
                     "#wait", "#ドット画像エフェクトリピート停止:\nタグ:b,a", "#wait"}),
              nullptr);
    // Lets both cycles run for 0.1 s before the stop, so it meets them halfway.
    s.step(10);
    s.goOn();
    // a checks at 0.2 s and is restored then, b only at 1.0 s, after its way back.
    pf::Sprite* a = s.field->getDotImage("a");
    pf::Sprite* b = s.field->getDotImage("b");
    // Together with the 10 updates before the stop this makes 22, just past the check of "a" at
    // 20.
    s.step(12);
    EXPECT_EQ(a->getUserObject(), nullptr) << "restored in the first poll that found its cycle ended";
    // "a" has no restore setting, so it keeps the faded look when its snapshot is taken away.
    EXPECT_EQ(a->getOpacity(), 0);
    EXPECT_NE(b->getUserObject(), nullptr);
    // The check of "b" falls at update 100. After 22 updates 78 are left, plus one for the poll
    // that notices it; the tolerance allows for rounding of the time steps.
    EXPECT_NEAR(s.updatesUntil("#wait"), 79, 1);
    // "b" has the restore setting, so it is fully opaque again.
    EXPECT_EQ(b->getOpacity(), 255);
}
