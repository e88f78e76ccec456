// The party and its leader, who is always the player character, and the companions' sprites
// walking behind the player on the map.
#include <algorithm>
#include <string>
#include <vector>

#include "data/ContentRows.h"
#include "data/GameState.h"
#include "data/RowReader.h"
#include "data/RunningGame.h"
#include "data/SaveLoad.h"
#include "text/TagString.h"

namespace {

using Game = STRUCT_CURRENT_GAME_SET;

bool isInParty(const Game& game, int no) {
    return std::find(game.party_nos.begin(), game.party_nos.end(), no) != game.party_nos.end();
}

// Looks at the character records and not at the party list. Leaving the party erases only the
// number there, so a former member is still found here and rejoins with its old state.
bool hasJoinedBefore(const Game& game, int no) {
    return std::any_of(game.characters.begin(), game.characters.end(),
                       [no](const STRUCT_CHARACTER_DATA& c) { return c.no == no; });
}

// The state a character starts with when it first joins; false without a content row.
bool readNewCharacter(int no, STRUCT_CHARACTER_DATA& character) {
    character.no = no;
    // The order of the column names fixes the indexes used below: "hp" is 0 and "sex" is 4.
    return readContentRow("table_character", {"hp", "atk", "def", "name", "sex"}, no, [&](const RowReader& row) {
        row.readFloat(0, character.max_hp);
        // Must follow the read of max_hp, so that a new character starts at full health; a NULL hp
        // gives 0 for both.
        character.current_hp = character.max_hp;
        row.readFloat(1, character.atk);
        row.readFloat(2, character.def);
        row.readText(3, character.name);
        row.readText(4, character.sex);
    });
}

// Runs after the party changed: a new leader becomes the player character.
bool followLeader(const Game& game, int leaderBefore) {
    // Needs a party that is not empty. Both callers ensure it: one refuses to shrink a party below
    // one member, the other has just found its member in the list.
    const int leader = game.party_nos.front();
    if (leader == leaderBefore) return false;
    CF::setCharacter(leader);
    return true;
}

}  // namespace

void CF::setEntryParty(int no) {
    Game* game = runningGame();
    if (!game || isInParty(*game, no)) return;
    // Whoever enters an empty party becomes its leader, and so the player character.
    if (game->party_nos.empty()) setCharacter(no);
    if (hasJoinedBefore(*game, no)) {
        game->party_nos.push_back(no);
        return;
    }
    STRUCT_CHARACTER_DATA character;
    // A newcomer without a content row is not added to the party list or to the character records.
    if (!readNewCharacter(no, character)) return;
    game->party_nos.push_back(no);
    game->characters.push_back(std::move(character));
}

bool CF::setDeleteParty(int no) {
    Game* game = runningGame();
    // The last member cannot leave, so a leader remains after the erase.
    if (!game || game->party_nos.size() < 2) return false;
    const auto member = std::find(game->party_nos.begin(), game->party_nos.end(), no);
    if (member == game->party_nos.end()) return false;
    // Copied before the list changes, as the first place may hold someone else afterwards. From 3,
    // 5, 7, removing 3 makes 5 the leader and returns true; removing 5 also succeeds but returns
    // false, because 3 still leads.
    const int leaderBefore = game->party_nos.front();
    game->party_nos.erase(member);
    return followLeader(*game, leaderBefore);
}

bool CF::setHeadParty(int no) {
    Game* game = runningGame();
    if (!game) return false;
    const auto member = std::find(game->party_nos.begin(), game->party_nos.end(), no);
    if (member == game->party_nos.end()) return false;
    const int leaderBefore = game->party_nos.front();
    // Moves the member to the front and keeps the order of the others: 3, 5, 7 with 7 chosen
    // becomes 7, 3, 5. Choosing the present leader changes nothing.
    std::rotate(game->party_nos.begin(), member, member + 1);
    return followLeader(*game, leaderBefore);
}

bool CF::setEntryMapPartys(const std::string& file, bool onlyIfAbsent) {
    Game* game = runningGame();
    if (!game) return false;
    std::vector<std::string>& files = game->map_party_file_paths;
    // With onlyIfAbsent false, the same file may be listed several times.
    if (onlyIfAbsent && std::find(files.begin(), files.end(), file) != files.end()) return false;
    files.push_back(file);
    return true;
}

bool CF::setDeleteMapPartys(const std::string& file) {
    Game* game = runningGame();
    if (!game) return false;
    std::vector<std::string>& files = game->map_party_file_paths;
    const auto removed = std::remove(files.begin(), files.end(), file);
    // Must be decided before the erase, which invalidates the iterator. Every copy of the file
    // goes, not just the first.
    const bool any = removed != files.end();
    files.erase(removed, files.end());
    return any;
}
