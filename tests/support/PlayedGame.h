// A game set whose fields all differ from the new-game defaults, for tests that must see every
// field copied, reset, saved or loaded.
#pragma once

#include "data/GameRecords.h"

namespace testenv {

// Slots 1 to `slots`, each with its own kind, flag and text; `seed` makes two menus differ.
STRUCT_CURRENT_GAME_SET::MapMenu distinctMenus(int slots, int seed);

// Sets every field that is not a list of records (the counters, names, map and music state,
// colours, number and text lists, menus) to a distinct value that a save keeps: whole positions,
// fractions a float holds exactly. The lists of records are left as they are.
void fillPlainFields(STRUCT_CURRENT_GAME_SET& game);

}  // namespace testenv
