// The new game in place, carrying chosen parts of the game being left, and the way back to the
// title.
#include <algorithm>
#include <string>
#include <vector>

#include "data/DataBase.h"
#include "data/GC.h"
#include "data/GameState.h"
#include "data/RunningGame.h"
#include "data/SaveLoad.h"
#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "platform/services/Log.h"
#include "text/TagString.h"

namespace {

using Game = STRUCT_CURRENT_GAME_SET;

constexpr int kLeftSlot = -1;  // the automatic slot holds the game being left

std::string valueOf(const std::string& text, const char* key) { return CF::getTagValue(text, key, "\n"); }

// Whether the words hold the word; a matched word is taken out when `consume` is set, so that a
// longer money word does not count as a shorter one inside it as well.
bool takeWord(std::string& words, const std::string& word, bool consume) {
    const size_t at = words.find(word);
    if (at == std::string::npos) return false;
    if (consume) words.erase(at, word.size());
    return true;
}

// The quest rows of the game being left, all or the completed ones, into the working slot.
void copyQuests(bool completedOnly) {
    const std::string sql =
        "INSERT OR REPLACE INTO save.table_quest (no, status, is_get, unread, game_no) "
        "SELECT no, status, is_get, unread, 0 FROM save.table_quest WHERE game_no = ?1" +
        std::string(completedOnly ? " AND is_get > 0" : "");
    DataBase::writeBatch([&](sqlite3* db) { return DataBase::execSql(db, sql, {std::int64_t{kLeftSlot}}); });
}

// Carries what the words of "引き継ぎ:" name, in their order; true when the party came along.
bool carryWords(std::string words, const Game& left, Game& next) {
    if (takeWord(words, "アイテム", false)) next.items = left.items;
    const bool party = takeWord(words, "仲間", false);
    if (party) next.party_nos = left.party_nos;
    if (takeWord(words, "ステータス", false)) next.characters = left.characters;
    if (takeWord(words, "消費レアお金", true)) next.consumed_rare_money = left.consumed_rare_money;
    if (takeWord(words, "レアお金", true)) next.rare_money = left.rare_money;
    if (takeWord(words, "消費お金", true)) next.consumed_money = left.consumed_money;
    if (takeWord(words, "お金取得率", true)) next.money_up_rate = left.money_up_rate;
    if (takeWord(words, "お金", false)) next.money = left.money;
    if (takeWord(words, "装備", false)) next.equips = left.equips;
    if (takeWord(words, "クエスト済", false)) copyQuests(true);
    if (takeWord(words, "クエスト全", false)) copyQuests(false);
    if (takeWord(words, "エクストラレベル", false)) next.extra_level = left.extra_level;
    return party;
}

// The flags of the game being left whose names match a piece ("*" for any run of letters) into
// the working slot; every flag when the text holds no piece. Names reach SQL only as values.
void copyFlags(const std::string& text) {
    const std::vector<std::string> pieces = CF::toVectorString(text, ",");
    std::string sql =
        "INSERT OR REPLACE INTO save.table_flag (flag_name, flag_value, game_no) "
        "SELECT flag_name, flag_value, 0 FROM save.table_flag WHERE game_no = ?1";
    std::vector<std::string> names;
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::string name = pieces[i];
        const bool pattern = name.find('*') != std::string::npos;
        CF::replaceStr(name, "*", "%");
        sql += (i == 0 ? " AND (" : " OR ") + std::string(pattern ? "flag_name LIKE ?" : "flag_name = ?") +
               std::to_string(i + 2);
        names.push_back(std::move(name));
    }
    if (!pieces.empty()) sql += ")";
    const bool copied = DataBase::writeBatch([&](sqlite3* db) {
        sqlite3_stmt* statement = nullptr;
        if (!DataBase::runSql(db, &statement, sql)) return false;
        bool bound = sqlite3_bind_int(statement, 1, kLeftSlot) == SQLITE_OK;
        for (size_t i = 0; bound && i < names.size(); ++i) {
            bound = sqlite3_bind_text(statement, int(i + 2), names[i].c_str(), int(names[i].size()),
                                      SQLITE_TRANSIENT) == SQLITE_OK;
        }
        const bool done = bound && sqlite3_step(statement) == SQLITE_DONE;
        DataBase::resetStmt(&statement);
        return done;
    });
    if (!copied) pf::Log::line("#ニューゲーム: the flags could not be carried over");
}

// The named variables of the game being left over the content's defaults; the running game's
// list is rebuilt on the way.
std::vector<STRUCT_VARIABLE> carryVariables(const std::string& text, Game& running) {
    std::vector<STRUCT_VARIABLE> carried;
    for (const std::string& name : CF::toVectorString(text, ",")) {
        const auto found = std::find_if(running.variables.begin(), running.variables.end(),
                                        [&](const STRUCT_VARIABLE& v) { return v.variable_name == name; });
        if (found == running.variables.end()) {
            pf::Log::line("#ニューゲーム: no variable " + name + " to carry over");
            continue;
        }
        carried.push_back(*found);
    }
    running.variables.clear();
    CF::initVariable();
    for (const STRUCT_VARIABLE& v : carried) CF::setVariable(v.variable_name, v.variable_value);
    return running.variables;
}

std::vector<STRUCT_TIMER> carryTimers(const std::string& text, const Game& left) {
    const std::vector<std::string> tags = CF::toVectorString(text, ",");
    std::vector<STRUCT_TIMER> carried;
    for (const STRUCT_TIMER& timer : left.timers) {
        if (std::find(tags.begin(), tags.end(), timer.tag) != tags.end()) carried.push_back(timer);
    }
    return carried;
}

// The field stays where it is, so the new game stands there too until the script moves it.
void keepPlace(const Game& left, Game& next) {
    next.map_type = left.map_type;
    next.map_name = left.map_name;
    next.map_display_name = left.map_display_name;
    next.map_pos_x = left.map_pos_x;
    next.map_pos_y = left.map_pos_y;
    next.map_direction = left.map_direction;
}

}  // namespace

void Dungeon::runEventNewGameSet(const std::string& line) {
    Game* running = runningGame();
    if (!running) {
        feedBackEvent();
        return;
    }
    const std::string words = valueOf(line, "引き継ぎ:");
    const std::string flags = valueOf(line, "フラグ:");
    const std::string variables = valueOf(line, "変数:");
    const std::string timers = valueOf(line, "タイマー:");

    if (player) storePlayerPosition();
    if (!CF::saveTmpDbAndCopyTo({kLeftSlot})) pf::Log::line("#ニューゲーム: the game being left could not be saved");
    DataBase::removeData(0);

    Game next;
    next.reset();
    const bool partyCarried = carryWords(words, *running, next);
    if (!flags.empty()) copyFlags(flags);
    if (!variables.empty()) next.variables = carryVariables(variables, *running);
    if (!timers.empty()) next.timers = carryTimers(timers, *running);
    next.ending_count = running->ending_count;
    next.player_name = running->player_name;
    next.tmp_game_no = running->tmp_game_no;
    keepPlace(*running, next);
    *running = next;
    if (!partyCarried) CF::setEntryParty(GC::FIRST_CHARA_NO);

    // Skills, default variables and the bare leader belong to the saved new game as well.
    CF::initSkillData();
    CF::initVariable();
    if (!running->party_nos.empty()) {
        const int leader = running->party_nos.front();
        CF::setEquipOfCharacter(leader, 0);
        CF::setCharacter(leader);
    }
    if (!CF::saveTmpDbAndCopyTo({kLeftSlot})) pf::Log::line("#ニューゲーム: the new game could not be saved");
    feedBackEvent();
}

void Dungeon::runEventGoTitle(const std::string&) {
    pf::MenuItem* swallower =
        pf::ImageMenuItem::create(pf::ColorLayer::create({0, 0, 0, 0}, visibleSize.width, visibleSize.height));
    swallower->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    pf::Menu* blocker = pf::Menu::create({swallower});
    blocker->setPosition(0, 0);
    addChild(blocker, Z_BLOCKER);
    if (bool* skip = runningState().skipInterstitialOnce) *skip = true;
    goTitle();
}
