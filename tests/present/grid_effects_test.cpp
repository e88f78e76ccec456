// The grid-effect executor on the field: the grid node put in a picture's place and reused, the
// picture's actions going on inside it, waited and asynchronous steps, skipped steps, and the
// targets that grid effects and shaders share (a wrapped sheet animation included).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/GridNode.h"
#include "platform/graphics/Sprite.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "tests/support/ScriptHarness.h"
#include "toolkit/SheetAnimation.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

// A field with screen images "a" and "b" (as the picture commands leave them: children of the
// field scene, listed in `images`, named by their tags) and a sheet animation "anim_s".
struct PictureField {
    ScriptHarness h;
    // Null until run() has entered the field, so addImage() and image() work only from then on;
    // inside the beforeStart callback they already do.
    Dungeon* field = nullptr;

    PictureField() { h.fixture().writeImage("pic.png", 40, 40); }
    pf::Sprite* addImage(const std::string& tag, int order = 5) {
        pf::Sprite* picture = pf::Sprite::create("image/pic.png");
        picture->setName(tag);
        picture->setPosition(100, 200);
        field->addChild(picture, order);
        field->images.push_back(picture);
        return picture;
    }
    // Enters, adds the pictures, then runs the lines.
    void run(const Lines& lines, const std::function<void()>& beforeStart = {}) {
        h.addRow(1, lines);
        field = h.enter();
        ASSERT_NE(field, nullptr);
        addImage("a");
        addImage("b", 7);
        h.fixture().writeImage("walk_anim_20_20_2_0.1_1.png", 40, 20);
        SheetAnimation* animation = SheetAnimation::create("image/walk_anim_20_20_2_0.1_1.png");
        animation->setName("anim_s");
        field->addChild(animation, 9);
        // The pictures must hang in the field before start(1), because the first step looks for
        // its target in that very call. The callback comes in between, so a test can give a
        // picture its own action before an effect touches it.
        if (beforeStart) beforeStart();
        h.start(1);
    }
    // Asks the field's lookup, not getChildByName(): once an effect has wrapped the picture, the
    // direct child named after the tag is the grid node.
    pf::Sprite* image(const std::string& tag) const { return field->getPictureTarget("画像", tag); }
};

// Builds one step. No line break is added after `more`, so two joined steps read
// "グリッド数:[4,4]#グリッドエフェクト:..." and the # alone has to part them.
std::string step(const std::string& kind, const std::string& tag, const std::string& more = "") {
    return "#グリッドエフェクト:" + kind + "\nタグ:" + tag + "\nノード:画像\n" + more;
}

TEST(GridEffectsTest, APageTurnWrapsThePictureWaitsItsTimeAndKeepsThePicturesActionsGoing) {
    PictureField f;
    f.run({step("ページ", "a", "時間:1\nグリッド数:[16,12]"), "#wait"},
          [&] { f.image("a")->runAction(pf::act::moveBy(2, {100, 0})); });
    pf::Sprite* a = f.image("a");
    auto* grid = dynamic_cast<pf::GridNode*>(a->getParent());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getParent(), f.field);
    EXPECT_EQ(grid->getName(), "a");
    EXPECT_EQ(grid->getLocalZOrder(), 5);
    EXPECT_EQ(a->getLocalZOrder(), 5);
    // About 100 updates for one second makes an update about 0.01 s, the measure behind the other
    // update counts here.
    const int updates = f.h.updatesUntil("#wait");
    EXPECT_NEAR(updates, 100, 2) << "the script waits the second of the page turn";
    ASSERT_NE(grid->getGrid(), nullptr);
    EXPECT_EQ(grid->getGrid()->size(), (pf::GridSize{16, 12}));
    // The move covers 100 in 2 s from x = 100, so after the one-second wait it stands near 150; a
    // move stopped by the wrapping would still read 100.
    EXPECT_GT(a->getPosition().x, 140) << "the move goes on inside the grid node";
}

TEST(GridEffectsTest, ASecondEffectReusesTheGridNodeAndDeletingThePictureTakesItAway) {
    PictureField f;
    f.run({step("シェイク", "a", "時間:0.2\nグリッド数:[4,4]") + step("タイルシャッフル", "a", "時間:0.2\nグリッド数:[4,4]"),
           "#wait"});
    // Each step lasts 0.2 s, about 20 updates, so more than 30 shows that the second waited for
    // the first.
    EXPECT_GT(f.h.updatesUntil("#wait"), 30);
    pf::Sprite* a = f.image("a");
    auto* grid = dynamic_cast<pf::GridNode*>(a->getParent());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getParent(), f.field) << "no second grid node nested";
    ASSERT_NE(grid->getGrid(), nullptr);
    EXPECT_EQ(grid->getGrid()->kind(), pf::Grid::Kind::Tiled) << "the shuffle's grid replaced the shake's";
    const pf::RefPtr<pf::GridNode> kept(grid);  // to look at it once it has left the scene
    // The call gets the picture, not its wrapper, yet has to take the grid node out of the field
    // too, or an empty node named "a" would stay behind.
    Dungeon::removePicture(a);
    EXPECT_EQ(f.field->getChildByName("a"), nullptr);
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(a->getParent(), kept.get()) << "the picture went with it";
}

TEST(GridEffectsTest, StepsWithoutATargetOrAnActionGoOnAtOnce) {
    struct Case {
        const char* name;
        std::string line;
    };
    // The first three lines are written out because step() always gives a tag and the node 画像.
    const Case cases[] = {
        {"no dot image of that tag", "#グリッドエフェクト:ページ\nタグ:a\nノード:ドット画像\n時間:1\nグリッド数:[4,4]"},
        {"a node kind outside the three", "#グリッドエフェクト:ページ\nタグ:a\nノード:絵\n時間:1\nグリッド数:[4,4]"},
        {"no tag", "#グリッドエフェクト:ページ\nノード:画像\n時間:1\nグリッド数:[4,4]"},
        {"an unknown kind", step("ページめくり", "a", "時間:1\nグリッド数:[4,4]")},
        {"letters for the grid", step("ページ", "a", "時間:1\nグリッド数:[x,y]")},
        {"a negative grid", step("タイルフェード上げ", "a", "時間:1\nグリッド数:[-4,4]")},
        {"a split of 0", step("スプリット縦", "a", "時間:1\nスプリット数:0")},
        {"a grid beyond any int", step("シェイク", "a", "時間:1\nグリッド数:[1e30,4]")},
    };
    for (const Case& c : cases) {
        PictureField f;
        f.run({c.line, "#wait"});
        // A step that really ran would hold the script for its 1 s, about 100 updates.
        EXPECT_LE(f.h.updatesUntil("#wait"), 1) << c.name;
        // The parent may be the field or a grid node, depending on how far the step got; either
        // way no action may be left running on it.
        EXPECT_EQ(f.image("a")->getParent()->getNumberOfRunningActions(), 0u) << c.name;
    }
}

TEST(GridEffectsTest, AsynchronousStepsOnTwoPicturesStartTogetherAndTheScriptGoesOn) {
    PictureField f;
    f.run({step("タイルフェード下げ", "a", "時間:1\nグリッド数:[4,4]\n非同期:する") +
               step("スプリット横", "b", "時間:1\nグリッド数:[9,9]\nスプリット数:3\n非同期:する"),
           "#wait"});
    EXPECT_EQ(f.h.updatesUntil("#wait"), 0);
    pf::Node* a = f.image("a")->getParent();
    auto* b = dynamic_cast<pf::GridNode*>(f.image("b")->getParent());
    EXPECT_EQ(a->getNumberOfRunningActions(), 1u);
    ASSERT_NE(b, nullptr);
    f.h.advance(0.05);
    ASSERT_NE(b->getGrid(), nullptr);
    EXPECT_EQ(b->getGrid()->size(), (pf::GridSize{1, 3})) << "three rows; the grid size is not used";
}

TEST(GridEffectsTest, AWrappedSheetAnimationIsStillFoundByItsTag) {
    PictureField f;
    f.run({"#グリッドエフェクト:タイルフェードランダム\nタグ:s\nノード:アニメーション\n時間:0.1\nグリッド数:[2,2]", "#wait"});
    EXPECT_GT(f.h.updatesUntil("#wait"), 5);
    pf::Node* wrapper = f.field->getChildByName("anim_s");
    ASSERT_NE(dynamic_cast<pf::GridNode*>(wrapper), nullptr) << "the grid node carries the name";
    // The lookup takes the bare tag "s" though the node is named "anim_s", and has to hand back
    // the animation inside the grid node, not the grid node that now bears the name.
    pf::Sprite* found = f.field->getPictureTarget("アニメーション", "s");
    ASSERT_NE(dynamic_cast<SheetAnimation*>(found), nullptr);
    EXPECT_EQ(found->getParent(), wrapper);
}

TEST(GridEffectsTest, ALineWithoutStepsAndALastStepWithoutPictureContinueOnce) {
    PictureField f;
    f.run({step("ページ", "nobody", "時間:1\nグリッド数:[4,4]"), "#wait"});
    EXPECT_EQ(f.h.updatesUntil("#wait"), 0);
    // Counts the arrivals at #wait: a skipped last step that continued the script twice would give
    // 2, which the update count above would not show.
    int waits = 0;
    for (const std::string& line : f.h.lines()) waits += line == "#wait";
    EXPECT_EQ(waits, 1);
}

}  // namespace
