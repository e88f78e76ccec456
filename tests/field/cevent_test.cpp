/*
 * Exercises CEvent, a map sprite, from outside: the tests set its fields or call its methods, then
 * compare the sheet rectangle, tile numbers, shadow, balloon or records that result. The fixture
 * gives each test a fresh director, a running scene and a registered shadow image, and its helpers
 * write plain images on demand and put events on them. Time moves only when a test steps frames or
 * passes a time step to a method itself, so counts of updates are exact. Many case tables reuse
 * one event from row to row, so in them the order of the rows is part of the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "data/GC.h"
#include "field/CEvent.h"
#include "platform/actions/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/graphics/SpriteFrame.h"
#include "platform/services/Random.h"
#include "tests/platform/ImageFixtures.h"

using fixtures::Image;
using pf::Rect;
using pf::Vec2;

namespace {

constexpr float kUpdate = 0.01f;  // the field update's interval

class CEventTest : public fixtures::EngineFilesTest {
protected:
    // The base class goes first because the helpers write image files through it, and the director
    // is reset before the new scene is run, so nothing of an earlier test keeps running.
    void SetUp() override {
        EngineFilesTest::SetUp();
        director().reset();
        scene = pf::Scene::create();
        director().runWithScene(scene);
        // Set before an event exists, since create takes its stepInterval from this static; the
        // creation test expects to read 0.25 back.
        GC::DEFAULT_STEP_INTERVAL = 0.25f;
        // 24 x 8 pixels of four bytes make 768 bytes, all 255, so the image is opaque white. It is
        // registered under a name in the frame cache, so a test can call createShadow without
        // writing a shadow file.
        pf::Texture* shadowTexture = pf::Texture::createWithPixels(24, 8, std::vector<uint8_t>(24 * 8 * 4, 255));
        pf::SpriteFrameCache::instance().addSpriteFrame(pf::SpriteFrame::create(shadowTexture, Rect(0, 0, 24, 8)),
                                                        "event_shadow.png");
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the scene and its sprites are let go before the
        // base class takes down its files.
        director().reset();
        EngineFilesTest::TearDown();
    }

    static pf::Director& director() { return pf::Director::instance(); }

    // A plain image of that size, named "<width>x<height>.png".
    std::string imageOf(int width, int height) {
        const std::string name = std::to_string(width) + "x" + std::to_string(height) + ".png";
        // The file is written only if the name is not there yet, so several events of one size
        // share an image. One flat colour is enough, as the tests look at geometry and not at
        // pixels.
        if (!pf::FileUtils::instance().isFileExist(name)) writePackagedPng(name, Image::filled(width, height, {9, 9, 9, 255}));
        return name;
    }

    // An event on an image of that size, added to the running scene.
    CEvent* eventOf(int width, int height, int eventNo = 7) {
        // On a failed create nothing is added to the scene and the null goes back to the caller,
        // which can then stop with ASSERT_NE.
        CEvent* event = CEvent::create(imageOf(width, height), eventNo);
        if (event) scene->addChild(event);
        return event;
    }

    // An event on a 64 x 128 walking sheet with its shadow on the same layer.
    CEvent* eventWithShadow() {
        // 64 x 128 gives frames of 32 x 32, the numbers behind the shadow scales below.
        // createShadow also sets event->shadow but leaves adding the sprite to the caller; here
        // both become children of the scene, so their positions can be compared directly.
        CEvent* event = eventOf(64, 128);
        pf::Sprite* shadow = event->createShadow();
        scene->addChild(shadow);
        return event;
    }

    // With the default step, 60 frames are one second of virtual time, so frames(30) is half a
    // second. No real time has to pass.
    static void frames(int count, double dt = 1.0 / 60) {
        for (int i = 0; i < count; ++i) director().stepFrame(dt);
    }

    pf::Scene* scene = nullptr;
};

// The part of the sheet now on show. Its x divided by the frame width is the walk column, its y
// divided by the frame height is the row, which equals the facing.
Rect shown(const CEvent& event) { return event.getTextureRect(); }

// ---- creation ----

TEST_F(CEventTest, CreateGivesEveryMemberItsStartValue) {
    CEvent* event = eventOf(64, 128, 12);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->eventNo, 12);
    EXPECT_EQ(event->fileName, "64x128.png");
    EXPECT_EQ(event->getScaleX(), 2);
    EXPECT_EQ(event->getScaleY(), 2);
    EXPECT_EQ(event->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_TRUE(event->getTexture()->isNearestNeighbour());
    EXPECT_EQ(event->collisionType, 0);
    EXPECT_EQ(event->startType, 0);
    EXPECT_EQ(event->tilePos.x, 0);
    EXPECT_EQ(event->tilePos.y, 0);
    // The place (-1, -1) goes with hasVPos being false: no exact position has been given yet, so
    // setPos has no offset to keep.
    EXPECT_EQ(event->vPos, Vec2(-1, -1));
    EXPECT_FALSE(event->hasVPos);
    EXPECT_EQ(event->direction, 0);
    EXPECT_TRUE(event->option.empty() && event->loadTag.empty());
    EXPECT_TRUE(event->enableCondition.empty() && event->disableCondition.empty());
    EXPECT_EQ(event->returnLine, 0);
    EXPECT_EQ(event->sheetRect, Rect(0, 0, 64, 128));
    EXPECT_FALSE(event->isStepInEvent);
    EXPECT_EQ(event->stepTimer, 0);
    EXPECT_EQ(event->stepInterval, 0.25f) << "the setting's default step interval";
    // Steps are on because 64 x 128 is not square; a square image would start with them off.
    EXPECT_TRUE(event->isStepEnabled);
    EXPECT_FALSE(event->isDirectionFixed);
    EXPECT_TRUE(event->initLines.empty() && event->asyncLines.empty());
    EXPECT_EQ(event->balloon, nullptr);
    EXPECT_EQ(event->shadow, nullptr);
    EXPECT_FALSE(event->isShadowPositionIgnored || event->isShadowVisibleIgnored || event->isShadowScaleIgnored ||
                 event->isShadowOpacityIgnored || event->isFloating || event->isTickScheduled);

    const CEvent::STRUCT_ENEMY_DATA& enemy = event->enemyData;
    EXPECT_EQ(enemy.no, -1);
    EXPECT_EQ(enemy.hp + enemy.current_hp + enemy.atk + enemy.def + enemy.roulette_speed, 0);
    EXPECT_TRUE(enemy.status.empty() && enemy.battle_pattern.empty());
    EXPECT_EQ(enemy.money + enemy.battle_pattern_index + enemy.finish_no + enemy.collision_type + enemy.start_type, 0);
    EXPECT_TRUE(enemy.visible);

    const CEvent::STRUCT_MOVE_DATA& move = event->moveData;
    EXPECT_EQ(move.moveDistance, 8);
    EXPECT_TRUE(move.isTurnToMove && move.isStepOnlyWhenMoving);
    EXPECT_FALSE(move.isPaused);
    EXPECT_TRUE(move.route.empty() && move.tileCallbacks.empty() && move.checkPoints.empty());

    const CEvent::STRUCT_TERRAIN_DATA& terrain = event->terrainData;
    EXPECT_EQ(terrain.sound, "");
    EXPECT_EQ(terrain.stepCount, 1);
    EXPECT_EQ(terrain.stepInterval, 1);
    EXPECT_EQ(terrain.speed, 7);
    EXPECT_FALSE(terrain.isForced);
    EXPECT_TRUE(terrain.isFollowTerrain);

    const CEvent::STRUCT_ACTION_DATA& action = event->actionData;
    EXPECT_EQ(action.type, 0);
    EXPECT_TRUE(action.directions.empty());
    EXPECT_EQ(action.index, 0);
    EXPECT_EQ(action.elapsed + action.interval, 0);
    EXPECT_TRUE(action.isLoop);
    EXPECT_EQ(event->needEventNo, -1);
    EXPECT_EQ(event->needCEvent, nullptr);
}

TEST_F(CEventTest, AnImageThatCannotBeLoadedGivesNoSpriteAndOneLogLine) {
    // Emptied first so that the count of one covers only what create writes.
    pf::Log::clear();
    EXPECT_EQ(CEvent::create("nobody.png", 3), nullptr);
    ASSERT_EQ(pf::Log::lines().size(), 1u);
    EXPECT_NE(pf::Log::lines()[0].find("nobody.png"), std::string::npos);
}

TEST_F(CEventTest, SortEventNoOrdersByAscendingNumber) {
    std::vector<CEvent*> events = {eventOf(64, 64, 5), eventOf(64, 64, -1), eventOf(64, 64, 0), eventOf(64, 64, 2)};
    // sortEventNo is handed over as the comparison itself, so it has to be callable without an
    // event and tell whether the first goes before the second. A number of -1 gets no special
    // place and sorts before 0.
    std::sort(events.begin(), events.end(), CEvent::sortEventNo);
    std::vector<int> numbers;
    for (const CEvent* e : events) numbers.push_back(e->eventNo);
    EXPECT_EQ(numbers, (std::vector<int>{-1, 0, 2, 5}));
}

// ---- sheet geometry, facings and walk steps ----

TEST_F(CEventTest, SheetGeometryFollowsTheImageSize) {
    // A square image is one picture: the frame is the whole image and only facing 0 exists.
    // Otherwise a frame is a square of half the width, and facing n exists if n + 1 frames fit
    // into the height. So 64 x 96 has three rows of 32, 65 x 130 just holds four of 32.5, and 100
    // x 20 holds none of 50.
    const struct {
        int width, height;
        float frame;
        bool stepEnabled;
        std::vector<int> facings;  // the facings that exist
        float stepX;               // the column a walk step shows; 0 when steps change nothing
    } cases[] = {
        {64, 128, 32, true, {0, 1, 2, 3}, 32},
        {64, 64, 64, false, {0}, 0},
        {64, 96, 32, true, {0, 1, 2}, 32},
        {32, 128, 16, true, {0, 1, 2, 3}, 16},  // narrow: frames of half the width, rows to spare
        {65, 130, 32.5f, true, {0, 1, 2, 3}, 32.5f},
        {63, 40, 31.5f, true, {0}, 31.5f},
        {100, 20, 50, true, {}, 50},  // wider than high: not even row 0 fits
        {1, 1, 1, false, {0}, 0},
    };
    for (const auto& c : cases) {
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height);
        CEvent* event = eventOf(c.width, c.height);
        ASSERT_NE(event, nullptr) << label;
        EXPECT_EQ(event->sheetRect, Rect(0, 0, float(c.width), float(c.height))) << label;
        const float frameHeight = c.stepEnabled ? c.frame : float(c.height);
        EXPECT_EQ(event->frameRect.size, pf::Size(c.frame, frameHeight)) << label;
        EXPECT_EQ(event->isStepEnabled, c.stepEnabled) << label;
        EXPECT_EQ(shown(*event), Rect(0, 0, c.frame, frameHeight)) << label;
        EXPECT_EQ(event->getContentSize(), pf::Size(c.frame, frameHeight)) << label;

        for (int facing = 0; facing < 4; ++facing) {
            // Both are needed: setDirection brings back row 0 where it exists, while the
            // assignment fixes the number even on an image such as 100 x 20, where the call is
            // refused.
            event->setDirection(0);
            event->direction = 0;
            event->setDirection(facing);
            const bool exists = std::count(c.facings.begin(), c.facings.end(), facing) > 0;
            // A facing without a row is refused and leaves the old one, which is 0 here because of
            // the reset above.
            EXPECT_EQ(event->direction, exists ? facing : 0) << label << " facing " << facing;
            if (exists) {
                EXPECT_EQ(shown(*event).origin.y, float(facing) * frameHeight) << label;
            }
        }
        event->setDirection(0);
        // Forced, so the step flag plays no part: a sheet goes from column 0 to column 1, whose x
        // is one frame width, and a square picture stays at 0.
        event->actionStep(true);
        EXPECT_EQ(shown(*event).origin.x, c.stepX) << label;
    }
}

TEST_F(CEventTest, FacingByNumberAndByDelta) {
    CEvent* event = eventOf(64, 128);
    const struct {
        int number;
        int expected;
    } numbers[] = {{3, 3}, {1, 1}, {-1, 1}, {4, 1}, {2, 2}, {0, 0}, {100, 0}};
    // The rows build on each other. A number outside 0 to 3 is ignored, so -1 and 4 keep the 1 set
    // before them, and 100 keeps the 0.
    for (const auto& c : numbers) {
        event->setDirection(c.number);
        EXPECT_EQ(event->direction, c.expected) << c.number;
        EXPECT_EQ(shown(*event), Rect(0, float(c.expected) * 32, 32, 32)) << c.number;
    }

    const struct {
        Vec2 delta;
        int expected;
    } deltas[] = {{{2, -2}, 1}, {{-3, 1}, 2}, {{0, 0}, 2}, {{1, 0}, 3}, {{0, 3}, 0}, {{-1, -1}, 1},
                  {{1, 1}, 0},  {{5, -4}, 3}, {{-0.5f, 0.25f}, 2}};
    // The axis with the larger distance decides, and y grows downwards: (5, -4) faces right, (0,
    // 3) faces down. On a tie the vertical axis wins, so (2, -2) faces up and (1, 1) down. A delta
    // of (0, 0) keeps the facing, here the 2 left by (-3, 1).
    for (const auto& c : deltas) {
        event->setDirection(c.delta);
        EXPECT_EQ(event->direction, c.expected) << c.delta.x << "," << c.delta.y;
    }

    event->setDirectionRight();
    EXPECT_EQ(event->direction, 3);
    event->setDirectionUp();
    EXPECT_EQ(event->direction, 1);
    event->setDirectionLeft();
    EXPECT_EQ(event->direction, 2);
    event->setDirectionDown();
    EXPECT_EQ(event->direction, 0);
}

TEST_F(CEventTest, WalkStepsToggleTheColumnAndTurningKeepsIt) {
    CEvent* sheet = eventOf(64, 128);
    sheet->setDirection(2);
    // From column 0 to column 1, so x becomes 32, while y stays at row 2 times 32, which is 64.
    sheet->actionStep();
    EXPECT_EQ(shown(*sheet), Rect(32, 64, 32, 32)) << "a step keeps the row";
    sheet->setDirection(1);
    EXPECT_EQ(shown(*sheet), Rect(32, 32, 32, 32)) << "turning keeps the column";
    sheet->actionStep();
    EXPECT_EQ(shown(*sheet).origin.x, 0);

    sheet->isStepEnabled = false;
    sheet->actionStep();
    EXPECT_EQ(shown(*sheet).origin.x, 0) << "steps are off";
    // Passing false is the same as passing nothing: the flag decides. Only true overrides it, and
    // just for that one call.
    sheet->actionStep(false);
    EXPECT_EQ(shown(*sheet).origin.x, 0);
    sheet->actionStep(true);
    EXPECT_EQ(shown(*sheet).origin.x, 32) << "forced";
    EXPECT_FALSE(sheet->isStepEnabled) << "forcing leaves the flag";
    // Unlike actionStep, these two name a column and do not toggle: left is column 0, right is
    // column 1. That is why the second call of actionStepRight changes nothing.
    sheet->actionStepLeft();
    EXPECT_EQ(shown(*sheet), Rect(0, 32, 32, 32));
    sheet->actionStepRight();
    sheet->actionStepRight();
    EXPECT_EQ(shown(*sheet), Rect(32, 32, 32, 32)) << "column 1, whatever the step flag says";

    CEvent* picture = eventOf(64, 64);
    // The unary plus turns each lambda into a plain function pointer. Without it the four lambdas
    // would have four different types and the braced list could not be deduced.
    for (auto step : {+[](CEvent* e) { e->actionStep(); }, +[](CEvent* e) { e->actionStep(true); },
                      +[](CEvent* e) { e->actionStepRight(); }, +[](CEvent* e) { e->actionStepLeft(); }}) {
        step(picture);
        EXPECT_EQ(shown(*picture), Rect(0, 0, 64, 64)) << "a single picture keeps its only frame";
    }
}

TEST_F(CEventTest, ANewImageKeepsTheFacingWhenItHasThatRow) {
    CEvent* event = eventOf(64, 128);
    event->setDirection(2);
    event->actionStep();
    // 64 x 96 still has rows 0 to 2, so facing 2 survives, but the walk column starts again at 0
    // although a step had been taken.
    event->setEventTexture(imageOf(64, 96));
    EXPECT_EQ(event->fileName, "64x96.png");
    EXPECT_EQ(event->direction, 2);
    EXPECT_EQ(shown(*event), Rect(0, 64, 32, 32)) << "column 0 of the kept facing";

    event->setDirection(3);
    EXPECT_EQ(event->direction, 2) << "64 x 96 has no row 3";
    // A square image has only row 0, so facing 2 cannot be kept. The step flag, frame and content
    // size are worked out afresh from the new image as well.
    event->setEventTexture(imageOf(64, 64));
    EXPECT_EQ(event->direction, 0) << "a single picture faces down";
    EXPECT_FALSE(event->isStepEnabled);
    EXPECT_EQ(shown(*event), Rect(0, 0, 64, 64));
    EXPECT_EQ(event->getContentSize(), pf::Size(64, 64));
}

// ---- tile positions ----

TEST_F(CEventTest, SetPosKeepsTheSubTileOffsetOfSetVPos) {
    CEvent* event = eventOf(64, 128);
    event->setPos(Vec2(4, 7));
    EXPECT_EQ(event->tilePos.x, 4);
    EXPECT_EQ(event->tilePos.y, 7);
    EXPECT_EQ(event->vPos, Vec2(4, 7)) << "no vPos yet: no offset";
    EXPECT_FALSE(event->hasVPos);

    // The tile is the whole part, (3, 4), and the rest, (0.5, 0.25), stays behind as the offset
    // for later calls of setPos.
    event->setVPos(Vec2(3.5f, 4.25f));
    EXPECT_EQ(event->tilePos.x, 3);
    EXPECT_EQ(event->tilePos.y, 4);
    EXPECT_TRUE(event->hasVPos);
    // The kept offset is added to the new tile: 6 + 0.5 and 2 + 0.25. The tile itself is taken
    // without the offset.
    event->setPos(Vec2(6, 2));
    EXPECT_EQ(event->vPos, Vec2(6.5f, 2.25f));
    EXPECT_EQ(event->tilePos.x, 6);
    EXPECT_EQ(event->tilePos.y, 2);
    event->setPos(Vec2(9.75f, 1));
    EXPECT_EQ(event->tilePos.x, 9) << "cut to a whole tile";
    EXPECT_EQ(event->getPosition(), Vec2(0, 0)) << "the sprite does not move";
}

// ---- idle actions ----

TEST_F(CEventTest, IdleActionTextsAreParsed) {
    CEvent* event = eventOf(64, 128);
    // Each text is made of "key:value" lines for type, time and loop. Types: 0 none, 1 a list of
    // facings, 2 random, 3 the player, 4 an event by number. Without a time, types 1 and 2 wait 1
    // s and types 3 and 4 do not wait. An empty time counts as missing, but one that is no number
    // gives 0. For "上x下" the pieces after the first are "x" with two bytes of "下" and then its
    // last byte, so neither matches.
    const struct {
        std::string text;
        int type;
        std::vector<int> directions;
        float interval;
        bool loop;
        int needEventNo;
    } cases[] = {
        {"", 0, {}, 0, true, -1},
        {"タイプ:なし", 0, {}, 0, true, -1},
        {"タイプ:ランダム", 2, {}, 1, true, -1},
        {"タイプ:PLAYER", 3, {}, 0, true, 0},
        {"タイプ:PLAYER\n時間:2", 3, {}, 2, true, 0},
        {"タイプ:12", 4, {}, 0, true, 12},
        {"タイプ:12番", 4, {}, 0, true, 12},
        {"タイプ:番12", 4, {}, 0, true, 0},
        {"タイプ:右左\n時間:0.5\nループ:しない", 1, {3, 2}, 0.5f, false, -1},
        {"タイプ:下上左右\nループ:する", 1, {0, 1, 2, 3}, 1, true, -1},
        {"タイプ:上北下", 1, {1, 0}, 1, true, -1},
        {"タイプ:上x下", 1, {1}, 1, true, -1},  // the ASCII letter shifts the three-byte pieces
        {"タイプ:回る", 1, {}, 1, true, -1},
        {"タイプ:左\n時間:速く", 1, {2}, 0, true, -1},
        {"タイプ:左\n時間:", 1, {2}, 1, true, -1},
    };
    for (const auto& c : cases) {
        // One event takes the texts in turn, so each call has to replace what the last one left:
        // the list {3, 2} must not stay in front of {0, 1, 2, 3}, and a loop switched off must
        // come back on by default.
        event->setActions(c.text);
        EXPECT_EQ(event->actionData.type, c.type) << c.text;
        EXPECT_EQ(event->actionData.directions, c.directions) << c.text;
        EXPECT_EQ(event->actionData.interval, c.interval) << c.text;
        EXPECT_EQ(event->actionData.isLoop, c.loop) << c.text;
        EXPECT_EQ(event->getNeedEventNo(), c.needEventNo) << c.text;
        EXPECT_EQ(event->isEnabledAction(), c.type != 0) << c.text;
    }
}

// Runs the idle action from the field update's 0.01 s interval on the virtual clock and notes
// every change of facing with the time it happened.
struct FacingLog {
    std::vector<std::pair<int, int>> turns;  // (update number, facing)
    int updates = 0;
    bool ended = false;

    // The scheduled lambda holds this log and the event by pointer, so both must outlive the
    // schedule, which ends itself only when the action ends.
    void follow(CEvent* event) {
        event->schedule("idle", [this, event](float dt) {
            const int before = event->direction;
            // Counted before the action runs, so the update numbers in turns start at 1.
            ++updates;
            if (!event->actions(dt)) {
                ended = true;
                event->unschedule("idle");
            }
            // Checked even after the action has ended, because the last update may still turn the
            // event; the third turn of the list test comes in just that update.
            if (event->direction != before) turns.emplace_back(updates, event->direction);
        }, kUpdate);
    }
};

TEST_F(CEventTest, AListOfFacingsTurnsOncePerIntervalAndEndsWithoutLoop) {
    CEvent* event = eventOf(64, 128);
    event->setActions("タイプ:右左\n時間:0.5\nループ:しない");
    FacingLog log;
    log.follow(event);
    // Two seconds hold about 200 updates of 0.01 s in only 120 frames, so the scheduler has to run
    // some frames' updates more than once. The test needs 153 of them, three times 51.
    frames(60 * 2);  // two seconds
    ASSERT_EQ(log.turns.size(), 3u);
    // More than 0.5 s has to pass: the 51st update turns, 51 updates later the next.
    EXPECT_EQ(log.turns[0], std::make_pair(51, 3));
    EXPECT_EQ(log.turns[1], std::make_pair(102, 2));
    EXPECT_EQ(log.turns[2], std::make_pair(153, 3)) << "back to the first entry, then the end";
    EXPECT_TRUE(log.ended);
    EXPECT_EQ(log.updates, 153);
}

TEST_F(CEventTest, IdleActionSteps) {
    CEvent* event = eventOf(64, 128);
    CEvent* other = eventOf(64, 128, 12);

    // With a time of 0 every positive step is already longer than the interval, so each call turns
    // once.
    event->setActions("タイプ:右左\n時間:0\n");
    std::vector<int> facings;
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(event->actions(kUpdate));
        facings.push_back(event->direction);
    }
    EXPECT_EQ(facings, (std::vector<int>{3, 2, 3, 2, 3})) << "a looping list starts again";

    event->setDirection(1);
    event->setActions("タイプ:回る");
    // 1.5 s is past the default interval of 1 s, so the call really reaches the empty list and
    // does not merely go on waiting.
    EXPECT_FALSE(event->actions(1.5f)) << "an empty list ends the action";
    EXPECT_EQ(event->direction, 1) << "without turning";
    EXPECT_EQ(event->actionData.index, 0);

    event->setActions("タイプ:12");
    EXPECT_FALSE(event->actions(kUpdate)) << "no faced event resolved yet";
    // The text gives only the number 12; the event does not look up the sprite for it. Until this
    // pointer is set, actions returns false, which ends the action.
    event->setNeedCEvent(other);
    // setPos moves no sprite, so the facing comes from tile positions. The turning event is still
    // at (0, 0), which makes the delta (0, -3), up, and then (-5, 2), left.
    other->setPos(Vec2(0, -3));
    EXPECT_TRUE(event->actions(kUpdate));
    EXPECT_EQ(event->direction, 1) << "the other stands above";
    other->setPos(Vec2(-5, 2));
    EXPECT_TRUE(event->actions(kUpdate));
    EXPECT_EQ(event->direction, 2);

    event->setActions("タイプ:ランダム");
    // A fixed seed makes the run of facings the same each time.
    pf::Random::seed(7);
    std::vector<int> seen(4, 0);
    for (int i = 0; i < 200; ++i) {
        EXPECT_TRUE(event->actions(0.5f));  // below the 1 s interval: no turn
        // With the 0.5 s before it this makes 1.1 s, past the interval, so each round of the loop
        // reaches one random choice.
        EXPECT_TRUE(event->actions(0.6f));
        ++seen[size_t(event->direction)];
    }
    // 200 choices over four facings average 50 each, so more than 20 leaves wide room for chance
    // but still catches a facing that is hardly ever chosen.
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n > 20; }));

    event->actionData.type = 9;
    // Without the interval of 0 the call could return true just for waiting; this way the unknown
    // type itself has to give the false.
    event->actionData.interval = 0;
    EXPECT_FALSE(event->actions(kUpdate));
}

// ---- balloon and shadow ----

TEST_F(CEventTest, TheBalloonStandsCentredOnTopAndFollows) {
    CEvent* event = eventOf(64, 128);
    pf::Node* balloon = pf::Node::create();
    balloon->setContentSize(pf::Size(40, 20));
    balloon->setScale(0.5f);
    scene->addChild(balloon);
    event->setPosition(Vec2(100, 50));
    event->setBalloon(balloon);
    // The balloon is 40 x 0.5 = 20 wide, so half of it, 10, goes off the sprite's x. The sprite is
    // 32 x 2 = 64 high, which puts the balloon's foot at 114.
    EXPECT_EQ(balloon->getPosition(), Vec2(100 - 10, 50 + 64));
    event->setPosition(Vec2(20, 30));
    EXPECT_EQ(balloon->getPosition(), Vec2(10, 94));

    // Setting a balloon takes the previous one off its parent, so the same node has to be
    // recognised first or it would vanish from the scene. Null removes the current balloon and
    // sets none.
    event->setBalloon(balloon);
    EXPECT_EQ(balloon->getParent(), scene) << "taking the same balloon again keeps it";
    pf::Node* next = pf::Node::create();
    scene->addChild(next);
    event->setBalloon(next);
    EXPECT_EQ(balloon->getParent(), nullptr) << "the previous balloon is removed";
    event->setBalloon(nullptr);
    EXPECT_EQ(event->balloon, nullptr);
    EXPECT_EQ(next->getParent(), nullptr);
    EXPECT_EQ(event->getBalloonSettingPosition(nullptr), Vec2(0, 0));
}

TEST_F(CEventTest, TheShadowSitsUnderTheSpriteWithDefaultScaleAndOpacity) {
    CEvent* event = eventWithShadow();
    ASSERT_NE(event->shadow, nullptr);
    EXPECT_EQ(event->shadow->getColor(), pf::Color3B::black());
    EXPECT_TRUE(event->shadow->getTexture()->isNearestNeighbour());
    event->setPosition(Vec2(100, 50));
    EXPECT_EQ(event->shadow->getPosition(), Vec2(100, 54)) << "2 x the scale above the sprite's foot";
    // The scale follows the sprite's shown width: 2 x 32 = 64, divided by 18, is about 3.56.
    EXPECT_FLOAT_EQ(event->shadow->getScale(), 2 * 32 / 18.0f);

    const struct {
        uint8_t opacity;
        uint8_t shadow;
    } opacities[] = {{255, 96}, {128, 48}, {0, 0}, {10, 3}};
    // The shadow has 96/255 of the sprite's opacity, cut to a whole number: 128 gives 48.2 and so
    // 48, 10 gives 3.8 and so 3.
    for (const auto& c : opacities) {
        event->setOpacity(c.opacity);
        EXPECT_EQ(event->shadow->getOpacity(), c.shadow) << int(c.opacity);
    }

    event->setScale(3);
    EXPECT_FLOAT_EQ(event->shadow->getScale(), 3 * 32 / 18.0f);
    event->setVisible(false);
    EXPECT_FALSE(event->shadow->isVisible());
}

TEST_F(CEventTest, AFloatingEventsShadowStaysOnTheGroundAndShrinks) {
    CEvent* event = eventWithShadow();
    event->setPosition(Vec2(100, 50));
    // Taken before isFloating is set, while the shadow still follows in both directions: 50 + 2 x
    // 2 = 54.
    const float ground = event->shadow->getPositionY();
    const float fullScale = event->getShadowDefaultScale();
    event->isFloating = true;
    const struct {
        float height;  // above the shadow
        float factor;
    } cases[] = {{0, 1}, {16, 0.5f}, {8, 0.75f}, {32, 0}, {50, 0}, {-8, 1}};
    // The factor is 1 - height / 32, held between 0 and 1: 8 above gives 0.75, 50 above gives 0
    // and not a negative scale, and 8 below gives 1 and not more.
    for (const auto& c : cases) {
        event->setPosition(Vec2(120, ground + c.height));
        EXPECT_EQ(event->shadow->getPosition(), Vec2(120, ground)) << "only x follows";
        EXPECT_FLOAT_EQ(event->getShadowDefaultScale(), fullScale * c.factor) << c.height;
        // getShadowDefaultScale only works the value out; this call puts it on the shadow.
        event->updateShadowScale();
        EXPECT_FLOAT_EQ(event->shadow->getScale(), fullScale * c.factor) << c.height;
    }
}

TEST_F(CEventTest, IgnoreFlagsLeaveTheirPropertyOfTheShadowAlone) {
    CEvent* event = eventWithShadow();
    event->setPosition(Vec2(10, 10));
    pf::Sprite* shadow = event->shadow;
    const Vec2 place = shadow->getPosition();
    const float scale = shadow->getScale();

    event->isShadowPositionIgnored = true;
    event->isShadowVisibleIgnored = true;
    event->isShadowScaleIgnored = true;
    event->isShadowOpacityIgnored = true;
    event->setPosition(Vec2(90, 90));
    event->setVisible(false);
    event->setScale(5);
    event->setOpacity(20);
    // The setters above must respect the flags, and so must this full update, which would
    // otherwise bring the shadow up to date in one go.
    event->updateShadowAllCheckIgnore();
    EXPECT_EQ(shadow->getPosition(), place);
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_EQ(shadow->getScale(), scale);
    EXPECT_EQ(shadow->getOpacity(), 96);

    // Each flag guards only its own property.
    event->isShadowVisibleIgnored = false;
    event->updateShadowAllCheckIgnore();
    EXPECT_FALSE(shadow->isVisible());
    EXPECT_EQ(shadow->getPosition(), place);

    // updateShadowAll does not ask the flags.
    event->updateShadowAll();
    // Three flags are still set, yet the place is now 90 + 2 x 5 = 100 high. The opacity comes
    // from 20 x 96 / 255 = 7.5, cut to 7.
    EXPECT_EQ(shadow->getPosition(), Vec2(90, 100));
    EXPECT_FLOAT_EQ(shadow->getScale(), 5 * 32 / 18.0f);
    EXPECT_EQ(shadow->getOpacity(), 7);
}

TEST_F(CEventTest, TheShadowFollowsRunningActionsAndTheTickEndsWithThem) {
    CEvent* event = eventWithShadow();
    event->setPosition(Vec2(0, 0));
    event->runAction(pf::act::moveBy(1, Vec2(120, 0)));
    frames(30);
    EXPECT_TRUE(event->isTickScheduled);
    EXPECT_NEAR(event->getPositionX(), 60, 0.01);
    // Compared exactly on purpose: the sprite moves 2 per frame, so a shadow updated one frame
    // late would be 2 behind.
    EXPECT_EQ(event->shadow->getPositionX(), event->getPositionX()) << "within the same frame";

    event->runAction(pf::act::fadeTo(0.25f, 128));
    event->runAction(pf::act::scaleTo(0.25f, 4, 4));
    // The move has 30 frames left and ends at 120, while the fade and the scaling need only 15. At
    // scale 4 the shadow lies 2 x 4 = 8 above the foot.
    frames(30);
    EXPECT_EQ(event->shadow->getPosition(), Vec2(120, 8));
    EXPECT_EQ(event->shadow->getOpacity(), 48);
    EXPECT_FLOAT_EQ(event->shadow->getScale(), 4 * 32 / 18.0f);

    event->runAction(pf::act::hide());
    frames(1);
    EXPECT_FALSE(event->shadow->isVisible());
    // The tick takes itself off the schedule once it finds no running action, so it gets further
    // frames after the hide to notice that.
    frames(2);
    EXPECT_FALSE(event->isTickScheduled) << "no action runs any more";
    EXPECT_FALSE(event->isScheduled("CEvent::tick"));

    // A jump raises a floating sprite while its shadow keeps to the ground.
    event->runAction(pf::act::sequence({pf::act::callback([event] { event->isFloating = true; }),
                                        pf::act::jumpBy(0.5f, Vec2(0, 0), 32, 1),
                                        pf::act::callback([event] { event->isFloating = false; })}));
    // A quarter of a second is the top of the jump, about 32 up. The shadow stays at 8, so the
    // height above it is about 24 and the factor about 0.25, below the half checked here.
    frames(15);
    EXPECT_GT(event->getPositionY(), 20);
    EXPECT_EQ(event->shadow->getPositionY(), 8);
    EXPECT_LT(event->shadow->getScale(), 0.5f * 4 * 32 / 18.0f);
}

// ---- copies ----

TEST_F(CEventTest, ClonesShowWhatTheEventShows) {
    CEvent* event = eventOf(64, 128);
    event->setDirection(3);
    event->actionStep();
    event->setPosition(Vec2(40, 60));
    scene->reorderChild(event, 7);

    // cloneSprite returns a copy without a parent, so the caller has to add it;
    // cloneSpriteWithAddParent puts its copy into the event's own parent with the same z order.
    pf::Sprite* copy = event->cloneSprite();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getTexture(), event->getTexture());
    EXPECT_EQ(copy->getTextureRect(), Rect(32, 96, 32, 32));
    EXPECT_EQ(copy->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(copy->getScaleX(), 2);
    EXPECT_EQ(copy->getScaleY(), 2);
    EXPECT_EQ(copy->getPosition(), Vec2(40, 60));

    pf::Sprite* added = event->cloneSpriteWithAddParent();
    EXPECT_EQ(added->getParent(), scene);
    EXPECT_EQ(added->getLocalZOrder(), 7);
    EXPECT_EQ(added->getTextureRect(), Rect(32, 96, 32, 32));
}

// ---- the move record ----

TEST_F(CEventTest, CheckPointsRunTheirCallbacksInOrderOfArrival) {
    CEvent* event = eventOf(64, 128);
    CEvent::STRUCT_MOVE_DATA& move = event->moveData;
    std::vector<std::string> ran;
    // Check points form a queue and may repeat a tile. Only an arrival at the front one counts: it
    // is taken off and one call-back of that tile runs, the oldest first. The two visits to (1, 0)
    // therefore run a1 and then a2.
    move.checkPoints = {Vec2(1, 0), Vec2(2, 0), Vec2(1, 0)};
    move.tileCallbacks[Vec2(1, 0)] = {[&] { ran.push_back("a1"); }, [&] { ran.push_back("a2"); }};
    move.tileCallbacks[Vec2(2, 0)] = {[&] { ran.push_back("b"); }};
    // Has a call-back but is not among the check points, so arriving there runs nothing.
    move.tileCallbacks[Vec2(5, 5)] = {[&] { ran.push_back("never"); }};

    const struct {
        Vec2 arrival;
        std::vector<std::string> ranSoFar;
    } steps[] = {
        {{2, 0}, {}},  // not the first check point: nothing, even with call-backs for it
        {{0, 0}, {}},
        {{1, 0}, {"a1"}},
        {{1, 0}, {"a1"}},  // the next point is (2, 0)
        {{2, 0}, {"a1", "b"}},
        {{5, 5}, {"a1", "b"}},
        {{1, 0}, {"a1", "b", "a2"}},
        {{1, 0}, {"a1", "b", "a2"}},  // no check points left
    };
    for (const auto& s : steps) {
        move.set(s.arrival);
        EXPECT_EQ(ran, s.ranSoFar) << s.arrival.x << "," << s.arrival.y;
    }
    EXPECT_TRUE(move.checkPoints.empty());

    // A call-back may reset the record it came from.
    move.checkPoints = {Vec2(3, 3)};
    // reset empties the map this call-back came from while the call-back is still running, so set
    // must not run it from inside the map or use its entry afterwards.
    move.tileCallbacks[Vec2(3, 3)] = {[&] { move.reset(); }};
    move.route = {Vec2(1, 1)};
    move.moveDistance = 2;
    move.set(Vec2(3, 3));
    EXPECT_TRUE(move.route.empty() && move.tileCallbacks.empty());
    EXPECT_EQ(move.moveDistance, 8);
}

}  // namespace

// Converting a float outside the int range, or one that is not a number, is undefined in C++, so
// the range has to be checked before the cast. NaN becomes 0, and -0.5 is cut towards zero to 0,
// not down to -1.
TEST_F(CEventTest, PositionsBeyondTheIntRangeAreHeldAtItsEnds) {
    const struct {
        Vec2 position;
        int x, y;
    } cases[] = {
        {Vec2(2.5f, -0.5f), 2, 0},
        {Vec2(3e9f, -3e9f), INT_MAX, INT_MIN},
        {Vec2(std::nanf(""), 1e30f), 0, INT_MAX},
    };
    CEvent* event = eventOf(64, 128);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.y);
        // From the second row on, an offset left by the setVPos of the row before is in force; the
        // tile must still come from the argument alone.
        event->setPos(c.position);
        EXPECT_EQ(event->tilePos.x, c.x);
        EXPECT_EQ(event->tilePos.y, c.y);
        event->setVPos(c.position);
        EXPECT_EQ(event->tilePos.x, c.x);
        EXPECT_EQ(event->tilePos.y, c.y);
    }
}
