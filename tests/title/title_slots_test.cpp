/*
 * Checks what the title does to the save database: which icons it builds from the rows, how a
 * reorder or a delete renumbers the slots, and how tapping an icon prepares the running game.
 * Games move between slots by copying, with slot -10 as scratch space for the dragged one, slot 0
 * as the working slot and slot -1 as the automatic save, which names its owner by number. Triggers
 * in the database refuse chosen copies to show that an interrupted operation loses no game and
 * that the next one clears the scratch slot. Most tests work on small sets of games whose names
 * carry the number of the slot they started in.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/DataBase.h"
#include "data/GC.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/services/Log.h"
#include "tests/support/SaveSlotRows.h"
#include "tests/title/TitleOnField.h"
#include "title/SmartTitle.h"

namespace {

using namespace testenv::saveslots;
using testenv::TitleOnField;
using Sounds = std::vector<std::string>;

// The digit after the g is the original slot number; the reorder test cuts it out again to find
// the picture stamp that belongs to the game.
std::string gameName(int slot) { return "g" + std::to_string(slot); }

// Distinct games in the slots, each owning itself, with a picture folder of its own; the
// automatic save (a copy of its owner's game, "auto") when the owner is above 0.
void saveGames(const std::vector<int>& slots, int automaticOwner = 0) {
    for (int slot : slots) {
        // The day equals the slot number, so the highest slot is the newest save and gets the
        // badge. This works for one-digit slots only, as the date format has two places for the
        // day.
        fillSlot(slot, gameName(slot), slot, "2024/01/0" + std::to_string(slot) + " 10:00:00");
        // The picture holds the game's name and the folder's stamp ends in the slot number, so a
        // folder that ends up with another game can be recognised.
        makePictures(slot, "17000000" + std::to_string(slot), {{"shot.png", gameName(slot)}});
    }
    // An hour older than slot 1, the oldest numbered save, so the automatic save does not take the
    // badge unless a case dates it later.
    if (automaticOwner > 0) fillSlot(-1, "auto", automaticOwner, "2024/01/01 09:00:00");
}

// Slot -> game for the slots 1 to 7 that hold one.
std::map<int, std::string> numberedGames() {
    std::map<int, std::string> games;
    for (int slot = 1; slot <= 7; ++slot) {
        // Empty slots are left out of the map, so comparing it also checks where the gaps are.
        if (const std::string game = gameIn(slot); !game.empty()) games[slot] = game;
    }
    return games;
}

// Searches depth first, since the character may sit at any depth below the icon.
bool holdsACharacter(const pf::Node& node) {
    for (const pf::Node* child : node.getChildren()) {
        if (dynamic_cast<const CEvent*>(child) || holdsACharacter(*child)) return true;
    }
    return false;
}

// What each icon shows, by its tag: "<tag>@<cell> <name>[ badge][ star]".
std::vector<std::string> iconsShown(const SmartTitle& title) {
    std::vector<std::string> shown;
    for (pf::Node* icon : title.iconLayer()->getChildren()) {
        // Icons are the children with z-order 1; anything else on the layer is passed over.
        if (icon->getLocalZOrder() != 1) continue;
        const pf::Vec2& at = icon->getPosition();
        // Four columns of 80 and two rows split at y 240. An icon at (120, 300) gives int(1.5) + 1
        // = 2, and one at (280, 200) gives 3 + 1 + 4 = 8.
        const int cell = int(at.x / 80) + 1 + (at.y < 240 ? 4 : 0);
        std::string line = std::to_string(icon->getTag()) + "@" + std::to_string(cell);
        for (pf::Node* part : icon->getChildren()) {
            // The space is added even for an empty text, which is why a save without a name is
            // expected as "2@2 " with a blank at the end.
            if (auto* label = dynamic_cast<pf::Label*>(part)) line += " " + label->getString();
        }
        if (icon->getChildByName("badge")) line += " badge";
        if (holdsACharacter(*icon)) line += " character";
        for (pf::Node* part : icon->getChildren()) {
            // The star has no name to look for, so it is recognised by its yellow colour.
            if (part->getColor() == pf::Color3B(255, 255, 0)) line += " star";
        }
        shown.push_back(line);
    }
    return shown;
}

TEST(TitleSlotsTest, TheGridShowsEachSaveInItsCellNewDataInTheFirstFreeOneAndTheOwnedAutomaticSave) {
    struct Case {
        const char* name;
        std::function<void()> rows;
        std::vector<std::string> icons;
        int newDataNumber;
    };
    // The expected icons are in drawing order: numbered saves, then new data, then the automatic
    // save, which always takes cell 8. With seven saves there is no free cell, so new data gets
    // number 8 and no icon.
    const Case cases[] = {
        {"no saves", [] {}, {"1@1 NEW DATA"}, 1},
        {"slots 1, 2 and 4", [] { saveGames({1, 2, 4}); }, {"1@1 g1", "2@2 g2", "4@4 g4 badge", "3@3 NEW DATA"}, 3},
        {"all seven and the automatic save of slot 3",
         [] { saveGames({1, 2, 3, 4, 5, 6, 7}, 3); },
         {"1@1 g1", "2@2 g2", "3@3 g3", "4@4 g4", "5@5 g5", "6@6 g6", "7@7 g7 badge", "-1@8 auto"},
         8},
        {"an automatic save of no numbered slot has no icon", [] { saveGames({1}, 0), fillSlot(-1, "auto", 0); },
         {"1@1 g1", "2@2 NEW DATA"}, 2},
        {"the newest date shared with the automatic save gives the numbered save the badge",
         [] {
             // Both rows carry the same date, so only the rule for ties can put the badge on slot
             // 2.
             fillSlot(2, "two", 2, "2025/01/01 00:00:00", "", 1);
             fillSlot(-1, "auto", 2, "2025/01/01 00:00:00");
         },
         {"2@2 two badge star", "1@1 NEW DATA", "-1@8 auto"},
         1},
        {"the automatic save alone is the newest",
         [] {
             saveGames({1});
             fillSlot(-1, "auto", 1, "2025/01/01 00:00:00");
         },
         {"1@1 g1", "2@2 NEW DATA", "-1@8 auto badge"},
         2},
        {"rows outside -1 to 7, NULL texts and a proper prefix of the newest date",
         [] {
             saveGames({1});
             // Dated far ahead of the others, these two rows would take the badge if they were not
             // ignored.
             fillSlot(9, "nine", 9, "2099/01/01 00:00:00");
             fillSlot(-5, "minus", -5, "2099/01/01 00:00:00");
             fillSlot(2, "two", 2, "2024/01/01 10:00:00");
             // The shortened date is the start of slot 1's "2024/01/01 10:00:00" and so sorts
             // before it; the badge stays with slot 1.
             exec("UPDATE table_save SET date = '2024/01/01 10:00', player_name = NULL, player_path = NULL "
                  "WHERE game_no = 2");
         },
         {"1@1 g1 badge", "2@2 ", "3@3 NEW DATA"},
         3},
        {"a save database without its save table", [] { exec("DROP TABLE table_save"); }, {"1@1 NEW DATA"}, 1},
        {"a player sprite that loads and one that does not, and an owner without a row",
         [] {
             fillSlot(1, "g1", 1, "2024/01/01 10:00:00", "hero.png");
             fillSlot(2, "g2", 2, "2024/01/01 09:00:00", "missing.png");
             // Owner 5 has no row but is a valid slot number, which is enough for the icon to
             // show; owner 0 in the case further up is not.
             fillSlot(-1, "auto", 5, "2024/01/01 08:00:00", "missing.png");
         },
         {"1@1 g1 badge character", "2@2 g2", "3@3 NEW DATA", "-1@8 auto"},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleOnField t(c.rows);
        EXPECT_EQ(iconsShown(*t.title), c.icons);
        EXPECT_EQ(t.title->newDataRecord().game_no, c.newDataNumber);
    }
}

TEST(TitleSlotsTest, RenumberingAfterADragKeepsEveryGameWithItsPicturesAndItsAutomaticSave) {
    // One drag: the save that is moved, the save whose cell it is dropped on, then the expected
    // games by slot and the number the automatic save should name afterwards.
    struct Case {
        const char* name;
        std::vector<int> saved;
        int automaticOwner;
        int dragged;
        int ontoCellOf;
        std::map<int, std::string> games;
        int automaticOwnerAfter;
    };
    // A drag inserts and does not swap: 4 onto 2 gives the order 1, 4, 2, 3, 5, so g2 and g3 each
    // move down one slot. Numbers are then given from 1 without gaps: 6 onto 1 among 1, 3, 6 gives
    // g6, g1, g3 in slots 1 to 3.
    const Case cases[] = {
        {"2 onto 4", {1, 2, 3, 4, 5}, 0, 2, 4, {{1, "g1"}, {2, "g3"}, {3, "g4"}, {4, "g2"}, {5, "g5"}}, 0},
        {"4 onto 2", {1, 2, 3, 4, 5}, 0, 4, 2, {{1, "g1"}, {2, "g4"}, {3, "g2"}, {4, "g3"}, {5, "g5"}}, 0},
        {"the automatic save follows 4 onto 2", {1, 2, 3, 4, 5}, 4, 4, 2,
         {{1, "g1"}, {2, "g4"}, {3, "g2"}, {4, "g3"}, {5, "g5"}}, 2},
        {"onto its own cell", {1, 2, 3}, 2, 2, 2, {{1, "g1"}, {2, "g2"}, {3, "g3"}}, 2},
        {"gaps close up", {1, 3, 6}, 3, 6, 1, {{1, "g6"}, {2, "g1"}, {3, "g3"}}, 3},
        {"two saves after a gap", {2, 5}, 0, 5, 2, {{1, "g5"}, {2, "g2"}}, 0},
        {"an automatic save of a slot without a row belongs to none once another game takes that number",
         {1, 3}, 2, 3, 1, {{1, "g3"}, {2, "g1"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleOnField t([&] { saveGames(c.saved, c.automaticOwner); });
        const auto before = slotRows(c.dragged);
        // The two steps of a drag without the touches: swapData changes the order of the list, and
        // updateData carries that order over to the slots.
        t.title->swapData(t.title->getSaveData(c.dragged).rect, t.title->getSaveData(c.ontoCellOf).rect);
        t.title->updateData();
        EXPECT_EQ(numberedGames(), c.games);
        for (const auto& [slot, game] : c.games) {
            // A game stores its own slot number too, and it has to change along with the slot, or
            // the game would later belong to the wrong one.
            EXPECT_EQ(tmpGameNoOf(slot), slot) << slot;
            // For g3 the stamp must still be 170000003 wherever the game now lives, which shows
            // that the folder moved with it unchanged.
            EXPECT_EQ(pictures(slot), (Pictures{{"shot.png", game}, {"update.txt", "17000000" + game.substr(1)}}))
                << slot;
        }
        // The scratch slot has to be empty after a completed reorder, in its rows as well as its
        // pictures.
        EXPECT_EQ(gameIn(-10), "");
        EXPECT_EQ(pictures(-10), std::nullopt);
        if (c.automaticOwner > 0) {
            EXPECT_EQ(tmpGameNoOf(-1), c.automaticOwnerAfter);
        }
        // A drop in place must leave the rows exactly as they were, which the game names alone
        // would not show.
        if (c.dragged == c.ontoCellOf) {
            EXPECT_EQ(slotRows(c.dragged), before);
        }
        std::vector<int> order;
        for (const auto& record : t.title->slotList()) order.push_back(record.game_no);
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << "the icons were read again";
    }
}

TEST(TitleSlotsTest, DeletingASlotClosesTheGapAndTakesItsAutomaticSaveAlong) {
    struct Case {
        const char* name;
        std::vector<int> saved;
        int automaticOwner;
        int deleted;
        std::map<int, std::string> games;
        std::optional<int> automaticOwnerAfter;  // nullopt: no automatic save left
    };
    // Later games move down to fill the gap, and the owner number follows its game: with slot 2 of
    // 4 deleted, g4 goes from 4 to 3 and so does the owner. Deleting the owner removes the
    // automatic save, while deleting -1 leaves the numbered slots alone.
    const Case cases[] = {
        {"slot 2 of 4", {1, 2, 3, 4}, 4, 2, {{1, "g1"}, {2, "g3"}, {3, "g4"}}, 3},
        {"the automatic save's owner", {1, 2, 3, 4}, 3, 3, {{1, "g1"}, {2, "g2"}, {3, "g4"}}, std::nullopt},
        {"the automatic save alone", {1, 2}, 2, -1, {{1, "g1"}, {2, "g2"}}, std::nullopt},
        {"the last slot shifts nothing", {1, 2, 3, 4}, 1, 4, {{1, "g1"}, {2, "g2"}, {3, "g3"}}, 1},
        {"gaps close up", {1, 3, 5}, 5, 1, {{1, "g3"}, {2, "g5"}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleOnField t([&] { saveGames(c.saved, c.automaticOwner); });
        t.title->deleteData(c.deleted);
        EXPECT_EQ(numberedGames(), c.games);
        for (const auto& [slot, game] : c.games) EXPECT_EQ(tmpGameNoOf(slot), slot) << slot;
        // A missing row reads as no value, so this one comparison covers both the new owner number
        // and a removed automatic save.
        EXPECT_EQ(tmpGameNoOf(-1), c.automaticOwnerAfter);
        if (!c.automaticOwnerAfter) {
            EXPECT_EQ(pictures(-1), std::nullopt);
        }
        EXPECT_EQ(gameIn(-10), "");
        // The list holds the numbered saves only, without the automatic save and the new data
        // entry.
        EXPECT_EQ(t.title->slotList().size(), c.games.size());
    }
}

// From the n-th copy on every copy fails, as on a full disk: each insert of a summary row counts
// one copy, and a refused one is rolled back with its count.
void failCopiesFrom(int n) {
    // With n = 2 the first insert raises the count to 1 and passes. The second makes it 2 and is
    // aborted, which puts the count back to 1, so the third fails in the same way. It has to be
    // set up after the games are saved, or their inserts would be counted as well.
    exec("CREATE TABLE copy_count (n INTEGER); INSERT INTO copy_count VALUES (0);"
         "CREATE TRIGGER count_copies BEFORE INSERT ON table_save BEGIN "
         "UPDATE copy_count SET n = n + 1; "
         "SELECT RAISE(ABORT, 'refused') WHERE (SELECT n FROM copy_count) >= " + std::to_string(n) + "; END;");
}

// The trigger goes first because it uses the table.
void healCopies() { exec("DROP TRIGGER count_copies; DROP TABLE copy_count;"); }

TEST(TitleSlotsTest, ACopyThatFailsPartWayLosesNoGameAndTheNextOperationRescuesTheScratchSlot) {
    const std::multiset<std::string> all = {"g1", "g2", "g3", "g4", "g5"};
    // Dragging 2 onto 4 copies four times: 2 to the scratch slot, 3 to 2, 4 to 3, the scratch slot to 4.
    for (int failing = 1; failing <= 4; ++failing) {
        SCOPED_TRACE(failing);
        TitleOnField t([] { saveGames({1, 2, 3, 4, 5}, 2); });
        failCopiesFrom(failing);
        pf::Log::clear();
        t.title->swapData(t.title->getSaveData(2).rect, t.title->getSaveData(4).rect);
        t.title->updateData();
        // An interrupted reorder leaves duplicates, so the games are compared as a set. If the
        // third copy fails, g3 is in slots 2 and 3 and g2 is in the scratch slot.
        const std::multiset<std::string> anywhere = t.gamesAnywhere();
        const std::set<std::string> found(anywhere.begin(), anywhere.end());
        EXPECT_EQ(found, std::set<std::string>(all.begin(), all.end())) << "every game is in some slot";
        EXPECT_TRUE(pf::Log::contains("save slots: copying slot")) << "one line says where it stopped";
        // Even after a failure the list has to show what the slots really hold, or the next drag
        // would start from a wrong order.
        for (const auto& record : t.title->slotList()) {
            EXPECT_EQ(gameIn(record.game_no), record.player_name);
        }
        healCopies();
        // A delete serves as the next operation: it first returns the scratch slot's game and then
        // removes slot 1, so g1 is the one game that may be gone.
        t.title->deleteData(1);
        const std::multiset<std::string> after = t.gamesAnywhere();
        EXPECT_EQ(gameIn(-10), "") << "the scratch slot's game went back";
        // At least one copy, because a duplicate from the interrupted reorder may still be there.
        for (const char* game : {"g2", "g3", "g4", "g5"}) EXPECT_GE(after.count(game), 1u) << game;
        EXPECT_EQ(after.count("g1"), 0u);
    }
}

TEST(TitleSlotsTest, AReorderWhoseCopyFailsEndsThereAndLeavesTheSlotNumbersAsTheyWere) {
    TitleOnField t([] { saveGames({1, 2, 3, 4}, 2); });
    // 2 to the scratch slot, 3 to 2 and 4 to 3 land; the scratch slot to 4 fails.
    failCopiesFrom(4);
    pf::Log::clear();
    t.title->swapData(t.title->getSaveData(2).rect, t.title->getSaveData(4).rect);
    t.title->updateData();
    // Slot 4 was to be overwritten last and keeps g4, which is also in slot 3 by now; g2 exists
    // only in the scratch slot.
    EXPECT_EQ(numberedGames(), (std::map<int, std::string>{{1, "g1"}, {2, "g3"}, {3, "g4"}, {4, "g4"}}));
    EXPECT_EQ(gameIn(-10), "g2");
    EXPECT_TRUE(pf::Log::contains("save slots: copying slot -10 to slot 4 failed"));
    EXPECT_TRUE(pf::Log::contains("save slots: the reorder ended early; slot numbers stay as they were"));
    // The stored numbers are rewritten only after the copies have succeeded, so the g3 now in slot
    // 2 still says 3.
    EXPECT_EQ(tmpGameNoOf(2), 3) << "the copied games keep their own numbers";
    EXPECT_EQ(tmpGameNoOf(3), 4);
    EXPECT_EQ(tmpGameNoOf(-1), 2) << "the automatic save still names its game";
}

TEST(TitleSlotsTest, ADeleteWhoseShiftFailsKeepsTheLastSlot) {
    TitleOnField t([] { saveGames({1, 2, 3, 4}); });
    // Slot 2 goes to slot 1, then 3 to 2 is refused. The last slot may be cleared only after a
    // complete shift; otherwise g4, which has not been copied, would be lost.
    failCopiesFrom(2);
    t.title->deleteData(1);
    EXPECT_EQ(numberedGames(), (std::map<int, std::string>{{1, "g2"}, {2, "g2"}, {3, "g3"}, {4, "g4"}}));
    EXPECT_TRUE(pf::Log::contains("save slots: copying slot 3 to slot 2 failed"));
}

TEST(TitleSlotsTest, ContinuingOrStartingAGameSetsUpTheRunningGameAndItsSlots) {
    // The tapped icon, the slot number the running game takes from it, and what the working and
    // the automatic slot hold afterwards.
    struct Case {
        const char* name;
        int tapped;
        int slotNumber;
        bool loaded;
        const char* working;    // the game in slot 0 once the tap is done
        const char* automatic;  // and in slot -1
    };
    // Continuing a numbered save overwrites the automatic save with that game. Continuing the
    // automatic save plays under its owner's number, 2, and a new game empties both slots.
    const Case cases[] = {
        {"slot 3", 3, 3, true, "g3", "g3"},
        {"the automatic save of slot 2", -1, 2, true, "auto", "auto"},
        {"NEW DATA numbered 4", 4, 4, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleOnField t([] { saveGames({1, 2, 3}, 2); });
        // The start map and position apply to a new game only, so they are checked just for the
        // case that loads nothing.
        GC::FIRST_MAP_NAME = "field";
        GC::FIRST_MAP_POS = {4, 5};
        t.h.tap(c.tapped == 4 ? t.title->newDataRecord().position : t.cellOf(c.tapped));
        EXPECT_EQ(t.h.takeSounds(), Sounds{"game_start.ogg"});
        // The rows before the field scene is built (it saves on entry after a new game).
        EXPECT_EQ(gameIn(0), c.working);
        EXPECT_EQ(gameIn(-1), c.automatic);
        // The slot behind the icon is only read: slot 2 still has g2 after its automatic save was
        // continued, and slot 4 stays empty because a new game has not been saved there yet.
        EXPECT_EQ(gameIn(c.tapped == -1 ? 2 : c.tapped), c.tapped == 4 ? "" : gameName(c.tapped == -1 ? 2 : c.tapped));
        EXPECT_EQ(t.h.game().tmp_game_no, c.slotNumber);
        EXPECT_EQ(t.h.game().is_load, c.loaded);
        if (!c.loaded) {
            EXPECT_EQ(t.h.game().map_name, "field");
            EXPECT_EQ(t.h.game().map_pos_x, 4);
            EXPECT_EQ(t.h.game().map_pos_y, 5);
        }
    }
}

TEST(TitleSlotsTest, StartingGrowsATileFromTheIconThenFadesToTheFieldThroughWhite) {
    TitleOnField t([] { saveGames({1}); });
    const pf::Vec2 cell = t.cellOf(1);
    t.h.tap(cell);
    // Read after the tap, as the transition below is expected to last exactly this long.
    const float fade = t.h.game().scene_fade_time;
    pf::Node* tile = nullptr;
    int blockers = 0;
    for (pf::Node* child : t.title->getChildren()) {
        // Two children share this z-order; only the tile is a colour layer, which is how it is
        // told apart from the blocker.
        if (child->getLocalZOrder() != 106) continue;
        ++blockers;
        if (dynamic_cast<pf::ColorLayer*>(child)) tile = child;
    }
    EXPECT_EQ(blockers, 2) << "the blocker and the tile";
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->getPosition(), cell);
    EXPECT_FLOAT_EQ(tile->getScale(), 0);
    EXPECT_EQ(tile->getColor(), pf::Color3B(235, 231, 215));
    t.frames(19);  // 0.3 s
    EXPECT_FLOAT_EQ(tile->getScale(), 1);
    EXPECT_EQ(tile->getPosition(), pf::Vec2(160, 240));
    EXPECT_FALSE(pf::Director::instance().isTransitioning()) << "0.05 s more first";
    // 22 frames in total are about 0.37 s, just past the 0.35 s of growing and waiting.
    t.frames(3);
    ASSERT_TRUE(pf::Director::instance().isTransitioning());
    const pf::Transition& transition = pf::Director::instance().lastTransition();
    EXPECT_EQ(transition.color, pf::Color3B::white());
    EXPECT_FLOAT_EQ(transition.duration, fade);
    // The fade's length in frames, cut to a whole number, plus two to be past its end: 0.5 s would
    // give 32.
    t.frames(int(fade * 60) + 2);
    EXPECT_NE(Dungeon::getRunning(), nullptr);
}

TEST(TitleSlotsTest, AContinueWhoseCopyFailsStaysOnTheTitle) {
    TitleOnField t([] { saveGames({1, 2}, 2); });
    // Only inserts into slot 0 are refused, so the saves stay readable and the copy into the
    // working slot is the step that fails.
    exec("CREATE TRIGGER refuse_slot BEFORE INSERT ON table_save WHEN NEW.game_no = 0 "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    pf::Log::clear();
    t.h.tap(t.cellOf(2));
    EXPECT_EQ(t.h.takeSounds(), Sounds{"cancel.ogg"});
    // The automatic save may be replaced only once the working slot is filled; a failed continue
    // must not cost the player that save.
    EXPECT_EQ(gameIn(-1), "auto");
    EXPECT_FALSE(t.h.game().is_load);
    // A start would have begun its transition after about 22 frames, so 60 are enough to rule one
    // out.
    t.frames(60);
    EXPECT_EQ(TitleOnField::findTitle(), t.title);
    EXPECT_TRUE(pf::Log::contains("title: slot 2 could not be loaded"));
    EXPECT_TRUE(t.title->isTouchable());
}

TEST(TitleSlotsTest, AContinueWhoseSlotCannotBeReadStaysOnTheTitleWithTheAutomaticSaveAsItWas) {
    TitleOnField t([] {
        saveGames({1, 2}, 1);
        // Here the failure comes from reading the game in the working slot, one step later than a
        // refused copy.
        makeUnreadableInTheWorkingSlot(gameName(2));
    });
    const auto automatic = slotRows(-1);
    pf::Log::clear();
    t.h.tap(t.cellOf(2));
    EXPECT_EQ(t.h.takeSounds(), Sounds{"cancel.ogg"});
    // All rows are compared and not just the name, so a partly overwritten automatic save would be
    // noticed.
    EXPECT_EQ(slotRows(-1), automatic);
    EXPECT_FALSE(t.h.game().is_load);
    t.frames(60);
    EXPECT_EQ(TitleOnField::findTitle(), t.title) << "no field";
    EXPECT_TRUE(pf::Log::contains("title: slot 2 could not be loaded"));
    // Touches have to be accepted again, or the player would be stuck on the title after the
    // failure.
    EXPECT_TRUE(t.title->isTouchable());
}

}  // namespace
