// The treasure and treasure-box effects on the virtual clock: sounds, the rising copy or content
// at drawing order 999 of the map, the event disabled or no longer startable, and when the
// script goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/graphics/Sprite.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "tests/support/ScriptHarness.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

// Event 1 on (3, 3) runs the lines; its pictures and the sounds are in the package.
struct TreasureField {
    ScriptHarness h;
    Dungeon* field = nullptr;

    // The files have to exist before the field is entered. The default treasure sound is a copy of
    // another sample, as only its path is compared.
    TreasureField() {
        h.fixture().writeImage("npc.png", 64, 128);
        h.fixture().writeImage("open.png", 32, 32);
        h.fixture().writeImage("gem.png", 16, 16);
        h.fixture().copySampleFile("SYSTEM/sound/decision.mp3", "SYSTEM/sound/treasure_get.mp3");
        for (const char* sound : {"chest.ogg", "item.ogg", "pick.ogg"}) h.fixture().writeEffect(sound);
    }
    // Enters the field with one event and starts it. The driver's records are cleared between the
    // two steps, so effects() reports nothing from entering the map. Returns null, with no event
    // started, when the field cannot be entered; callers check this before they use event() or
    // risers().
    Dungeon* run(const Lines& lines) {
        h.addRow(1, lines, 3, 3);
        field = h.enter();
        h.fixture().driver().clearRecords();
        if (field) h.start(1);
        return field;
    }
    CEvent* event() const { return field->getEvent(1); }
    // The map's children at the treasure's drawing order.
    std::vector<pf::Node*> risers() const {
        // The pointers own nothing. A test that looks at a node after the effect has removed it
        // from the map must hold it in a RefPtr.
        std::vector<pf::Node*> found;
        for (pf::Node* child : field->tiledMap->getChildren()) {
            if (child->getLocalZOrder() == 999) found.push_back(child);
        }
        return found;
    }
    // The tests put "#wait" after the command, so its appearance in the trace shows that the
    // script has moved past the effect.
    bool wentOn() const { return h.ran("#wait"); }
    int updatesUntilGoingOn() { return h.updatesUntil("#wait"); }
    Lines effects() {
        Lines played;
        for (const std::string& entry : h.fixture().driver().soundEvents()) {
            // "effect played " is 14 characters long, so substr(14) leaves just the path. Other
            // sound events are skipped.
            if (entry.rfind("effect played ", 0) == 0) played.push_back(entry.substr(14));
        }
        return played;
    }
};

}  // namespace

// Follows one treasure through its 90 updates, a hundredth of a second each. The copy is 24 pixels
// up after 30 updates and 32 pixels up after 50, still opaque. After the remaining 40 it is fully
// transparent and off the map, and the script goes on.
TEST(TreasureCommandsTest, ATreasureRisesFadesAndTheScriptGoesOnAfterNineTenthsOfASecond) {
    TreasureField f;
    ASSERT_NE(f.run({"#宝エフェクト:", "#wait"}), nullptr);
    const CEvent* treasure = f.event();
    EXPECT_EQ(f.effects(), Lines{"SYSTEM/sound/treasure_get.mp3"});
    // The event itself is hidden and its start and collision types are cleared at once, before any
    // update. What the player sees from here on is the copy.
    EXPECT_FALSE(treasure->isVisible());
    EXPECT_EQ(treasure->startType, 0);
    EXPECT_EQ(treasure->collisionType, 0);
    EXPECT_EQ(f.field->mapData[3][3], 0) << "its tile is free";
    const std::vector<pf::Node*> copies = f.risers();
    ASSERT_EQ(copies.size(), 1u);
    // Keeps the copy alive once the map lets go of it, so that its opacity and its missing parent
    // can still be read at the end.
    const pf::RefPtr<pf::Node> copy(copies.front());
    const pf::Vec2 from = treasure->getPosition();
    EXPECT_EQ(copy->getPosition(), from);
    EXPECT_EQ(copy->getScaleX(), treasure->getScaleX());

    f.h.fixture().step(30);
    EXPECT_EQ(copy->getPosition(), from + pf::Vec2(0, 24));
    f.h.fixture().step(20);
    EXPECT_EQ(copy->getPosition(), from + pf::Vec2(0, 32));
    EXPECT_EQ(copy->getOpacity(), 255);
    EXPECT_FALSE(f.wentOn());
    // 90 updates in all, less the 30 and 20 already stepped.
    EXPECT_EQ(f.updatesUntilGoingOn(), 40);
    EXPECT_EQ(copy->getOpacity(), 0);
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_FALSE(treasure->isVisible()) << "stays disabled";
}

TEST(TreasureCommandsTest, TreasureKeysChooseTheSoundThePictureAndTheWait) {
    struct Case {
        std::string line;
        Lines sounds;
        std::string picture;
        // Updates until "#wait" is reached; 0 means the script was already there when the command
        // returned, as with 非同期:する.
        int updates;
    };
    const Case cases[] = {
        {"#宝エフェクト:\n効果音:なし", {}, "npc.png", 90},
        {"#宝エフェクト:\n効果音:pick.ogg", {"sound/effect/pick.ogg"}, "npc.png", 90},
        {"#宝エフェクト:gem.png", {"SYSTEM/sound/treasure_get.mp3"}, "gem.png", 90},
        {"#宝エフェクト:\n非同期:する", {"SYSTEM/sound/treasure_get.mp3"}, "npc.png", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new field for each row, since the command leaves its event disabled.
        TreasureField f;
        ASSERT_NE(f.run({c.line, "#wait"}), nullptr);
        EXPECT_EQ(f.effects(), c.sounds);
        EXPECT_EQ(f.event()->fileName, c.picture);
        ASSERT_EQ(f.risers().size(), 1u);
        const pf::RefPtr<pf::Node> copy(f.risers().front());
        // The copy shares the event's texture. In the gem.png row the event has taken the new
        // picture too, so this also proves that the copy shows the new one.
        EXPECT_EQ(dynamic_cast<pf::Sprite*>(copy.get())->getTexture(), f.event()->getTexture()) << "what it shows";
        EXPECT_EQ(f.updatesUntilGoingOn(), c.updates);
        // Needed for the row that does not wait: the script went on at once, but its copy still
        // takes the full 90 updates to rise and disappear.
        f.h.fixture().step(90);
        EXPECT_EQ(copy->getParent(), nullptr) << "gone once it has risen";
    }
}

// Two stages are timed here: a pause of 0.5 seconds with the chest open and the content hidden,
// then the 90 updates of the rise. Unlike a plain treasure, the chest stays visible afterwards
// with its open picture.
TEST(TreasureCommandsTest, AChestOpensAtOnceAndItsContentRisesAfterThePause) {
    TreasureField f;
    ASSERT_NE(f.run({"#宝箱エフェクト:\nオープン画像:open.png\nオープン効果音:chest.ogg\n間:0.5\n中身画像:gem.png\n"
                     "中身効果音:item.ogg",
                     "#wait"}),
              nullptr);
    CEvent* chest = f.event();
    EXPECT_EQ(chest->fileName, "open.png");
    EXPECT_EQ(chest->startType, 0);
    EXPECT_TRUE(chest->isVisible());
    EXPECT_EQ(f.effects(), Lines{"sound/effect/chest.ogg"});
    // The content is already on the map during the pause, only invisible, so its presence alone
    // does not mean that the rise has begun.
    ASSERT_EQ(f.risers().size(), 1u);
    const pf::RefPtr<pf::Node> content(f.risers().front());
    ASSERT_NE(dynamic_cast<CEvent*>(content.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CEvent*>(content.get())->fileName, "gem.png");
    EXPECT_EQ(content->getPosition(), chest->getPosition());
    EXPECT_FALSE(content->isVisible());

    // 0.5 seconds are 50 updates: after 49 the content is still hidden, and one more shows it and
    // plays its sound.
    f.h.fixture().step(49);
    EXPECT_FALSE(content->isVisible());
    f.h.fixture().step(1);
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(f.effects(), (Lines{"sound/effect/chest.ogg", "sound/effect/item.ogg"}));
    // 50 updates of pause and 90 of rising make 140, which is the 1.4 seconds in the message.
    EXPECT_EQ(f.updatesUntilGoingOn(), 90) << "1.4 s after the command";
    EXPECT_EQ(content->getParent(), nullptr);
    EXPECT_TRUE(chest->isVisible());
    EXPECT_EQ(chest->fileName, "open.png");
}

TEST(TreasureCommandsTest, AnOpenedChestIsNoLongerStartedByATap) {
    TreasureField f;
    ASSERT_NE(f.run({"#宝箱エフェクト:\nオープン画像:open.png"}), nullptr);
    // No "#wait" follows the chest here, so the script has already ended. A running event would
    // make the tap prove nothing.
    ASSERT_FALSE(f.field->isEventRunning);
    // Empties the trace of the first run, so that a line found in it later could only come from
    // the tap.
    f.h.clearTrace();
    const pf::Vec2 chestTile(3, 3);
    // The tile's position is relative to the map, so the map's own position is added to get the
    // point to tap.
    f.h.tap(f.field->tiledMap->getPosition() + f.field->getMapPositionFromTilePos(chestTile));
    f.h.fixture().step(200);
    EXPECT_TRUE(f.h.lines().empty());
    EXPECT_FALSE(f.field->isEventRunning);
}

// The chest opens and stops being startable in both rows, but with nothing to rise the script does
// not wait, not even for the 0.5 seconds given in the second row.
TEST(TreasureCommandsTest, AChestWithoutContentOrWithOneThatCannotBeLoadedGoesOnAtOnce) {
    struct Case {
        std::string line;
        std::string picture;
        Lines sounds;
        std::string logged;
    };
    const Case cases[] = {
        {"#宝箱エフェクト:\nオープン効果音:chest.ogg", "npc.png", {"sound/effect/chest.ogg"}, ""},
        {"#宝箱エフェクト:\nオープン画像:open.png\n間:0.5\n中身画像:missing.png", "open.png", {},
         "#宝箱エフェクト: the content picture \"missing.png\" cannot be loaded; none rises"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TreasureField f;
        ASSERT_NE(f.run({c.line, "#wait"}), nullptr);
        // Checked without stepping a single update, which is what going on at once means here.
        EXPECT_TRUE(f.wentOn());
        EXPECT_EQ(f.event()->fileName, c.picture);
        EXPECT_EQ(f.event()->startType, 0);
        EXPECT_EQ(f.effects(), c.sounds);
        EXPECT_TRUE(f.risers().empty());
        // An empty text means that the log is not looked at for this row, not that it has to be
        // empty.
        if (!c.logged.empty()) {
            EXPECT_TRUE(pf::Log::contains(c.logged));
        }
    }
}

TEST(TreasureCommandsTest, TreasureLinesWithoutARunningEventOnlyGoOn) {
    TreasureField f;
    ASSERT_NE(f.run({"#wait"}), nullptr);
    // With the current event taken away, the handlers have nothing to disable or to copy.
    f.field->setCurrentEvent(nullptr);
    for (const char* line : {"#宝エフェクト:", "#宝箱エフェクト:\n中身画像:gem.png"}) {
        SCOPED_TRACE(line);
        // Set again on each pass, because the line before has ended the script and cleared it.
        f.field->isEventRunning = true;
        EXPECT_TRUE(f.field->runEvent(line));
        EXPECT_FALSE(f.field->isEventRunning) << "the continue step finds no event and ends the script";
        EXPECT_TRUE(f.risers().empty());
        // The map's event 1 is still there but is no longer the current one, so it must stay
        // untouched.
        EXPECT_TRUE(f.event()->isVisible());
    }
    EXPECT_TRUE(pf::Log::contains("#宝エフェクト: no running event"));
    EXPECT_TRUE(pf::Log::contains("#宝箱エフェクト: no running event"));
}
