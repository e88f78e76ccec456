/*
 * Drives the title's save icons with simulated touches and checks both what the screen shows and
 * what the save slots hold. A touch darkens the icon, and holding it for half a second lifts it
 * into move mode; from there a drag reorders the in-memory list, and the release writes the new
 * numbers to the slots or asks about a deletion. The list and the slots therefore differ during a
 * drag and must agree again after a drop, a cancelled touch or a refused delete. Several tests
 * compare a snapshot of the slot rows from before and after to prove that nothing was written.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/core/Director.h"
#include "tests/support/SaveSlotRows.h"
#include "tests/title/TitleOnField.h"
#include "platform/graphics/Label.h"
#include "title/SimpleSaveWindow.h"
#include "title/SmartTitle.h"
#include "toolkit/ConfirmWindow.h"

namespace {

using namespace testenv::saveslots;
using testenv::TitleOnField;
using Sounds = std::vector<std::string>;

// A point where a finger touches no icon and does not light the delete bar.
constexpr pf::Vec2 kOffEveryIcon{160, 400};
constexpr pf::Vec2 kOverTheBar{160, 470};

// Slot n holds game "gn" and owns itself. An owner above 0 adds the automatic save in slot -1,
// belonging to that slot.
void saveGames(const std::vector<int>& slots, int automaticOwner = 0) {
    for (int slot : slots) fillSlot(slot, "g" + std::to_string(slot), slot);
    if (automaticOwner > 0) fillSlot(-1, "auto", automaticOwner);
}

// A snapshot of the scratch slot -10, the automatic save and slots 1 to 7. Each row carries its
// slot number, so two games trading places would show as a difference.
std::vector<std::string> allSlotRows() {
    std::vector<std::string> rows;
    for (int slot : {-10, -1, 1, 2, 3, 4, 5, 6, 7}) {
        for (const std::string& row : slotRows(slot)) rows.push_back(std::to_string(slot) + " " + row);
    }
    return rows;
}

std::string questionOf(pf::Node* confirm) {
    const pf::Label* label = SimpleSaveWindow::getConfirmWindowLabel(confirm);
    return label ? label->getString() : "<none>";
}

// The slot numbers in list order. During a drag the records keep their old numbers in a new order;
// once the slots have been rewritten and read again the numbers ascend.
std::vector<int> listOrder(const SmartTitle& title) {
    std::vector<int> order;
    for (const auto& record : title.slotList()) order.push_back(record.game_no);
    return order;
}

TEST(TitleIconsTest, LiftingTheFingerBeforeHalfASecondIsATapAndAfterItTheIconIsLifted) {
    struct Case {
        int frames;  // of 1/60 s with the finger down
        bool lifted;
    };
    // 29 frames are 0.483 s and 31 are 0.517 s, one frame either side of the limit, so rounding in
    // the summed frame times cannot decide the result.
    for (const Case& c : {Case{29, false}, Case{31, true}}) {
        SCOPED_TRACE(c.frames);
        TitleOnField t([] { saveGames({1, 2}); });
        t.down(t.cellOf(2));
        EXPECT_NE(t.icon(2)->getChildByTag(10), nullptr) << "darkened while held";
        t.frames(c.frames);
        EXPECT_EQ(t.title->isMoveMode(), c.lifted);
        EXPECT_EQ(t.h.takeSounds(), c.lifted ? Sounds{"icon_move.ogg"} : Sounds{});
        if (c.lifted) {
            EXPECT_EQ(t.icon(2)->getOpacity(), 128);
            EXPECT_EQ(t.icon(2)->getChildByTag(10), nullptr);
            ASSERT_NE(t.title->moveArea(), nullptr);
            // Until the finger moves, the marked target is the cell the save came from.
            EXPECT_EQ(t.title->moveArea()->getPosition(), t.title->getSaveData(2).rect.origin);
            // 19 frames, about 0.32 s, let the delete bar finish sliding in before its height is
            // checked.
            t.frames(19);
            ASSERT_NE(t.title->getChildByTag(SmartTitle::kDeleteBarTag), nullptr);
            EXPECT_FLOAT_EQ(t.title->getChildByTag(SmartTitle::kDeleteBarTag)->getPositionY(), 430);
        }
        t.up(t.cellOf(2));
        // The icon may no longer be found after a tap, so its absence is accepted as well as an
        // icon without the dark cover.
        EXPECT_EQ(t.icon(2) ? t.icon(2)->getChildByTag(10) : nullptr, nullptr);
        EXPECT_EQ(t.h.takeSounds(), c.lifted ? Sounds{} : Sounds{"game_start.ogg"});
        EXPECT_EQ(t.h.game().tmp_game_no, c.lifted ? 0 : 2);
    }
}

TEST(TitleIconsTest, SlidingOffTheIconBeforeTheLiftCancelsTheHold) {
    TitleOnField t([] { saveGames({1, 2}); });
    const auto rows = allSlotRows();
    t.down(t.cellOf(1));
    t.move(kOffEveryIcon);
    EXPECT_EQ(t.icon(1)->getChildByTag(10), nullptr);
    // Twice the hold time: sliding off has to stop the timer for good, not just put it off.
    t.frames(60);
    EXPECT_FALSE(t.title->isMoveMode());
    t.up(kOffEveryIcon);
    EXPECT_TRUE(t.h.takeSounds().empty());
    EXPECT_EQ(TitleOnField::findTitle(), t.title);
    EXPECT_EQ(allSlotRows(), rows);
}

TEST(TitleIconsTest, NewDataCanBeDraggedButNeitherReordersNorDeletesAndGoesBackToItsCell) {
    TitleOnField t([] { saveGames({1, 2}); });
    const auto rows = allSlotRows();
    // With slots 1 and 2 taken the new data entry is numbered 3, which is the tag its icon is
    // found by below.
    const pf::Vec2 cell = t.title->newDataRecord().position;
    t.lift(cell);
    EXPECT_EQ(t.h.takeSounds(), Sounds{"icon_move.ogg"});
    // New data has nothing to reorder or delete, so lifting it brings up neither the target mark
    // nor the bar.
    EXPECT_EQ(t.title->moveArea(), nullptr);
    EXPECT_EQ(t.title->getChildByTag(SmartTitle::kDeleteBarTag), nullptr);
    t.move(t.cellOf(1));
    EXPECT_EQ(t.icon(3)->getPosition(), t.cellOf(1));
    t.move(kOverTheBar);
    t.up(kOverTheBar);
    // The icon is back in its cell with the release itself; no frame runs in between.
    EXPECT_EQ(t.icon(3)->getPosition(), cell);
    EXPECT_EQ(t.title->getChildByTag(SmartTitle::kDeleteConfirmTag), nullptr);
    EXPECT_EQ(allSlotRows(), rows);
}

TEST(TitleIconsTest, TheAutomaticSaveCanBeDeletedThroughTheBarButNotReordered) {
    TitleOnField t([] { saveGames({1, 2}, 2); });
    const pf::Vec2 cell = t.cellOf(-1);
    t.drag(cell, t.cellOf(1));
    // Hovering over another save's cell gives no target for the automatic save, while the bar is
    // there because it can be deleted.
    EXPECT_EQ(t.title->moveArea(), nullptr);
    ASSERT_NE(t.title->getChildByTag(SmartTitle::kDeleteBarTag), nullptr);
    t.up(t.cellOf(1));
    EXPECT_EQ(t.icon(-1)->getPosition(), cell);
    EXPECT_EQ(gameIn(1), "g1");
    EXPECT_EQ(gameIn(-1), "auto");

    t.drag(cell, kOverTheBar);
    t.up(kOverTheBar);
    pf::Node* confirm = t.title->getChildByTag(SmartTitle::kDeleteConfirmTag);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(questionOf(confirm), "确定要删除\n　auto　吗？");
    t.h.takeSounds();
    t.frames(6);
    ASSERT_TRUE(t.h.tapNode(t.h.findLabel("是", confirm)));
    EXPECT_EQ(t.h.takeSounds(), Sounds{"data_delete.ogg"});
    // Only slot -1 is emptied; slot 2, which owns the automatic save, keeps its game.
    EXPECT_EQ(gameIn(-1), "");
    EXPECT_EQ(gameIn(1), "g1");
    EXPECT_EQ(gameIn(2), "g2");
    EXPECT_EQ(t.icon(-1), nullptr);
}

TEST(TitleIconsTest, TheBarLightsUpUnderTheFingerAndADropElsewhereRenumbers) {
    TitleOnField t([] { saveGames({1, 2, 3, 4, 5}); });
    t.drag(t.cellOf(2), kOverTheBar);
    pf::Node* bar = t.title->getChildByTag(SmartTitle::kDeleteBarTag);
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->getChildByTag(1), nullptr) << "lit";
    t.move(t.cellOf(4));
    EXPECT_EQ(bar->getChildByTag(1), nullptr);
    // The dragged save is taken out and put in at the target's place, so 3 and 4 move up one. The
    // slots themselves stay untouched until the finger is lifted.
    EXPECT_EQ(listOrder(*t.title), (std::vector<int>{1, 3, 4, 2, 5}));
    EXPECT_EQ(t.icon(3)->getNumberOfRunningActions() + t.icon(4)->getNumberOfRunningActions(), 2)
        << "the icons between make room";
    t.up(t.cellOf(4));
    t.frames(20);
    EXPECT_EQ(t.title->getChildByTag(SmartTitle::kDeleteBarTag), nullptr) << "slid away";
    // The list 1, 3, 4, 2, 5 is numbered from 1 by position, so g3 lands in slot 2, g4 in slot 3
    // and g2 in slot 4.
    EXPECT_EQ(gameIn(2), "g3");
    EXPECT_EQ(gameIn(3), "g4");
    EXPECT_EQ(gameIn(4), "g2");
    EXPECT_EQ(listOrder(*t.title), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(TitleIconsTest, ACancelledDeleteLeavesListAndSlotsInStepAndALaterInPlaceDropChangesNothing) {
    TitleOnField t([] { saveGames({1, 2, 3, 4, 5}); });
    const auto rows = allSlotRows();
    // Passing over cell 4 first leaves the list as 1, 3, 4, 2, 5 before the drop on the bar, so
    // there is an order to take back.
    t.drag(t.cellOf(2), t.cellOf(4));
    t.move(kOverTheBar);
    t.up(kOverTheBar);
    EXPECT_EQ(listOrder(*t.title), (std::vector<int>{1, 2, 3, 4, 5})) << "read again";
    pf::Node* confirm = t.title->getChildByTag(SmartTitle::kDeleteConfirmTag);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(questionOf(confirm), "确定要删除\n　g2　吗？");
    t.frames(6);
    ASSERT_TRUE(t.h.tapNode(t.h.findLabel("否", confirm)));
    EXPECT_EQ(t.title->getChildByTag(SmartTitle::kDeleteConfirmTag), nullptr);

    // A drop in place also renumbers by the list, so an order left over from the refused delete
    // would be written to the slots here.
    t.drag(t.cellOf(3), t.cellOf(3));
    t.up(t.cellOf(3));
    EXPECT_EQ(allSlotRows(), rows);
}

TEST(TitleIconsTest, TouchesOffTheIconsASecondFingerAndACancelledTouchChangeNothing) {
    TitleOnField t([] { saveGames({1, 2, 3}); });
    const auto rows = allSlotRows();
    t.down(kOffEveryIcon);
    // 40 frames exceed the hold time, so it is the missing icon and not a short touch that keeps
    // move mode off.
    t.frames(40);
    t.up(kOffEveryIcon);
    EXPECT_FALSE(t.title->isMoveMode());
    EXPECT_TRUE(t.h.takeSounds().empty());

    t.drag(t.cellOf(1), t.cellOf(3));
    EXPECT_EQ(listOrder(*t.title), (std::vector<int>{2, 3, 1}));
    t.down(t.cellOf(2), 2);
    t.up(t.cellOf(2), 2);
    EXPECT_TRUE(t.title->isMoveMode()) << "the second finger is not followed";
    EXPECT_EQ(TitleOnField::findTitle(), t.title) << "and starts no game";

    // A cancelled touch drops the new order, where a release would have written it.
    t.cancel(t.cellOf(3));
    t.frames(20);
    EXPECT_FALSE(t.title->isMoveMode());
    EXPECT_EQ(t.title->getChildByTag(SmartTitle::kDeleteBarTag), nullptr);
    EXPECT_EQ(listOrder(*t.title), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(t.icon(1)->getPosition(), t.cellOf(1));
    EXPECT_EQ(allSlotRows(), rows);
}

TEST(TitleIconsTest, IconsComeInFromThreeTimesTheirSizeAndTakeTouchesOnceTheyHaveLanded) {
    TitleOnField t([] { saveGames({1}); });
    pf::Director::instance().replaceScene(SmartTitle::createScene());
    t.frames(2);
    // The replaced scene took the fixture's title with it, so the new one has to be looked up.
    SmartTitle* title = TitleOnField::findTitle();
    ASSERT_NE(title, nullptr);
    title->addMenu();
    EXPECT_FLOAT_EQ(title->iconLayer()->getScale(), 3);
    EXPECT_EQ(title->iconLayer()->getOpacity(), 0);
    EXPECT_FALSE(title->isTouchable());
    // The fade is over after about 0.32 s, while the shrinking is checked only after 64 frames in
    // total, about 1.07 s. Touches are refused until then.
    t.frames(19);
    EXPECT_EQ(title->iconLayer()->getOpacity(), 255);
    EXPECT_FALSE(title->iconLayer()->isCascadeOpacityEnabled());
    t.frames(45);
    EXPECT_FLOAT_EQ(title->iconLayer()->getScale(), 1);
    EXPECT_TRUE(title->isTouchable());
}

}  // namespace
