// Which quests and pieces of equipment the windows list for the running game.
#pragma once

#include <algorithm>
#include <vector>

#include "data/GameRecords.h"

namespace windows {

// Listed for the party leader (an empty party lists nothing) and not beyond the game's extra
// level.
inline bool isShownToLeader(const std::vector<int>& visibleCharacterNos, int extraLevel,
                            const STRUCT_CURRENT_GAME_SET& game) {
    if (game.party_nos.empty()) return false;
    return std::find(visibleCharacterNos.begin(), visibleCharacterNos.end(), game.party_nos.front()) !=
               visibleCharacterNos.end() &&
           extraLevel <= game.extra_level;
}

}  // namespace windows
