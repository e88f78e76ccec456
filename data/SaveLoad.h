// Saving and loading the running game.
#pragma once

#include <string>
#include <vector>

namespace CF {

// The running game is written to and read from the working slot 0 only; the automatic and
// numbered saves are copies of it (DataBase::copyData).

// Replaces slot 0's summary row and lists in one transaction; false (slot 0 unchanged) when
// any of it fails.
bool saveTmpDb();
// Replaces the running game by slot 0, or by a new game when the slot is empty. A slot that
// cannot be read whole gives a new game as well, and false.
bool loadTmpDb();
// Saves to slot 0 and copies it to each of the slots in one transaction: all of it lands or
// none of it does.
bool saveTmpDbAndCopyTo(const std::vector<int>& slots);
// Saves to slot 0 and copies it to the automatic slot and to the game's numbered slot, in one
// transaction; true only when all of it succeeded.
bool overwriteSave();
// Appends every content skill with a number above 0 to the skill table; false (nothing
// appended) when the skills cannot be read.
bool initSkillData();
// Loads the content's default variables into a game that has none.
void initVariable();
// Makes the content character the player character: its name and sprite file.
void setCharacter(int no);

}  // namespace CF
