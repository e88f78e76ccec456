// The shadow effect on the virtual clock: the shadow's own opacity, colour, size and visibility,
// the four switches by which it stops following its event and their "デフォルト" forms, repeats
// and their stops, and an event without a shadow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Sprite.h"
#include "tests/support/ScriptHarness.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

// Event 1 on (3, 3) runs the lines; the player stands on (1, 1).
struct ShadowField {
    // The virtual clock runs 100 updates a second in these tests: a step of 0.5 s holds the script
    // for 50 updates, and a step with no time for one.
    ScriptHarness h;
    // Null until run() has been called; event() and player() read through it, so each test asserts
    // the result of run() before using them.
    Dungeon* field = nullptr;

    ShadowField() {
        // The player's place is put into the game state before the field exists, because run()
        // builds the field from it and starts the lines at once.
        h.fixture().game().map_pos_x = 1;
        h.fixture().game().map_pos_y = 1;
    }
    Dungeon* run(const Lines& lines) { return field = h.play(1, lines, 3, 3); }
    CEvent* event() const { return field->getEvent(1); }
    CEvent* player() const { return field->player; }
    void step(int updates = 1) { h.fixture().step(updates); }
};

}  // namespace

// Each case plays one shadow step and then "#wait", so the count of updates up to "#wait" is the
// time the step held the script. Only the keys that were given may change the look or raise a
// switch: a colour raises neither of the two checked here, while an opacity or a size raises its
// own and leaves the other down.
TEST(ShadowEffectsTest, TheShadowTakesItsOwnLookAndTheSwitchesAreSetAsTheStepSays) {
    const struct {
        std::string keys;
        int updates;
        uint8_t opacity;  // the shadow's, of an event at full opacity (its default is 96)
        pf::Color3B color;
        float scale;  // 0 for the event's default shadow scale
        bool opacityIgnored, scaleIgnored;
    } cases[] = {
        {"透明:0\n時間:0.5", 50, 0, {0, 0, 0}, 0, true, false},
        {"透明:200", 1, 200, {0, 0, 0}, 0, true, false},
        {"色:[0,0,255]\n時間:0.2", 20, 96, {0, 0, 255}, 0, false, false},
        {"サイズ:2\n時間:0.3", 30, 96, {0, 0, 0}, 2, false, true},
        {"サイズ:0.5\nサイズ横:9", 1, 96, {0, 0, 0}, 0.5f, false, true},
        {"サイズ横:9\nサイズ縦:9", 1, 96, {0, 0, 0}, 0, false, false},  // not keys of the shadow
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // A new field for each case, since the switches outlast a step and would leak into the
        // next case.
        ShadowField f;
        ASSERT_NE(f.run({"#影エフェクト:\n" + c.keys, "#wait"}), nullptr);
        CEvent* event = f.event();
        // Taken before any update, while the step has not yet scaled the shadow.
        const float defaultScale = event->getShadowDefaultScale();
        EXPECT_EQ(f.h.updatesUntil("#wait"), c.updates);
        const pf::Sprite* shadow = event->shadow;
        EXPECT_EQ(shadow->getOpacity(), c.opacity);
        EXPECT_EQ(shadow->getColor(), c.color);
        // A scale of 0 in the table selects the default, so the last case shows that the width and
        // height keys change nothing, and the case before it that a width does not override the
        // size of 0.5.
        EXPECT_FLOAT_EQ(shadow->getScaleX(), c.scale > 0 ? c.scale : defaultScale);
        EXPECT_EQ(event->isShadowOpacityIgnored, c.opacityIgnored);
        EXPECT_EQ(event->isShadowScaleIgnored, c.scaleIgnored);
        EXPECT_EQ(event->getOpacity(), 255) << "the event itself is left alone";
    }
}

// The steps name the player, although event 1 runs them. The event goes to 0 and back to 255 while
// its shadow must stay at 0, which tells a shadow that ignores its event from one that merely has
// not caught up.
TEST(ShadowEffectsTest, ATransparentShadowStaysSoUntilItsDefaultLetsItFollowAgain) {
    ShadowField f;
    ASSERT_NE(f.run({"#影エフェクト:\n誰:PLAYER\n透明:0", "#エフェクト:\n誰:PLAYER\n透明:0", "#エフェクト:\n誰:PLAYER\n透明:255\n時間:0.2",
                     "#影エフェクト:\n誰:PLAYER\n透明:デフォルト\n時間:0.2", "#wait"}),
              nullptr);
    CEvent* player = f.player();
    // 1 + 1 + 20 updates end exactly with the third line, so the return to the default is still
    // ahead.
    f.step(22);  // one update for each of the first two lines, 0.2 s for the third
    EXPECT_EQ(player->getOpacity(), 255);
    EXPECT_EQ(player->shadow->getOpacity(), 0) << "it no longer follows the event's opacity";
    EXPECT_TRUE(player->isShadowOpacityIgnored);
    EXPECT_EQ(f.h.updatesUntil("#wait"), 20);
    // The default is a share of the event's opacity, here full, so the shadow comes back to 96 and
    // not to 255.
    EXPECT_EQ(player->shadow->getOpacity(), 96);
    EXPECT_FALSE(player->isShadowOpacityIgnored);
    // Set directly on the event, with no script step, to show that the link itself is restored.
    player->setOpacity(0);
    EXPECT_EQ(player->shadow->getOpacity(), 0) << "follows again";
}

// The two switches act at different moments of the same step: following ends when the step starts,
// visibility changes only when its second is over, on update 99 + 1.
TEST(ShadowEffectsTest, VisibilityAndFollowingSwitchesOutlastTheStep) {
    ShadowField f;
    ASSERT_NE(f.run({"#影エフェクト:\n表示:しない\n時間:1\n追尾:しない", "#wait"}), nullptr);
    CEvent* event = f.event();
    EXPECT_TRUE(event->isShadowPositionIgnored) << "at once";
    f.step(99);
    EXPECT_TRUE(event->shadow->isVisible()) << "not before the time";
    EXPECT_EQ(f.h.updatesUntil("#wait"), 1);
    EXPECT_FALSE(event->shadow->isVisible());
    // Hiding and showing the event would bring back a shadow that still followed it, so the pair
    // proves the link is cut.
    event->setVisible(false);
    event->setVisible(true);
    EXPECT_FALSE(event->shadow->isVisible()) << "it no longer follows the event's visibility";
    const pf::Vec2 left = event->shadow->getPosition();
    event->setPosition(event->getPosition() + pf::Vec2(64, 0));
    EXPECT_EQ(event->shadow->getPosition(), left) << "it stays where it was";

    // Handed straight to the field, because the script of event 1 has already come to its "#wait".
    // With no target named, the step applies to event 1.
    f.field->runEventShadowEffect("#影エフェクト:\n表示:デフォルト\n追尾:する");
    f.step();
    EXPECT_FALSE(event->isShadowVisibleIgnored);
    EXPECT_FALSE(event->isShadowPositionIgnored);
    // The default only lets the shadow follow again; the event's visibility is set once more here
    // before the shadow is expected to show.
    event->setVisible(true);
    EXPECT_TRUE(event->shadow->isVisible());
    f.field->runEventShadowEffect("#影エフェクト:\n表示:する");
    f.step();
    EXPECT_TRUE(event->isShadowVisibleIgnored) << "any other value shows it for itself";
}

// The first line raises all four switches in one update. The second takes 30, so after 29 updates
// it has run for 28, and two more complete it: 29 + 2 = 1 + 30.
TEST(ShadowEffectsTest, TheDefaultLookClearsEverySwitchAfterItsTime) {
    ShadowField f;
    ASSERT_NE(f.run({"#影エフェクト:\n透明:10\nサイズ:3\n色:[9,9,9]\n表示:しない\n追尾:しない",
                     "#影エフェクト:\nデフォルト:する\n時間:0.3", "#wait"}),
              nullptr);
    CEvent* event = f.event();
    f.step(29);
    EXPECT_TRUE(event->isShadowScaleIgnored) << "not before the time";
    EXPECT_EQ(f.h.updatesUntil("#wait"), 2);
    EXPECT_FALSE(event->isShadowPositionIgnored || event->isShadowVisibleIgnored || event->isShadowScaleIgnored ||
                 event->isShadowOpacityIgnored);
    EXPECT_EQ(event->shadow->getOpacity(), 96);
    EXPECT_EQ(event->shadow->getColor(), pf::Color3B(0, 0, 0));
    EXPECT_FLOAT_EQ(event->shadow->getScaleX(), event->getShadowDefaultScale());
    f.field->runEventShadowEffect("#影エフェクト:\n色:[9,9,9]");
    // Colour and size can also go back one by one. Both steps are given before any update, and two
    // updates are enough for the pair.
    f.field->runEventShadowEffect("#影エフェクト:\n色:デフォルト\nサイズ:デフォルト");
    f.step(2);
    EXPECT_EQ(event->shadow->getColor(), pf::Color3B(0, 0, 0)) << "black";
}

// The script waits 40 updates in "#停止:" and another 50 in the repeat's stop, which holds it until
// the running cycle reaches the large size again. The target list names event 1 twice, and the
// stop must still end normally.
TEST(ShadowEffectsTest, ARepeatingSizeStopsAtTheSnapshotsFactorAndKeepsIgnoringTheEventsScale) {
    ShadowField f;
    ASSERT_NE(f.run({"#影エフェクト:\nサイズ:2\n時間:0.3\nリピート:する\n非同期:する", "#停止:\n時間:0.4",
                     "#影エフェクトリピート停止:\n誰:1,1", "#wait"}),
              nullptr);
    CEvent* event = f.event();
    ASSERT_NE(event->shadow->getActionByTag(1), nullptr);
    // The shadow carries a user object for as long as it repeats; it must be null again after the
    // stop.
    EXPECT_NE(event->shadow->getUserObject(), nullptr);
    EXPECT_EQ(event->getActionByTag(1), nullptr) << "the shadow repeats, not the event";
    // The cycle: to 2 in 0.3 s, the check, back in 0.3 s; asked at 0.4 s, it ends at 0.9 s.
    EXPECT_EQ(f.h.updatesUntil("#wait"), 90);
    EXPECT_FLOAT_EQ(event->shadow->getScaleX(), 2);
    EXPECT_EQ(event->shadow->getUserObject(), nullptr);
    EXPECT_TRUE(event->isShadowScaleIgnored);
    // A shadow that followed its event would be rescaled here, so the unchanged 2 shows that the
    // switch survives the end of the repeat.
    event->setScale(5);
    EXPECT_FLOAT_EQ(event->shadow->getScaleX(), 2);
}

TEST(ShadowEffectsTest, AnAsynchronousShadowStepCarriesNoTag) {
    ShadowField f;
    ASSERT_NE(f.run({"#影エフェクト:\n透明:0\n時間:0.3\n非同期:する", "#wait"}), nullptr);
    // Already true without a single update: an asynchronous step does not hold the script.
    EXPECT_TRUE(f.h.ran("#wait"));
    EXPECT_EQ(f.event()->shadow->getActionByTag(Dungeon::ACTION_TAG_EVENT_JUMP), nullptr);
    // The one action is the fade itself, so the missing tag above is not simply due to nothing
    // running.
    EXPECT_EQ(f.event()->shadow->getNumberOfRunningActions(), 1u);
}

// An empty target means event 1, whose shadow is taken away, and 99 is a number this test gives to
// no event. Both must end the chain without touching anything.
TEST(ShadowEffectsTest, AnEventWithoutAShadowCountsAsNoTarget) {
    for (const std::string who : {"", "99"}) {
        SCOPED_TRACE(who);
        ShadowField f;
        f.h.addRow(2, {"#wait"}, 5, 5);
        ASSERT_NE(f.run({"#wait"}), nullptr);
        CEvent* event = f.event();
        // Keeps the sprite alive once it has left its parent, so that its actions can still be
        // counted at the end.
        pf::RefPtr<pf::Sprite> shadow(event->shadow);
        shadow->removeFromParent();
        event->shadow = nullptr;
        // Two steps in one text: the first finds no target, so the second, aimed at event 2 with
        // its shadow intact, must not run either.
        f.field->runEventShadowEffect("#影エフェクト:\n誰:" + who + "\n透明:0#影エフェクト:\n誰:2\n透明:0");
        f.step(3);
        EXPECT_EQ(f.field->getEvent(2)->shadow->getOpacity(), 96) << "the steps after it are dropped";
        EXPECT_EQ(shadow->getNumberOfRunningActions(), 0u);
    }
}
