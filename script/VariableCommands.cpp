// "#変数:": script variables of the running game ("%name%") and of every game ("%%name%%").
// A value is stored as written, added as a number, appended with its placeholders expanded,
// or replaced by one of the special values read from the random source, the party or the map.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "data/GameRecords.h"
#include "data/RunningGame.h"
#include "data/Variables.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "text/TagString.h"

namespace {

constexpr const char* kKeyword = "#変数:";
constexpr const char* kValueKey = "値:";
constexpr const char* kRandom = "乱数:";
constexpr const char* kEquipment = "装備:";
constexpr const char* kLook = "見た目:";
constexpr const char* kGraphic = "グラフィック:";
constexpr const char* kCurrent = ":現在";

bool beginsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

// The value runs from "値:" to the next "\n追記:" and may span several text lines, so keys
// written after it belong to it; a second "値:" inside it starts the value anew.
std::string readValue(const std::string& line) {
    constexpr const char* kValueEnd = "\n追記:";
    const std::string value = CF::getTagValue(line, kValueKey, kValueEnd);
    if (value.find(kValueKey) == std::string::npos) return value;
    return CF::getTagValue(value, kValueKey, kValueEnd);
}

// "[min-max]" after "乱数:", the bounds in either order; a missing bound reads 0. The span is
// taken in 64 bits, so bounds at the ends of the int range neither overflow nor divide by zero.
int drawRandom(const std::string& value) {
    const std::string range = CF::eraseTagRight(CF::eraseTagLeft(value, kRandom), "\n");
    const std::int64_t min = CF::toInt(CF::getTagValue(range, "[", "-"));
    const std::int64_t max = CF::toInt(CF::getTagValue(range, "-", "]"));
    const std::uint64_t span = std::uint64_t(max > min ? max - min : min - max) + 1;
    return int(std::int64_t(pf::Random::next() % span) + std::min(min, max));
}

// What a special value sets: nothing when the value is not special, an empty result when it
// names nothing (no ":現在", no character, no event).
struct SpecialValue {
    bool isSpecial = false;
    std::optional<std::string> result;
};

SpecialValue readSpecialValue(const Dungeon& field, const std::string& line, const std::string& value) {
    const bool isCurrent = value.find(kCurrent) != std::string::npos;
    if (beginsWith(value, kRandom)) return {true, std::to_string(drawRandom(value))};
    if (beginsWith(value, kEquipment)) {
        if (!isCurrent) return {true, std::nullopt};
        return {true, std::to_string(field.getCurrentEquipData().no)};
    }
    if (beginsWith(value, kLook)) {
        const STRUCT_CURRENT_GAME_SET* game = runningGame();
        if (!isCurrent || !game || game->characters.empty()) return {true, std::nullopt};
        return {true, std::to_string(game->characters.front().visual_equip_no)};
    }
    if (beginsWith(value, kGraphic)) {
        const std::string who = CF::getTagValue(line, kGraphic, "\n");
        const std::vector<CEvent*> named = field.getEventsFromWhoStr(who, field.currentEvent);
        if (named.empty()) return {true, std::nullopt};
        return {true, named.front()->fileName};
    }
    return {};
}

}  // namespace

void Dungeon::runEventVariable(const std::string& line) {
    const std::string name = CF::getTagValue(line, kKeyword, "\n");
    // Names are framed by "%"; the store would ignore any other.
    if (name.size() < 2 || name.front() != '%' || name.back() != '%') {
        pf::Log::write("%s names no variable: \"%s\"", kKeyword, name.c_str());
        feedBackEvent();
        return;
    }
    std::string value = readValue(line);
    if (const SpecialValue special = readSpecialValue(*this, line, value); special.isSpecial) {
        if (special.result) {
            CF::setVariable(name, *special.result);
        } else {
            pf::Log::write("%s %s: the value names nothing: %s", kKeyword, name.c_str(), value.c_str());
        }
        feedBackEvent();
        return;
    }
    const std::string mode = CF::getTagValue(line, "追記:", "\n");
    if (mode == "数値") {
        CF::conversionString(value);
        CF::setVariableInt(name, CF::toInt(value), true);
    } else if (mode == "する") {
        CF::conversionString(value);
        CF::setVariable(name, value, true);
    } else {
        CF::setVariable(name, value, false);
    }
    if (CF::getTagValue(line, "削除:", "\n") == "する") CF::setVariableErase(name);
    feedBackEvent();
}
