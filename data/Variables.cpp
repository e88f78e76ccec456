// Script variables: values of one game kept in the running game, and cross-game values that are
// also written to the player database as soon as they change.
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/DataBase.h"
#include "data/RunningGame.h"
#include "data/Variables.h"
#include "text/TagString.h"

namespace {

bool isDelimited(const std::string& name) {
    return !name.empty() && name.front() == '%' && name.back() == '%';
}

std::string localForm(const std::string& name) {
    std::string local = name;
    CF::toLocalVariableFormat(local);
    return local;
}

STRUCT_VARIABLE* findVariable(STRUCT_CURRENT_GAME_SET& game, const std::string& localName) {
    const auto found =
        std::find_if(game.variables.begin(), game.variables.end(),
                     [&](const STRUCT_VARIABLE& v) { return v.variable_name == localName; });
    return found == game.variables.end() ? nullptr : &*found;
}

// Stores under a one-percent name into `variable`, the one of that name, or a new one when null;
// the value keeps its placeholders, in one-percent form too.
void storeVariable(STRUCT_CURRENT_GAME_SET& game, STRUCT_VARIABLE* variable, const std::string& localName,
                   const std::string& value, bool append) {
    const std::string text = localForm(value);
    if (variable) {
        if (append) {
            variable->variable_value += text;
        } else {
            variable->variable_value = text;
        }
    } else {
        game.variables.push_back({localName, text});
    }
    // The mirror takes the text passed, also when it was appended.
    if (localName == game.player_name_org && game.player_name != text) game.player_name = text;
}

void storeVariable(STRUCT_CURRENT_GAME_SET& game, const std::string& localName, const std::string& value,
                   bool append) {
    storeVariable(game, findVariable(game, localName), localName, value, append);
}

void writeToPlayerDatabase(const std::string& sql,
                           std::initializer_list<DataBase::SqlValue> values) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (DataBase::openDb(&db)) DataBase::execSql(db, sql, values);
    DataBase::closeDb(db, &statement);
}

// Leading white space, an optional sign and digits; 0 when there are none. The magnitude stops
// far beyond the 32-bit range, where the caller clamps anyway.
std::int64_t readLeadingInteger(const std::string& text) {
    size_t pos = 0;
    const auto isWhiteSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (pos < text.size() && isWhiteSpace(text[pos])) ++pos;
    const bool negative = pos < text.size() && text[pos] == '-';
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
    constexpr std::int64_t kMagnitudeCap = std::int64_t{1} << 40;
    std::int64_t magnitude = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        magnitude = std::min(magnitude * 10 + (text[pos] - '0'), kMagnitudeCap);
    }
    return negative ? -magnitude : magnitude;
}

}  // namespace

void CF::setVariable(const std::string& name, const std::string& value, bool append) {
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    if (!game || !isDelimited(name)) return;
    const std::string local = localForm(name);
    if (local != name) {
        setGlobalVariable(name, value, append, true);
        return;
    }
    storeVariable(*game, local, value, append);
}

void CF::setVariables(const std::vector<std::pair<std::string, std::string>>& values) {
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    if (!game) return;
    // A load sets hundreds: each is found through the index, not by a walk through all of them.
    std::unordered_map<std::string, size_t> positions;
    size_t indexed = 0;
    const auto indexNew = [&] {
        for (; indexed < game->variables.size(); ++indexed)
            positions.try_emplace(game->variables[indexed].variable_name, indexed);
    };
    for (const auto& [name, value] : values) {
        indexNew();
        if (!isDelimited(name)) continue;
        const std::string local = localForm(name);
        if (local != name) {
            setGlobalVariable(name, value, false, true);
            continue;
        }
        const auto found = positions.find(local);
        storeVariable(*game, found == positions.end() ? nullptr : &game->variables[found->second], local, value,
                      false);
    }
}

void CF::setGlobalVariable(const std::string& name, const std::string& value, bool append,
                           bool write) {
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    const std::string local = localForm(name);
    if (!game || !isDelimited(local)) return;
    const std::string before = getVariable(local);
    storeVariable(*game, local, value, append);
    std::vector<std::string>& globals = game->global_variable_names;
    if (std::find(globals.begin(), globals.end(), local) == globals.end()) globals.push_back(local);

    const std::string after = getVariable(local);
    if (write && after != before) {
        writeToPlayerDatabase(
            "INSERT OR REPLACE INTO save.table_global_variable (variable_name, variable_value) "
            "VALUES (?1, ?2)",
            {name, after});
    }
}

void CF::setVariableInt(const std::string& name, int number, bool add) {
    const std::int64_t base = add ? readLeadingInteger(getVariable(name)) : 0;
    const std::int64_t sum = std::clamp<std::int64_t>(base + number, INT_MIN, INT_MAX);
    setVariable(name, std::to_string(sum), false);
}

std::string CF::getVariable(const std::string& name) {
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    if (!game) return "";
    const STRUCT_VARIABLE* variable = findVariable(*game, localForm(name));
    if (!variable) return "";
    std::string value = variable->variable_value;
    conversionString(value);
    return value;
}

void CF::setVariableErase(const std::string& name) {
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    if (!game) return;
    if (localForm(name) != name) {
        setGlobalVariableErase(name);
        return;
    }
    std::erase_if(game->variables,
                  [&](const STRUCT_VARIABLE& v) { return v.variable_name == name; });
}

void CF::setGlobalVariableErase(const std::string& name) {
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    if (!game) return;
    const std::string local = localForm(name);
    if (std::erase(game->global_variable_names, local) == 0) return;
    // Left in the list, the value would be saved with this game's slot at the next save.
    std::erase_if(game->variables,
                  [&](const STRUCT_VARIABLE& v) { return v.variable_name == local; });
    writeToPlayerDatabase("DELETE FROM save.table_global_variable WHERE variable_name = ?1",
                          {name});
}
