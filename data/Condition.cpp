// The condition evaluator: one line "kind:left operator right" against the running game, the
// player and content databases, the field scene and one event sprite. It only reads.
#include <sqlite3.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "data/Condition.h"
#include "data/DataBase.h"
#include "data/FieldQuery.h"
#include "data/GameRecords.h"
#include "data/GameState.h"
#include "data/RunningGame.h"
#include "data/Variables.h"
#include "platform/services/NumberCast.h"
#include "platform/services/Random.h"
#include "platform/services/WallClock.h"
#include "text/TagString.h"

const std::string CF::opStr[6] = {"==", "!=", ">=", "<=", ">", "<"};

namespace {

// The operators by their index in CF::opStr.
enum class Op { Equal, NotEqual, GreaterEqual, LessEqual, Greater, Less, None };

constexpr int kOperatorCount = 6;

// A text cut at the first operator of the table that occurs in it anywhere, even when another
// operator stands further left.
struct OperatorSplit {
    Op op = Op::None;
    std::string before;  // unchanged
    std::string after;   // trimmed of spaces
};

OperatorSplit splitAtOperator(const std::string& text) {
    for (int i = 0; i < kOperatorCount; ++i) {
        const size_t at = text.find(CF::opStr[i]);
        if (at == std::string::npos) continue;
        return {static_cast<Op>(i), text.substr(0, at), CF::getTagValue(text, CF::opStr[i], "\n")};
    }
    return {};
}

bool isEquality(Op op) { return op == Op::Equal || op == Op::NotEqual; }

template <class T>
bool compare(const T& value, Op op, const T& other) {
    switch (op) {
        case Op::Equal: return value == other;
        case Op::NotEqual: return value != other;
        case Op::GreaterEqual: return value >= other;
        case Op::LessEqual: return value <= other;
        case Op::Greater: return value > other;
        case Op::Less: return value < other;
        case Op::None: break;
    }
    return false;
}

// ---- number readings ----

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// As CF::toInt, in 64 bits: leading white space, an optional sign, decimal digits; the rest is
// ignored, no digits read 0 and values beyond 64 bits saturate.
std::int64_t readLong(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// The longest decimal floating-point prefix (exponent allowed), 0 when there is none.
float readDecimal(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    if (!isDigit(digits[0]) && !(digits[0] == '.' && isDigit(digits[1]))) return 0;
    // strtod would also read "0x..." as a hexadecimal number; its decimal prefix is the 0.
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return 0;
    const double value = std::strtod(p, nullptr);
    if (value > FLT_MAX) return INFINITY;
    if (value < -FLT_MAX) return -INFINITY;
    return static_cast<float>(value);
}

bool isAllDigits(const std::string& text) { return std::all_of(text.begin(), text.end(), isDigit); }

// ---- the parsed line ----

struct Condition {
    std::string line;  // the whole line, placeholders expanded
    std::string left;
    Op op = Op::None;
    std::string right;
    pf::Node* node = nullptr;

    int number() const { return CF::toInt(right); }
};

template <class T>
bool contains(const std::vector<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// "==" asks whether the value is among them, "!=" whether it is not; other operators fail.
bool membership(bool isMember, Op op) {
    if (!isEquality(op)) return false;
    return op == Op::Equal ? isMember : !isMember;
}

// ---- kinds that read the databases ----

enum class Lookup { Row, NoRow, Failed };

// Runs one query on a connection of its own and tells whether its first step yields a row.
Lookup findRow(const std::string& sql, std::initializer_list<DataBase::SqlValue> values,
               std::string* firstColumn = nullptr) {
    Lookup found = Lookup::Failed;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (DataBase::openDb(&db) && DataBase::runSql(db, &statement, sql) &&
        DataBase::bindValues(statement, values)) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_ROW) {
            found = Lookup::Row;
            const unsigned char* text = firstColumn ? sqlite3_column_text(statement, 0) : nullptr;
            if (text) *firstColumn = reinterpret_cast<const char*>(text);
        } else if (step == SQLITE_DONE) {
            found = Lookup::NoRow;
        }
    }
    DataBase::closeDb(db, &statement);
    return found;
}

// The comparison written into a statement: "!=" asks for "=" and negates the answer. These
// fixed texts are the only part of a condition that ever becomes SQL text.
std::string sqlComparison(Op op) { return isEquality(op) ? "=" : CF::opStr[static_cast<int>(op)]; }

// Databases that cannot be used answer false for every operator, "!=" included.
bool answerOfRow(Lookup found, Op op) {
    if (found == Lookup::Failed) return false;
    const bool hasRow = found == Lookup::Row;
    return op == Op::NotEqual ? !hasRow : hasRow;
}

// Flag values are texts and compare as texts ("10" sorts before "9").
bool flagCondition(const Condition& c) {
    const std::string sql = "SELECT 1 FROM save.table_flag WHERE game_no = 0 AND flag_name = ?1 AND flag_value " +
                            sqlComparison(c.op) + " ?2";
    return answerOfRow(findRow(sql, {c.left, c.right}), c.op);
}

bool globalFlagCondition(const Condition& c) {
    const std::string sql =
        "SELECT 1 FROM save.table_global_flag WHERE flag_name = ?1 AND flag_value " + sqlComparison(c.op) + " ?2";
    return answerOfRow(findRow(sql, {c.left, c.right}), c.op);
}

bool questCondition(const Condition& c) {
    const std::string sql =
        "SELECT 1 FROM save.table_quest WHERE game_no = 0 AND is_get > 0 AND no " + sqlComparison(c.op) + " ?1";
    return answerOfRow(findRow(sql, {c.number()}), c.op);
}

bool achievementCondition(const Condition& c) {
    const std::string sql =
        "SELECT 1 FROM save.table_achievement WHERE is_get > 0 AND no " + sqlComparison(c.op) + " ?1";
    return answerOfRow(findRow(sql, {c.number()}), c.op);
}

// ---- kinds that read the running game ----
// Integer comparisons put the game's value on the left of the operator and N on its right.

bool variableCondition(const Condition& c) {
    if (c.left.empty()) return false;
    if (isEquality(c.op)) return compare(c.left, c.op, c.right);
    return compare(readDecimal(c.left), c.op, readDecimal(c.right));
}

// The owned entry named by number (digits only) or else by name; null when not owned.
template <class Entry>
const Entry* findOwned(const std::vector<Entry>& owned, const std::string& key) {
    const bool byNumber = isAllDigits(key);
    const int no = byNumber ? CF::toInt(key) : 0;
    const auto found = std::find_if(owned.begin(), owned.end(), [&](const Entry& entry) {
        return byNumber ? entry.no == no : entry.name == key;
    });
    return found == owned.end() ? nullptr : &*found;
}

bool itemCondition(const Condition& c) {
    const STRUCT_ITEM_DATA* item = findOwned(runningGameOrNewGame().items, c.left);
    return item && compare(item->qty, c.op, c.number());
}

bool equipCondition(const Condition& c) {
    const STRUCT_EQUIP_DATA* piece = findOwned(runningGameOrNewGame().equips, c.left);
    return piece && compare(piece->qty, c.op, c.number());
}

const STRUCT_CHARACTER_DATA* findCharacter(int no) {
    const std::vector<STRUCT_CHARACTER_DATA>& characters = runningGameOrNewGame().characters;
    const auto found = std::find_if(characters.begin(), characters.end(),
                                    [no](const STRUCT_CHARACTER_DATA& character) { return character.no == no; });
    return found == characters.end() ? nullptr : &*found;
}

bool wornCondition(const Condition& c) {
    const STRUCT_CURRENT_GAME_SET& set = runningGameOrNewGame();
    if (!isEquality(c.op) || set.party_nos.empty()) return false;
    // A leader without a record, or wearing nothing owned, wears the empty piece: 0 and "".
    int wornNo = 0;
    std::string wornName;
    if (const STRUCT_CHARACTER_DATA* leader = findCharacter(set.party_nos.front())) {
        const auto piece = std::find_if(set.equips.begin(), set.equips.end(),
                                        [&](const STRUCT_EQUIP_DATA& e) { return e.no == leader->equip_no; });
        if (piece != set.equips.end()) {
            wornNo = piece->no;
            wornName = piece->name;
        }
    }
    if (c.left == "番号") return compare(wornNo, c.op, c.number());
    if (c.left == "名前") return compare(wornName, c.op, c.right);
    return false;
}

bool partyCondition(const Condition& c) {
    const std::vector<int>& party = runningGameOrNewGame().party_nos;
    if (c.left == "キャラクター") return membership(contains(party, c.number()), c.op);
    if (c.left == "人数") return compare(static_cast<int>(party.size()), c.op, c.number());
    if (c.left == "先頭") {
        if (party.empty()) return c.op == Op::NotEqual;
        return isEquality(c.op) && compare(party.front(), c.op, c.number());
    }
    return false;
}

bool mapCompanionCondition(const Condition& c) {
    const std::vector<std::string>& paths = runningGameOrNewGame().map_party_file_paths;
    if (c.left == "パス") return membership(contains(paths, c.right), c.op);
    if (c.left != "キャラクター" || !isEquality(c.op)) return false;
    std::string file;  // "" for a missing row or a NULL value
    if (findRow("SELECT file_source FROM main.table_character WHERE no = ?1", {c.number()}, &file) ==
        Lookup::Failed) {
        return false;
    }
    return membership(contains(paths, file), c.op);
}

bool statusCondition(const Condition& c) {
    static const std::map<std::string, CF::StatusKind> kinds = {
        {"現在HP", CF::STATUS_CURRENT_HP},
        {"HP", CF::STATUS_MAX_HP},
        {"ATK", CF::STATUS_ATK},
        {"DEF", CF::STATUS_DEF},
    };
    const auto kind = kinds.find(c.left);
    const std::vector<int>& party = runningGameOrNewGame().party_nos;
    if (kind == kinds.end() || party.empty()) return false;
    return compare(CF::getStatusValue(party.front(), kind->second), c.op, c.number());
}

bool mapNameCondition(const Condition& c) {
    if (c.left != "現在" || !isEquality(c.op)) return false;
    std::string mapName = runningGameOrNewGame().map_name;
    CF::conversionString(mapName);
    return compare(mapName, c.op, c.right);
}

// The running game's counters: `counters` maps each left side to its value.
bool counterCondition(const Condition& c, std::initializer_list<std::pair<const char*, int>> counters) {
    for (const auto& [left, value] : counters) {
        if (c.left == left) return compare(value, c.op, c.number());
    }
    return false;
}

bool moneyCondition(const Condition& c) {
    return counterCondition(c, {{"お金", runningGameOrNewGame().money}, {"レアお金", runningGameOrNewGame().rare_money}});
}

bool spentMoneyCondition(const Condition& c) {
    return counterCondition(c, {{"お金", runningGameOrNewGame().consumed_money}, {"レアお金", runningGameOrNewGame().consumed_rare_money}});
}

bool clearCondition(const Condition& c) { return counterCondition(c, {{"回数", runningGameOrNewGame().ending_count}}); }
bool extraCondition(const Condition& c) { return counterCondition(c, {{"レベル", runningGameOrNewGame().extra_level}}); }

bool securityCondition(const Condition& c) {
    return counterCondition(c, {{"ポイント", pf::saturatedCast<int>(runningGameOrNewGame().security_point)}});
}

std::int64_t saturatingDifference(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? INT64_MAX : INT64_MIN;
}

// Seconds left on the timer, negative once it has run out.
bool timerCondition(const Condition& c) {
    const std::vector<STRUCT_TIMER>& timers = runningGameOrNewGame().timers;
    const auto timer =
        std::find_if(timers.begin(), timers.end(), [&](const STRUCT_TIMER& t) { return t.tag == c.left; });
    if (timer == timers.end()) return false;
    return compare(saturatingDifference(timer->start_time, pf::WallClock::now()), c.op, readLong(c.right));
}

// A fresh draw between the bounds of "[a-b]", both included, in either order.
bool randomCondition(const Condition& c) {
    const std::int64_t a = CF::toInt(CF::getTagValue(c.left, "[", "-"));
    const std::int64_t b = CF::toInt(CF::getTagValue(c.left, "-", "]"));
    const std::uint64_t span = static_cast<std::uint64_t>(std::abs(b - a)) + 1;
    const std::int64_t value = std::min(a, b) + static_cast<std::int64_t>(pf::Random::next() % span);
    return compare(value, c.op, static_cast<std::int64_t>(c.number()));
}

// ---- kinds that read the field ----

bool enemyCondition(const Condition& c) {
    static const std::map<std::string, float FieldQuery::Enemy::*> values = {
        {"HP", &FieldQuery::Enemy::hp},
        {"現在HP", &FieldQuery::Enemy::current_hp},
        {"ATK", &FieldQuery::Enemy::atk},
        {"DEF", &FieldQuery::Enemy::def},
    };
    const auto value = values.find(c.left);
    const FieldQuery* field = registeredFieldQuery();
    if (value == values.end() || !field) return false;
    const std::optional<FieldQuery::Enemy> enemy = field->currentEnemy();
    return enemy && compare(pf::saturatedCast<int>((*enemy).*(value->second)), c.op, c.number());
}

std::optional<FieldQuery::EventPlace> eventPlaceOf(const pf::Node* node) {
    const FieldQuery* field = registeredFieldQuery();
    return field ? field->eventPlace(node) : std::nullopt;
}

bool facingCondition(const Condition& c) {
    static const std::map<std::string, int> facings = {{"下", 0}, {"上", 1}, {"左", 2}, {"右", 3}};
    const std::optional<FieldQuery::EventPlace> event = eventPlaceOf(c.node);
    const auto facing = facings.find(c.right);
    if (!event || c.left != "現在" || !isEquality(c.op) || facing == facings.end()) return false;
    return compare(event->direction, c.op, facing->second);
}

// Up to two tests "x op n" and "y op n" separated by a comma; a part that names neither tests
// nothing.
bool coordinateCondition(const Condition& c) {
    const std::optional<FieldQuery::EventPlace> event = eventPlaceOf(c.node);
    if (!event) return false;
    bool xHolds = true;
    bool yHolds = true;
    for (const std::string& part : {CF::getTagValue(c.line, ":", ","), CF::getTagValue(c.line, ",", "\n")}) {
        const OperatorSplit test = splitAtOperator(part);
        if (test.op == Op::None) continue;
        if (test.before == "x") xHolds = compare(event->tileX, test.op, CF::toInt(test.after));
        if (test.before == "y") yHolds = compare(event->tileY, test.op, CF::toInt(test.after));
    }
    return xHolds && yHolds;
}

using KindEvaluator = bool (*)(const Condition&);

// Every kind but "変数", which is parsed first and may have an empty right side.
const std::map<std::string, KindEvaluator>& kindEvaluators() {
    static const std::map<std::string, KindEvaluator> evaluators = {
        {"フラグ", flagCondition},
        {"グローバルフラグ", globalFlagCondition},
        {"クエスト", questCondition},
        {"実績", achievementCondition},
        {"お金", moneyCondition},
        {"消費お金", spentMoneyCondition},
        {"アイテム", itemCondition},
        {"装備", equipCondition},
        {"装備中", wornCondition},
        {"パーティ", partyCondition},
        {"マップ表示用仲間", mapCompanionCondition},
        {"ステータス", statusCondition},
        {"敵", enemyCondition},
        {"マップ名", mapNameCondition},
        {"向き", facingCondition},
        {"座標", coordinateCondition},
        {"タイマー", timerCondition},
        {"クリア", clearCondition},
        {"エクストラ", extraCondition},
        {"乱数", randomCondition},
        {"治安", securityCondition},
    };
    return evaluators;
}

}  // namespace

bool CF::isIf(const std::string& condition, pf::Node* node) {
    if (condition.empty()) return true;

    Condition c;
    c.line = condition;
    conversionString(c.line);
    c.node = node;
    const std::string kind = getTagValue(c.line, "", ":");
    const OperatorSplit sides = splitAtOperator(getTagValue(c.line, ":", "\n"));
    c.op = sides.op;
    c.left = sides.before;
    c.right = sides.after;

    if (kind == "変数") return variableCondition(c);
    if (c.left.empty() || c.right.empty()) return false;
    const auto evaluator = kindEvaluators().find(kind);
    return evaluator != kindEvaluators().end() && evaluator->second(c);
}
