/*
 * Drives a Dungeon field through the WalkField fixture and checks two things: what a tap does in
 * each state of the field, and what one update moves, steps or leaves alone. A test places its
 * events, followers and files first, calls start(), and only then writes the field's state by
 * hand, since the field exists from that call on. It then sends a tap or runs updates with step()
 * and reads the state back. The helpers come in pairs: one puts a message or telop into a state
 * that a tap would change, the other tells from the changed value whether the tap got there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "data/GC.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "platform/input/Touch.h"
#include "platform/services/WallClock.h"
#include "tests/field/WalkField.h"
#include "tests/support/TestEnv.h"
#include "toolkit/Labels.h"

using walk::text;
using walk::tileOf;
using walk::WalkField;

namespace {

using Lines = std::vector<std::string>;

// The badge test freezes the wall clock at this value and sets its timer 100 above it, so the
// remaining time is exactly 100 however long the test runs.
constexpr std::int64_t kBadgeClock = 1'800'000'000;

// A telop on its layer with a second page left; a tap that reaches it turns to that page.
void runTwoPageTelop(Dungeon& field) {
    field.hudLayer->addChild(pf::ColorLayer::create(), 0, Dungeon::TAG_TELOP_LAYER);
    field.telopSet.isTelopRunning = true;
    // pageIndex is the next page to show. With two pages and an index of 1 the first counts as
    // shown, so one turn makes it 2, the value telopTurned looks for.
    field.telopSet.pages = {"first", "second"};
    field.telopSet.pageIndex = 1;
}

bool telopTurned(const Dungeon& field) { return field.telopSet.pageIndex == 2; }

// A message whose end shows: the saved style the end puts back has its own letter interval.
void runEmptyMessage(Dungeon& field) {
    // No pages are set, so the first tap that reaches the message has nothing left to show and
    // ends it. The 5 sits only in the saved style, so finding it in messageSet proves that the end
    // put that style back.
    field.messageSet.isRunning = true;
    field.savedMessageSet.letterInterval = 5;
}

bool messageEnded(const Dungeon& field) { return field.messageSet.letterInterval == 5 && !field.messageSet.isRunning; }

// A battle layer holding the roulette's tap blocker and needle, which its stop needs.
void addOpenRoulette(Dungeon& field) {
    // Only the nodes are built here. Whether the roulette counts as open is
    // battleData.isRouletteOpen, which the caller sets, so the same layers can also stand there
    // without catching the tap.
    pf::Layer* battle = pf::Layer::create();
    field.addChild(battle, 1000, Dungeon::TAG_BATTLE_LAYER);
    battle->addChild(pf::Menu::create({}), 1000, 2);
    pf::Layer* roulette = pf::Layer::create();
    battle->addChild(roulette, 1000, 14);
    pf::Node* needle = pf::Node::create();
    needle->setName("verticalLine");
    roulette->addChild(needle);
}

// Calls the handler directly instead of going through the dispatcher, so the result is the
// handler's own answer: true when it claims the touch.
bool touch(WalkField& f, const pf::Vec2& tile) { return f.field->onTouchBegan(pf::Touch(1, f.screenPointOf(tile))); }

// The configured default step interval for the test's time; the events get it too.
class DefaultStepInterval {
public:
    // The initializer saves the global before the body overwrites it. The loop reaches only events
    // that exist already, so create this after start(), and set an event's own interval after
    // this, or it is overwritten.
    DefaultStepInterval(Dungeon& field, float seconds) : saved_(GC::DEFAULT_STEP_INTERVAL) {
        GC::DEFAULT_STEP_INTERVAL = seconds;
        for (CEvent* event : field.events) event->stepInterval = seconds;
    }
    // Runs also when a failed ASSERT leaves the test early, so the changed global does not leak
    // into later tests. The events keep the test's interval.
    ~DefaultStepInterval() { GC::DEFAULT_STEP_INTERVAL = saved_; }

private:
    float saved_;
};

// A walk step swaps the sprite's column, so a changed x origin of the texture rectangle is how the
// tests see a step.
float column(const CEvent* event) { return event->getTextureRect().origin.x; }

// The updates, counted from 1, in which the event showed the other walk-step column.
std::vector<int> stepUpdates(WalkField& f, const CEvent* event, int updates, std::vector<int>* wraps = nullptr) {
    std::vector<int> steps;
    for (int update = 1; update <= updates; ++update) {
        const float before = column(event);
        f.step();
        if (column(event) != before) steps.push_back(update);
        // A wrap is recognised by the clock being exactly 0 after the update. A clock that carried
        // the remainder over would give no wraps here.
        if (wraps && f.field->stepClock == 0) wraps->push_back(update);
    }
    return steps;
}

}  // namespace

// ---- the touch handler ----

TEST(FieldTouchTest, EachEarlierStateSwallowsTheTapInTheHandlersOrder) {
    // The order of the values is the order under test: each state must catch the tap before those
    // that follow it.
    enum Decision { MESSAGE, TELOP, TAP_MARK, ROULETTE, SCRIPT, WALK };
    // In each round the state named by first and all later ones are active, while the earlier ones
    // are off. With first at ROULETTE, message, telop and tap mark are off, the roulette is open
    // and a script runs, so only the roulette may react.
    for (int first = MESSAGE; first <= WALK; ++first) {
        WalkField f({2, 4});
        f.event(5, {7, 7});
        Dungeon* field = f.start();
        field->setCurrentEvent(field->getEvent(5));
        if (first <= MESSAGE) runEmptyMessage(*field);
        if (first <= TELOP) runTwoPageTelop(*field);
        field->isWaitingTap = first <= TAP_MARK;
        // Built in every round, also when the roulette is closed, so the flag on the next line
        // alone decides whether it takes the tap.
        addOpenRoulette(*field);
        field->battleData.isRouletteOpen = first <= ROULETTE;
        field->isEventRunning = first <= SCRIPT;

        const bool claimed = touch(f, {5, 4});
        EXPECT_EQ(claimed, first == WALK) << first;
        EXPECT_EQ(messageEnded(*field), first == MESSAGE) << first;
        EXPECT_EQ(telopTurned(*field), first == TELOP) << first;
        // Three outcomes meet in this one comparison: still set when the message or telop took the
        // tap, cleared by the tap at TAP_MARK, and not set to begin with in the later rounds.
        EXPECT_EQ(field->isWaitingTap, first < TAP_MARK) << first;
        EXPECT_EQ(f.lines, first == TAP_MARK ? Lines{"#line2 of 5"} : Lines{}) << first;
        EXPECT_EQ(field->battleData.isRouletteSelected, first == ROULETTE) << first;
        EXPECT_EQ(field->movingEvents.empty(), first != WALK) << first;
    }
}

// A tap has two meanings while a message runs: during typing it completes the page, afterwards it
// turns to the next. The other setups take away the window, the label or the remaining letters,
// and show how the same tap ends then.
TEST(FieldTouchTest, ATapDuringTypingShowsThePageAndOneAfterItTurnsThePage) {
    enum Setup { TYPED_OUT, TYPING, TYPING_WITHOUT_WINDOW, TYPING_WITHOUT_LABEL, TYPING_NOTHING_LEFT };
    struct Case {
        const char* label;
        Setup setup;
        bool skipped;          // the typing-skipped flag is set
        bool typingAfter;      // still typing after the tap
        std::string shown;     // the page label's text after the tap
    };
    const std::vector<Case> cases = {
        {"typed out: the next page starts", TYPED_OUT, false, true, ""},
        {"typing: the rest at once", TYPING, true, false, "abc"},
        {"typing without a window: the page ends", TYPING_WITHOUT_WINDOW, true, false, ""},
        {"typing, the label gone: the steps end all the same", TYPING_WITHOUT_LABEL, true, true, ""},
        {"typing, nothing left: nothing", TYPING_NOTHING_LEFT, false, true, "a"},
    };
    for (const Case& c : cases) {
        WalkField f({2, 4});
        Dungeon* field = f.start();
        field->messageSet.isRunning = true;
        field->messageSet.pages = {"abc", "next"};
        // "abc" counts as the page on show and "next" is due, so only a page turn moves the index
        // to 2.
        field->messageSet.pageIndex = 1;
        Window* window = field->popUpMessageWindow();
        ASSERT_NE(window, nullptr);
        field->effectText("abc");
        field->effectTextTick(0);  // "a" typed
        // Completes the typing before the tap, which leaves the tap the page turn.
        if (c.setup == TYPED_OUT) field->effectTextSkip();
        if (c.setup == TYPING_WITHOUT_WINDOW) field->popDownMessageWindow();
        if (c.setup == TYPING_WITHOUT_LABEL) window->contentLayer->removeChildByTag(field->messageSet.textTag);
        if (c.setup == TYPING_NOTHING_LEFT) field->messageSet.letters.clear();

        EXPECT_FALSE(touch(f, {5, 4})) << c.label;
        EXPECT_EQ(field->messageSet.isSkipped, c.skipped) << c.label;
        EXPECT_EQ(field->messageSet.isEffecting, c.typingAfter) << c.label;
        EXPECT_EQ(field->messageSet.pageIndex, c.setup == TYPED_OUT ? 2 : 1) << c.label;
        // The typewriter stays scheduled in two cases for different reasons: typed out, the tap
        // has started typing the next page; with no letters left, the tap changed nothing. Without
        // the label the schedule ends although isEffecting stays true.
        EXPECT_EQ(field->isScheduled(Dungeon::kTypewriterKey), c.setup == TYPED_OUT || c.setup == TYPING_NOTHING_LEFT)
            << c.label;
        // The window is looked up by its tag before the pointer is used, because one setup has
        // already popped it down. An expected "" therefore means either an empty label or no label
        // at all.
        const auto* label = field->hudLayer->getChildByTag(Dungeon::TAG_MESSAGE_WINDOW)
                                ? dynamic_cast<pf::Label*>(window->contentLayer->getChildByTag(field->messageSet.textTag))
                                : nullptr;
        EXPECT_EQ(label ? label->getString() : "", c.shown) << c.label;
        EXPECT_TRUE(field->movingEvents.empty()) << c.label;
    }
}

// The tap is swallowed in both rounds: while the telop still types it neither turns the page nor
// falls through to a walk.
TEST(FieldTouchTest, ATelopTurnsOnlyOnceTyped) {
    for (const bool typing : {true, false}) {
        WalkField f({2, 4});
        Dungeon* field = f.start();
        runTwoPageTelop(*field);
        field->telopSet.isEffecting = typing;
        EXPECT_FALSE(touch(f, {5, 4}));
        EXPECT_EQ(telopTurned(*field), !typing);
        EXPECT_TRUE(field->movingEvents.empty());
    }
}

// What continues after the mark depends on who was waiting: the script runs its next line, a task
// batch runs its next queued task, and a running timer list runs no line from here. Sound and
// removal of the mark are the same for all three.
TEST(FieldTouchTest, ATapOnTheTapMarkSoundsRemovesItAndContinuesLikeTheContinueStep) {
    struct Case {
        const char* label;
        bool timerRunning;
        bool taskMode;
        Lines lines;
    };
    for (const Case& c : {Case{"script", false, false, {"#line2 of 5"}}, Case{"timer list", true, false, {}},
                          Case{"task batch", false, true, {"#queued"}}}) {
        WalkField f({2, 4});
        f.event(5, {7, 7});
        f.copySampleFile("SYSTEM/sound/decision.mp3", "SYSTEM/sound/fukidashi_next.mp3");
        Dungeon* field = f.start();
        field->setCurrentEvent(field->getEvent(5));
        field->isEventRunning = true;
        field->isWaitingTap = true;
        field->isTimerRunning = c.timerRunning;
        field->isTaskMode = c.taskMode;
        // Filled in every case, so "#queued" appearing in task mode alone shows that the mode
        // makes the choice, not the presence of tasks.
        field->tasks = {"#queued"};
        field->tiledMap->addChild(pf::Node::create(), 0, Dungeon::TAG_TAP_MARK);
        // Drops what was recorded up to here, so the sound check below sees only the tap's own
        // effect.
        f.driver().clearRecords();

        EXPECT_FALSE(touch(f, {5, 4})) << c.label;
        EXPECT_FALSE(field->isWaitingTap) << c.label;
        EXPECT_EQ(field->tiledMap->getChildByTag(Dungeon::TAG_TAP_MARK), nullptr) << c.label;
        EXPECT_EQ(f.lines, c.lines) << c.label;
        // The label is compared as a std::string, because comparing two const char pointers would
        // compare addresses and not text.
        EXPECT_EQ(field->currentLine, c.label == std::string("script") ? 1 : 0) << c.label;
        EXPECT_EQ(f.driver().soundEvents(), Lines{"effect played SYSTEM/sound/fukidashi_next.mp3"}) << c.label;
    }
}

// Two taps per case: the first would start a walk, the second would end a message. Both must fail,
// which shows that the refusal comes before all the other decisions of the handler.
TEST(FieldTouchTest, RefusedTapsChangeNothing) {
    struct Case {
        const char* label;
        std::function<void(Dungeon&)> refuse;
    };
    const std::vector<Case> cases = {
        {"before the start delay", [](Dungeon& d) { d.isTouchBlocked = true; }},
        {"while scrolling", [](Dungeon& d) { d.isScrolling = true; }},
        {"while a message changes", [](Dungeon& d) { d.isTouchLocked = true; }},
        {"with a modal window", [](Dungeon& d) { d.addChild(pf::Node::create(), Dungeon::Z_WINDOW, Dungeon::TAG_MODAL_WINDOW); }},
    };
    for (const Case& c : cases) {
        WalkField f({2, 4});
        Dungeon* field = f.start();
        c.refuse(*field);
        EXPECT_FALSE(touch(f, {5, 4})) << c.label;
        runEmptyMessage(*field);
        EXPECT_FALSE(touch(f, {5, 4})) << c.label;
        EXPECT_FALSE(messageEnded(*field)) << c.label;
        EXPECT_TRUE(field->movingEvents.empty()) << c.label;
        // (-1, -1) is no tile of the map and stands for no walk target.
        EXPECT_EQ(field->nextTouchTilePos, pf::Vec2(-1, -1)) << c.label;
    }
}

TEST(FieldTouchTest, WalkTapsOutsideTheFieldOrTheMapOrDuringAJumpDoNothing) {
    // 6 x 6 tiles of 32 points give the 192, so x = 250 below lies to the right of the map.
    WalkField f({2, 2}, 6, 6);  // the map covers the field's lower left 192 x 192 points
    f.addFollowers(1);
    Dungeon* field = f.start();
    pf::EventDispatcher& dispatcher = pf::Director::instance().getEventDispatcher();
    // Both taps are claimed although they lead to no walk, so the return value alone does not tell
    // whether the player will move.
    EXPECT_TRUE(field->onTouchBegan(pf::Touch(1, {160, 50})));   // on the menu bar
    EXPECT_TRUE(field->onTouchBegan(pf::Touch(1, {250, 380})));  // in the field, off the map
    dispatcher.dispatchTouchMoved(2, {160, 200});  // no finger went down
    dispatcher.dispatchTouchEnded(2, {160, 200});
    dispatcher.dispatchTouchCancelled(3, {160, 200});
    EXPECT_TRUE(field->movingEvents.empty());
    EXPECT_EQ(field->nextTouchTilePos, pf::Vec2(-1, -1));
    EXPECT_EQ(field->cursor->getOpacity(), 0);

    // Jumps on the spot, so the follower ends where it began. The tag is what marks this action as
    // a jump, and the walk tap is refused while it runs.
    pf::Action* jump = pf::act::jumpBy(0.5f, {0, 0}, 16, 1);
    jump->setTag(41);
    f.follower(1)->runAction(jump);
    EXPECT_FALSE(touch(f, {4, 2}));
    EXPECT_TRUE(field->movingEvents.empty());
    // An update is about 0.01 s, so 60 of them outlast the 0.5 s jump.
    f.step(60);
    EXPECT_TRUE(touch(f, {4, 2}));
    f.walkUntilStill();
    EXPECT_EQ(text(tileOf(field->player)), "4,2");
}

// ---- the update ----

TEST(FieldUpdateTest, TheHudStaysUprightAndFullSizeWhileTheFieldZoomsOrTurns) {
    // The HUD takes the inverse of the field's scale and the negated rotation: a scale of 2 gives
    // 0.5, and -90 degrees gives 90. For a scale of 0 there is no inverse, so hudScale is not used
    // in that case.
    struct Case {
        float scale;
        float rotation;
        float hudScale;
    };
    for (const Case& c : {Case{2, 30, 0.5f}, Case{0.5f, -90, 2}, Case{0, 45, 0.5f}}) {
        WalkField f({2, 2});
        Dungeon* field = f.start();
        // Brings the HUD to 1 / 0.5 = 2 first, a value that can be told from the default, so the
        // zero case proves that the old scale was kept.
        field->setScale(0.5f);
        f.step();  // the HUD at 2 first; a scale of 0 then leaves it as it is
        field->setScale(c.scale);
        field->setRotation(c.rotation);
        f.step();
        // Only the scale is skipped at 0; the rotation is still countered in that case.
        EXPECT_FLOAT_EQ(field->hudLayer->getScale(), c.scale == 0 ? 2 : c.hudScale) << c.scale;
        EXPECT_EQ(field->hudLayer->getRotation(), -c.rotation) << c.scale;
    }
}

TEST(FieldUpdateTest, WithAModalWindowOrATimerListOnlyTheHudAndTheBadgesAreKeptCurrent) {
    for (const bool modal : {true, false}) {
        WalkField f({2, 4});
        f.event(5, {7, 7});
        Dungeon* field = f.start();
        f.tap({6, 4});
        // Stops in the middle of the walk, so an update that still moved the player would change
        // the position saved below.
        f.step(2);
        if (modal) {
            field->addChild(pf::Node::create(), Dungeon::Z_WINDOW, Dungeon::TAG_MODAL_WINDOW);
        } else {
            field->isTimerRunning = true;
        }
        const pf::Vec2 at = field->player->getPosition();
        const float stepped = field->getEvent(5)->stepTimer;
        // A timer badge of the menu bar, 100 seconds before its timer runs out.
        pf::WallClock::freezeAt(kBadgeClock);
        STRUCT_TIMER timer;
        timer.tag = "t";
        // start_time is the moment the timer is due, so the badge counts down the difference to
        // the frozen clock: 100.
        timer.start_time = kBadgeClock + 100;
        timer.is_finished = false;
        f.game().timers = {timer};
        pf::Label* badge = CF::createLabelBold("", 64);
        // The label's name carries the timer's tag, the t between the underscores, which ties the
        // badge to the timer above.
        badge->setName("%TIMER_t_S%");
        field->mapMenuLayer->addChild(badge);
        field->badgeLabels.push_back(badge);
        // Turned only after the window or timer list is in place, so the HUD's -10 must come from
        // the updates that follow.
        field->setRotation(10);
        f.step(60);
        EXPECT_EQ(field->player->getPosition(), at) << modal;
        EXPECT_EQ(field->getEvent(5)->stepTimer, stepped) << modal;
        EXPECT_EQ(field->hudLayer->getRotation(), -10) << modal;
        EXPECT_EQ(badge->getString(), "100") << modal;
        if (modal) {
            EXPECT_FALSE(touch(f, {3, 6}));
        }
        // The checks above are EXPECTs, which do not leave the test, so this line is reached even
        // when one fails. An ASSERT there could leave the clock frozen for later tests.
        pf::WallClock::useRealTime();
    }
}

TEST(FieldUpdateTest, TimersAreOfferedOnlyWhileThePlayerStandsExactlyOnATile) {
    WalkField f({2, 4});
    Dungeon* field = f.start();
    // A due timer that arms the next one whenever it fires shows every update that runs the pass.
    const auto armDueTimer = [&f] {
        STRUCT_TIMER due;
        // Time 0 is long past, so the timer is due at the very next pass.
        due.start_time = 0;
        due.order_text = "#due";
        due.is_finished = false;
        f.game().timers.push_back(due);
    };
    std::vector<int> offered;
    int update = 0;
    // Reads update by reference, which is why the loop below counts in that outer variable instead
    // of declaring its own.
    f.onLine = [&](const std::string& line) {
        if (line == "#due") {
            offered.push_back(update);
            armDueTimer();
        }
        return true;
    };
    armDueTimer();
    f.tap({5, 4});
    for (update = 1; update <= 15; ++update) f.step();
    // The walk covers three tiles at four updates each: the player is on a tile at 1, 5, 9 and 13.
    // From then on the player stands still, so 14 and 15 follow without a gap.
    EXPECT_EQ(offered, (std::vector<int>{1, 5, 9, 13, 14, 15}));

    offered.clear();
    // One timer is still armed from the last firing and the player stands on a tile, so only the
    // script, and then the scrolling, can hold it back.
    field->isEventRunning = true;
    f.step(5);
    field->isEventRunning = false;
    field->isScrolling = true;
    f.step(5);
    EXPECT_TRUE(offered.empty());
}

// Four events separate the two ways to step: one in time with the shared clock, one 0.2 s ahead of
// it, one with its own interval, and one invisible.
TEST(FieldUpdateTest, EventsAtTheDefaultIntervalStepTogetherOnTheSharedClock) {
    WalkField f({2, 2});
    f.event(5, {4, 4});
    f.event(6, {5, 4});
    f.event(7, {6, 4});
    f.event(8, {7, 4}).visible = 0;
    Dungeon* field = f.start();
    const DefaultStepInterval interval(*field, 0.5f);
    CEvent* onTime = field->getEvent(5);
    CEvent* late = field->getEvent(6);
    CEvent* own = field->getEvent(7);
    late->stepTimer = 0.2f;
    // Has to come after the interval guard, which gave all events 0.5.
    own->stepInterval = 0.3f;
    field->stepClock = 0;
    // The late event needs only 0.3 s more and so steps around update 30, while the clock first
    // wraps around update 50. That wrap also steps the event and restarts its timer, and from
    // there on it runs with the clock.
    for (CEvent* event : field->events) event->stepTimer = event == late ? 0.2f : 0;

    std::vector<int> wraps;
    const CEvent* hidden = field->getEvent(8);
    std::vector<int> onTimeSteps, lateSteps, ownSteps;
    for (int update = 1; update <= 200; ++update) {
        const float a = column(onTime), b = column(late), c = column(own);
        f.step();
        if (column(onTime) != a) onTimeSteps.push_back(update);
        if (column(late) != b) lateSteps.push_back(update);
        if (column(own) != c) ownSteps.push_back(update);
        if (field->stepClock == 0) wraps.push_back(update);
    }
    // 200 updates are about 2 s, enough for three wraps of a little over 0.5 s. The assertion also
    // protects wraps.front() below from an empty list.
    ASSERT_GE(wraps.size(), 3u);
    EXPECT_EQ(onTimeSteps, wraps);
    // The late one steps on its own timer first, then with the clock.
    ASSERT_FALSE(lateSteps.empty());
    EXPECT_LT(lateSteps.front(), wraps.front());
    EXPECT_EQ(std::vector<int>(lateSteps.begin() + 1, lateSteps.end()), wraps);
    // The one at 0.3 s steps on its own timer only, a little over 0.3 s apart.
    ASSERT_GE(ownSteps.size(), 5u);
    for (size_t i = 1; i < ownSteps.size(); ++i) {
        // The timer must pass 0.3 s before a step, and float rounding decides whether that takes
        // 30 or 31 updates.
        EXPECT_GE(ownSteps[i] - ownSteps[i - 1], 30);
        EXPECT_LE(ownSteps[i] - ownSteps[i - 1], 31);
    }
    EXPECT_EQ(hidden->stepTimer, 0);  // invisible events do not step
}

// The shared clock does not run at the event's 0.3 s here, so steps come from two sources. A wrap
// soon after a step on the event's own timer gives a short gap, and the test requires at least
// one.
TEST(FieldUpdateTest, WithAnotherDefaultIntervalDefaultEventsAlsoStepWhenTheClockWraps) {
    WalkField f({2, 2});
    f.event(5, {4, 4});
    f.start();
    const DefaultStepInterval interval(*f.field, 0.3f);
    CEvent* event = f.field->getEvent(5);
    std::vector<int> wraps;
    const std::vector<int> steps = stepUpdates(f, event, 200, &wraps);
    // Every step is a clock wrap or comes over 0.3 s after the one before it.
    int previous = 0;
    bool shortenedByAWrap = false;
    for (int step : steps) {
        const bool wrap = std::find(wraps.begin(), wraps.end(), step) != wraps.end();
        EXPECT_TRUE(wrap || step - previous >= 30) << step;
        // Under 30 updates the event's own 0.3 s cannot have passed, so such a step can only come
        // from the clock.
        shortenedByAWrap |= wrap && step - previous < 30;
        previous = step;
    }
    EXPECT_TRUE(shortenedByAWrap);
    for (int wrap : wraps) EXPECT_NE(std::find(steps.begin(), steps.end(), wrap), steps.end()) << wrap;
}

// Outside a move command isStepInEvent decides. During one, an event that steps only when moving
// goes by whether it is in movingEvents, and isStepInEvent counts for the others alone. That is
// why the walker steps without asking and the idle event does not although it asked.
TEST(FieldUpdateTest, DuringAScriptOnlyEventsThatAskForItKeepStepping) {
    struct Case {
        const char* label;
        bool waitingMove;
        bool onlyWhenMoving;
        bool listed;
        bool stepInEvent;
        bool steps;
    };
    const std::vector<Case> cases = {
        {"script: asked", false, true, false, true, true},
        {"script: not asked", false, true, false, false, false},
        {"move command, walker", true, true, true, false, true},
        {"move command, not walking", true, true, false, true, false},
        {"move command, steps anyway, asked", true, false, false, true, true},
        {"move command, steps anyway, not asked", true, false, true, false, false},
    };
    for (const Case& c : cases) {
        WalkField f({2, 2});
        f.event(5, {4, 4});
        Dungeon* field = f.start();
        const DefaultStepInterval interval(*field, 0.5f);
        CEvent* event = field->getEvent(5);
        event->isStepInEvent = c.stepInEvent;
        event->moveData.isStepOnlyWhenMoving = c.onlyWhenMoving;
        if (c.listed) {
            event->moveData.route = {{6, 4}, {5, 4}, {4, 4}};
            event->moveData.isPaused = true;  // listed, standing still
            field->movingEvents.push_back(event);
        }
        field->isEventRunning = true;
        field->isWaitingMove = c.waitingMove;
        const std::vector<int> steps = stepUpdates(f, event, 120);
        EXPECT_EQ(!steps.empty(), c.steps) << c.label;
        // 120 updates add up to about 1.2 s, so a timer that was not restarted would end far above
        // the limit. The 0.02 over the interval leaves room for the update that passes it.
        EXPECT_LT(event->stepTimer, 0.52f) << c.label;  // a held step still restarts the timer
    }
}

TEST(FieldUpdateTest, IdleActionsRunOutsideScriptsAndLeaveTheListWhenTheyEnd) {
    WalkField f({2, 2});
    f.event(5, {4, 4});
    f.event(6, {6, 6});
    Dungeon* field = f.start();
    CEvent* turner = field->getEvent(5);
    CEvent* watcher = field->getEvent(6);
    // Right then left, 0.05 s apart, without a loop. The watcher's type instead names whom to face
    // and has no end, so it stays listed.
    field->setTurnChange(turner, "タイプ:右左\n時間:0.05\nループ:しない\n");
    field->setTurnChange(watcher, "タイプ:PLAYER\n");
    ASSERT_EQ(field->actionEvents.size(), 2u);

    // Turns a little over 0.05 s apart.
    f.step(7);
    EXPECT_EQ(turner->direction, 3);
    EXPECT_EQ(watcher->direction, 1);  // the player stands up and to the left: vertical on a tie
    f.step(6);
    EXPECT_EQ(turner->direction, 2);
    f.step(6);
    EXPECT_EQ(turner->direction, 3);  // back on its first facing, and done
    EXPECT_EQ(field->actionEvents, std::vector<CEvent*>{watcher});

    // The faced event is looked up again at every update.
    field->player->setPos({9, 6});
    // The player is now in the watcher's row, three tiles to the right, which gives 3.
    f.step();
    EXPECT_EQ(watcher->direction, 3);
    // Not during a script.
    field->isEventRunning = true;
    field->player->setPos({6, 9});
    f.step(3);
    EXPECT_EQ(watcher->direction, 3);
    field->isEventRunning = false;
    f.step();
    // The player stood below the watcher all through the script, and the first update after it
    // catches up with 0.
    EXPECT_EQ(watcher->direction, 0);
}

// A mask carries its target in its own properties: the tag holds the event's number, or red and
// green hold the tile, as in 13 and 5.
TEST(FieldUpdateTest, MasksFollowTheirEventOrStayOnTheirTile) {
    WalkField f({12, 4});  // the second area: the map is shifted by one area
    f.event(5, {14, 6});
    Dungeon* field = f.start();
    const auto mask = [&](const pf::Color3B& color, int tag) {
        pf::Node* node = pf::Node::create();
        node->setColor(color);
        node->setTag(tag);
        // Neither target leads to this place, so a mask still found here was not moved.
        node->setPosition(-7, -7);
        field->addChild(node);
        field->masks.push_back(node);
        return node;
    };
    pf::Node* onEvent = mask({0, 0, 1}, 5);
    pf::Node* onTile = mask({13, 5, 0}, 0);
    pf::Node* lost = mask({0, 0, 255}, 99);
    // The update must pass over an empty entry in the list.
    field->masks.push_back(nullptr);
    f.step();
    const pf::Vec2 map = field->tiledMap->getPosition();
    // Masks are children of the field and not of the map, so the map's offset has to be added. The
    // 16 is half a tile, upwards.
    EXPECT_EQ(onEvent->getPosition(), field->getEvent(5)->getPosition() + map + pf::Vec2(0, 16));
    EXPECT_EQ(onTile->getPosition(), field->getMapPositionFromTilePos({13, 5}) + map + pf::Vec2(0, 16));
    EXPECT_EQ(lost->getPosition(), pf::Vec2(-7, -7));
    // Moves the event off its tile by a few points, which a mask placed by tile would miss.
    field->getEvent(5)->setPosition(field->getEvent(5)->getPosition() + pf::Vec2(3, 1));
    f.step();
    EXPECT_EQ(onEvent->getPosition(), field->getEvent(5)->getPosition() + map + pf::Vec2(0, 16));
}
