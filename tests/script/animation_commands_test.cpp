// The animation commands on the virtual clock: sheets placed on tiles of the map or of the field
// scene, the wait of one pass (its interval, its play order), loops and asynchronous lines that
// go on at once, changes in place, removal from the scene and the map, layers that name nothing,
// and the dot-image effect and its stop on animations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "present/EffectSteps.h"
#include "tests/support/ScriptHarness.h"
#include "toolkit/SheetAnimation.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

const std::string kSpark = "spark_anim_16_16_8_0.1.png";  // 8 frames of 0.1 s, once
const std::string kLoop = "glow_anim_16_16_4_0.1_1.png";  // 4 frames of 0.1 s, endless

// A 10 x 10 map (320 pixels high) of the layers the test names; event 1 runs the lines.
struct AnimationField {
    ScriptHarness h;
    Dungeon* field = nullptr;

    // The default layers suit most cases; a test passes its own list to leave out "fg", the layer
    // an animation goes to when its line names none. The sheets are cut into 16-pixel pieces: 128
    // pixels give 8 frames, 64 give 4.
    explicit AnimationField(const std::vector<std::string>& layers = {"bg", "obj", "fg"}) {
        std::vector<testenv::MapLayer> mapLayers;
        for (const std::string& name : layers) mapLayers.push_back(testenv::filledLayer(name, 10, 10, 1));
        h.fixture().writeMap("field.tmx", 10, 10, mapLayers);
        h.fixture().writeImage(kSpark, 128, 16);
        h.fixture().writeImage(kLoop, 64, 16);
        h.fixture().writeImage("plain_anim_16.png", 16, 16);  // too few pieces: a still picture
        h.fixture().writeImage("a.png", 16, 16);
    }
    // Plays the lines as event 1 and keeps the field for the other helpers, which use it
    // unchecked; assert on the result first.
    Dungeon* run(const Lines& lines) { return field = h.play(1, lines); }
    void step(int updates = 1) { h.fixture().step(updates); }
    int updatesUntil(const std::string& line) { return h.updatesUntil(line); }
    // Looks at direct children of the given parent, in child order. The name is the script's tag
    // with "anim_" before it, so "タグ:s" is "anim_s", and an empty name finds animations without a
    // tag. The cast passes over pictures that carry the same name.
    std::vector<SheetAnimation*> animations(const pf::Node& parent, const std::string& name = "anim_s") const {
        std::vector<SheetAnimation*> found;
        for (pf::Node* child : parent.getChildren()) {
            auto* animation = dynamic_cast<SheetAnimation*>(child);
            if (animation && child->getName() == name) found.push_back(animation);
        }
        return found;
    }
    // Gives one animation even when several share the tag; use animations() where their number or
    // their parent matters.
    SheetAnimation* animation() const { return field->getSheetAnimation("anim_s"); }
    int layerOrder(const std::string& name) const { return field->tiledMap->getLayer(name)->getLocalZOrder(); }
};

// The centre of a tile in map coordinates. Tiles are 32 pixels wide and rows count from the top
// while y grows upwards, so (2, 3) gives x = 64 + 16 = 80 and y = 320 - 128 + 16 = 208. Fractions
// are allowed: x 2.5 gives 96.
pf::Vec2 centre(float x, float y) { return {32 * x + 16, 320 - 32 * (y + 1) + 16}; }

}  // namespace

// An update lasts 0.01 s, so 8 frames of 0.1 s hold the script for 80 updates, and for 40 at an
// interval of 0.05. With a play order, its entries count instead: five give 50 updates, and
// "0,99,1" gives 30, so an index beyond the sheet still takes its turn. Looping and asynchronous
// lines give 0.
TEST(AnimationCommandsTest, AnAnimationIsPlacedOnItsLayerAndTheScriptWaitsForOnePassUnlessItLoops) {
    enum class On { Nothing, Map, Scene };
    const struct {
        std::vector<std::string> layers;
        std::string line;
        int updates;  // until the script goes on
        On on;
        // Read for cases on the map, where the animation shares the z-order of this layer;
        // sceneOrder is its counterpart for cases in the scene.
        std::string tileLayer;
        int sceneOrder;
        // In map coordinates for both parents. When "xy" is given it wins over "x" and "y", and an
        // "x" in place of a number leaves that coordinate at 0 on a new animation.
        pf::Vec2 mapPoint;
    } cases[] = {
        {{"bg", "obj", "fg"}, "#アニメーション:" + kSpark + "\nタグ:s\nx:2\ny:3", 80, On::Map, "fg", 0, {80, 208}},
        {{"bg", "obj", "fg"}, "#アニメーション:" + kSpark + "\nタグ:s\nx:2\ny:3\n間隔:0.05", 40, On::Map, "fg", 0, {80, 208}},
        {{"bg", "obj", "fg"}, "#アニメーション:" + kSpark + "\nタグ:s\nx:2\ny:3\nインデックスパターン:0,1,2,3,4", 50, On::Map, "fg", 0, {80, 208}},
        {{"bg", "obj", "fg"}, "#アニメーション:" + kSpark + "\nタグ:s\nx:2\ny:3\nインデックスパターン:0,99,1", 30, On::Map, "fg", 0, {80, 208}},
        {{"bg", "obj", "fg"}, "#アニメーション:" + kSpark + "\nタグ:s\nx:2\ny:3\nリピート:する", 0, On::Map, "fg", 0, {80, 208}},
        {{"bg", "obj", "fg"}, "#アニメーション:" + kSpark + "\nタグ:s\nx:2\ny:3\n非同期:する", 0, On::Map, "fg", 0, {80, 208}},
        {{"bg", "obj", "fg"}, "#アニメーション:" + kLoop + "\nタグ:s\nx:2\ny:3", 0, On::Map, "fg", 0, {80, 208}},
        {{"bg", "obj", "fg"}, "#アニメーション:" + kLoop + "\nタグ:s\nx:2\ny:3\nリピート:しない", 40, On::Map, "fg", 0, {80, 208}},
        {{"bg", "obj", "fg"}, "#アニメーション:" + kSpark + "\nタグ:s\nx:2\ny:3\nレイヤー:最前", 80, On::Scene, "", 1000, {80, 208}},
        {{"bg", "obj", "fg"}, "#アニメーション:" + kSpark + "\nタグ:s\nx:2\ny:3\nレイヤー:obj", 80, On::Map, "obj", 0, {80, 208}},
        {{"bg", "obj", "fg"}, "#アニメーション:" + kSpark + "\nタグ:s\nxy:[3,4]\nx:1\ny:1", 80, On::Map, "fg", 0, centre(3, 4)},
        {{"bg", "obj", "fg"}, "#アニメーション:" + kSpark + "\nタグ:s\nxy:[2.5,x]", 80, On::Map, "fg", 0, centre(2.5f, 0)},
        {{"bg", "obj", "fg"}, "#アニメーション:" + kSpark + "\nタグ:s\nx:2", 80, On::Map, "fg", 0, {80, 0}},  // y kept: 0
        {{"bg", "obj", "fg"}, "#アニメーション:plain_anim_16.png\nタグ:s\nx:2\ny:3", 1, On::Map, "fg", 0, {80, 208}},
        {{"bg", "obj", "fg"}, "#アニメーション:" + kSpark + "\nタグ:s\nx:2\ny:3\nレイヤー:sky", 0, On::Nothing, "", 0, {}},
        {{"bg"}, "#アニメーション:" + kSpark + "\nタグ:s\nx:2\ny:3", 0, On::Nothing, "", 0, {}},  // no "fg"
        {{"bg", "obj", "fg"}, "#アニメーション:missing_anim_16_16_2.png\nタグ:s\nx:2\ny:3", 0, On::Nothing, "", 0, {}},
        {{"bg", "obj", "fg"}, "#アニメーション:\nタグ:s\nx:2\ny:3", 0, On::Nothing, "", 0, {}},  // nothing to change
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        AnimationField f(c.layers);
        ASSERT_NE(f.run({c.line, "#wait"}), nullptr);
        // Measured before the animation is looked at, so the checks below also show that it stays
        // in place after its pass is over.
        EXPECT_EQ(f.updatesUntil("#wait"), c.updates);
        SheetAnimation* animation = f.animation();
        if (c.on == On::Nothing) {
            EXPECT_EQ(animation, nullptr);
            // The lookup by tag gave nothing; the children of the map are searched as well, so
            // that no stray animation was left there.
            EXPECT_TRUE(f.animations(*f.field->tiledMap).empty());
            continue;
        }
        ASSERT_NE(animation, nullptr);
        if (c.on == On::Map) {
            EXPECT_EQ(animation->getParent(), f.field->tiledMap);
            EXPECT_EQ(animation->getLocalZOrder(), f.layerOrder(c.tileLayer));
            EXPECT_EQ(animation->getPosition(), c.mapPoint);
        } else {
            EXPECT_EQ(animation->getParent(), f.field);
            EXPECT_EQ(animation->getLocalZOrder(), c.sceneOrder);
            // A child of the scene does not move with the map's own offset, so the map's position
            // is added to reach the same tile on the screen.
            EXPECT_EQ(animation->getPosition(), c.mapPoint + f.field->tiledMap->getPosition());
        }
    }
}

TEST(AnimationCommandsTest, AnUnknownLayerLogsOnceAndTheScriptGoesOnAtOnce) {
    AnimationField f;
    ASSERT_NE(f.run({"#wait"}), nullptr);
    pf::Log::clear();
    // Run directly on a field that already stands, with the log emptied just before, so the single
    // entry must come from this line.
    f.field->runEvent("#アニメーション:" + kSpark + "\nタグ:s\nx:2\ny:3\nレイヤー:sky");
    ASSERT_EQ(pf::Log::lines().size(), 1u);
    EXPECT_NE(pf::Log::lines()[0].find("sky"), std::string::npos);
}

TEST(AnimationCommandsTest, TheFramesFollowThePlayOrderAndSizeAndTimingComeFromTheKeys) {
    AnimationField f;
    ASSERT_NE(f.run({"#アニメーション:" + kSpark + "\nタグ:s\nx:1\ny:1\nインデックスパターン:5,2,7\n間隔:0.2\nサイズ:2.5", "#wait"}),
              nullptr);
    SheetAnimation* animation = f.animation();
    ASSERT_NE(animation, nullptr);
    EXPECT_FLOAT_EQ(animation->getScaleX(), 2.5f);
    EXPECT_FLOAT_EQ(animation->getScaleY(), 2.5f);
    f.step(1);  // the first frame shows at the next action update
    EXPECT_EQ(animation->getCurrentAnimationIndex(), 5);
    // Each frame lasts 20 updates. Update 26 falls in the second frame, index 2, and update 46 in
    // the third, index 7. The pass is 60 updates long, which leaves 14 until the script goes on.
    f.step(25);
    EXPECT_EQ(animation->getCurrentAnimationIndex(), 2);
    f.step(20);
    EXPECT_EQ(animation->getCurrentAnimationIndex(), 7);
    EXPECT_EQ(f.updatesUntil("#wait"), 14);
}

TEST(AnimationCommandsTest, AnEmptyFileChangesTheTaggedAnimationInPlaceAndPlaysItAgain) {
    AnimationField f;
    // The first line loops, so the script reaches the first "#wait" at once. The second names no
    // file and changes the animation with the same tag: new x, size and interval, and no more
    // repeating.
    ASSERT_NE(f.run({"#アニメーション:" + kSpark + "\nタグ:s\nx:1\ny:1\nリピート:する\nレイヤー:最前", "#wait",
                     "#アニメーション:\nタグ:s\nx:5\nサイズ:3\n間隔:0.05\nリピート:しない", "#wait"}),
              nullptr);
    SheetAnimation* animation = f.animation();
    ASSERT_NE(animation, nullptr);
    const pf::Vec2 offset = f.field->tiledMap->getPosition();
    f.step(35);
    // 35 updates at 0.1 s a frame are three and a half frames, so the fourth, index 3, is showing
    // when the change arrives.
    EXPECT_EQ(animation->getCurrentAnimationIndex(), 3);
    // Without this the first "#wait" would still be in the trace, and updatesUntil() below could
    // find it instead of the second.
    f.h.clearTrace();
    // Releases the script from its first "#wait", so the line that changes the animation runs now.
    f.field->feedBackEvent();
    EXPECT_EQ(f.animations(*f.field).size(), 1u) << "not added a second time";
    EXPECT_EQ(animation->getParent(), f.field);
    f.step(1);
    EXPECT_EQ(animation->getCurrentAnimationIndex(), 0) << "played from the start";
    // The expected point takes its x from the new tile 5 and its y from the old tile 1; the map's
    // offset is added because the animation is in the scene.
    EXPECT_EQ(animation->getPosition(), pf::Vec2(centre(5, 0).x + offset.x, centre(1, 1).y + offset.y)) << "y kept";
    EXPECT_FLOAT_EQ(animation->getScaleX(), 3);
    EXPECT_FALSE(animation->isLoop);
    // Eight frames of 0.05 s make 40 updates, and one has been stepped already. The script waits
    // now because the change also turned the repeating off.
    EXPECT_EQ(f.updatesUntil("#wait"), 39);
}

TEST(AnimationCommandsTest, ANewFileWithATagInUseAddsASecondAnimationBesideTheFirst) {
    AnimationField f;
    ASSERT_NE(f.run({"#アニメーション:" + kLoop + "\nタグ:s\nx:1\ny:1", "#アニメーション:" + kLoop + "\nタグ:s\nx:2\ny:2", "#wait"}),
              nullptr);
    // The lookup by tag would give one of the two, so the children of the map are listed; the
    // older one comes first.
    const std::vector<SheetAnimation*> both = f.animations(*f.field->tiledMap);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0]->getPosition(), centre(1, 1));
    EXPECT_EQ(both[1]->getPosition(), centre(2, 2));
}

TEST(AnimationCommandsTest, DeletingRemovesTheAnimationFromTheSceneAndFromTheMapButNoOtherPicture) {
    AnimationField f;
    // An animation in the scene, another on the map, an image and a dot image all share the name
    // "anim_s", so a removal that went by name alone would take the pictures too.
    ASSERT_NE(f.run({"#アニメーション:" + kLoop + "\nタグ:s\nx:1\ny:1\nレイヤー:最前", "#アニメーション:" + kLoop + "\nタグ:s\nx:1\ny:1",
                     "#画像追加:a.png\nタグ:anim_s", "#ドット画像追加:a.png\nタグ:anim_s\nx:1\ny:1",
                     "#アニメーション:削除\nタグ:s\n時間:1", "#アニメーション:削除\nタグ:s", "#wait"}),
              nullptr);
    // Deleting does not hold the script, even with the "時間:1" that the first of the two lines
    // carries.
    EXPECT_EQ(f.updatesUntil("#wait"), 0);
    EXPECT_TRUE(f.animations(*f.field).empty());
    EXPECT_TRUE(f.animations(*f.field->tiledMap).empty());
    ASSERT_NE(f.field->getImage("anim_s"), nullptr) << "an image of that name is no animation";
    ASSERT_NE(f.field->getDotImage("anim_s"), nullptr);
    EXPECT_EQ(f.field->getImage("anim_s")->getParent(), f.field);
    EXPECT_EQ(f.field->getDotImage("anim_s")->getParent(), f.field->tiledMap);
}

// ---- effects on animations ----

TEST(AnimationCommandsTest, AnimationEffectStepsRunOnTheTaggedAnimationInItsParentsSpace) {
    const struct {
        std::string layer;
        std::string step;  // after "#アニメーションエフェクト:"
        int updates;
        bool onScene;
        // In map coordinates again: centre(4, 4) where the step moved the animation, centre(1, 1)
        // where it must have stayed.
        pf::Vec2 mapPoint;
        uint8_t opacity;
    } cases[] = {
        {"fg", "\nタグ:s\nx:4\ny:4\n透明:0\n時間:0.2", 20, false, centre(4, 4), 0},
        {"最前", "\nタグ:s\nx:4\ny:4\n透明:0\n時間:0.2", 20, true, centre(4, 4), 0},
        {"fg", "削除\nタグ:s\nドット画像エフェクト:削除\n透明:10", 0, false, centre(1, 1), 255},  // no dot image: left alone
        {"fg", "\nタグ:t\n透明:0\n時間:1", 0, false, centre(1, 1), 255},  // names the dot image "t", no animation
        {"fg", "\n透明:0\n時間:1", 0, false, centre(1, 1), 255},  // no tag names the untagged animation
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer + c.step);
        AnimationField f;
        // Each case has three nodes on the field: the animation "s", one without a tag and the dot
        // image "t". The step may change the first alone; the other two show whether it reached
        // too far.
        ASSERT_NE(f.run({"#アニメーション:" + kLoop + "\nタグ:s\nx:1\ny:1\nレイヤー:" + c.layer, "#アニメーション:" + kLoop + "\nx:1\ny:1",
                         "#ドット画像追加:a.png\nタグ:t\nx:1\ny:1", "#アニメーションエフェクト:" + c.step, "#wait"}),
                  nullptr);
        EXPECT_EQ(f.updatesUntil("#wait"), c.updates);
        SheetAnimation* animation = f.animation();
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->getParent(), c.onScene ? static_cast<pf::Node*>(f.field) : f.field->tiledMap);
        // The target tile is turned into the space of the parent: as it is on the map, with the
        // map's position added in the scene.
        EXPECT_EQ(animation->getPosition(), c.mapPoint + (c.onScene ? f.field->tiledMap->getPosition() : pf::Vec2()));
        EXPECT_EQ(animation->getOpacity(), c.opacity);
        EXPECT_EQ(f.field->getDotImage("t")->getOpacity(), 255);
        // An empty name picks the untagged animation, which went to the default layer and so is a
        // child of the map in each case.
        for (SheetAnimation* untagged : f.animations(*f.field->tiledMap, "")) EXPECT_EQ(untagged->getOpacity(), 255);
    }
}

TEST(AnimationCommandsTest, TheAnimationStopLooksUpTheAnimationsOfItsTagsAndRestoresThemWhenTheirCyclesEnd) {
    AnimationField f;
    // The animation and the dot image carry the same tag and fade in the same endless way, so a
    // stop that mixed up the two kinds would show on the dot image. The stop names its tag twice,
    // which must not stretch the wait.
    ASSERT_NE(f.run({"#アニメーション:" + kLoop + "\nタグ:s\nx:1\ny:1", "#ドット画像追加:a.png\nタグ:s\nx:1\ny:1",
                     "#アニメーションエフェクト:\nタグ:s\n透明:0\n時間:0.3\nリピート:する\n非同期:する",
                     "#ドット画像エフェクト:\nタグ:s\n透明:0\n時間:0.3\nリピート:する\n非同期:する", "#wait",
                     "#アニメーションエフェクトリピート停止:\nタグ:s,s", "#wait"}),
              nullptr);
    // Stops the fade 10 updates into a cycle of 30. The cycle is played to its end, so the script
    // waits for the remaining 20 and the opacity arrives at 0.
    f.step(10);
    f.h.clearTrace();
    f.field->feedBackEvent();
    SheetAnimation* animation = f.animation();
    pf::Sprite* dot = f.field->getDotImage("s");
    EXPECT_NE(animation->getActionByTag(effect::kStoppingTag), nullptr);
    EXPECT_EQ(dot->getActionByTag(effect::kStoppingTag), nullptr) << "the dot image of the same tag goes on";
    EXPECT_EQ(f.updatesUntil("#wait"), 20);
    EXPECT_EQ(animation->getOpacity(), 0);
    // The user object must be empty once the stop is over, so nothing of the effect stays attached
    // to the animation.
    EXPECT_EQ(animation->getUserObject(), nullptr);
    EXPECT_NE(animation->getCurrentAnimationIndex(), -1) << "the frames play on";
}
