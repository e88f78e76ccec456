// The commands that change map events while a script runs: their basic settings and switching
// them off. Both take several blocks in one line and go on with the script at once.
#include <cctype>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "text/TagString.h"

namespace {

const std::string kBasicInfo = "#基本情報変更:";
// Blocks are split without the colon, so a block may begin with it.
const std::string kDisable = "#イベント無効";

// Leading blanks, an optional sign, then a digit: the text names a number.
bool startsWithNumber(const std::string& text) {
    size_t at = text.find_first_not_of(" \t");
    if (at != std::string::npos && (text[at] == '+' || text[at] == '-')) ++at;
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
}

}  // namespace

void Dungeon::runEventSetBasicInfo(const std::string& line) {
    for (const std::string& piece : CF::toVectorString(line, kBasicInfo)) {
        const std::string block = kBasicInfo + piece;
        const std::string who = CF::getTagValue(block, kBasicInfo, "\n");
        if (CEvent* target = getEventFromWhoStr(who, currentEvent)) {
            doEventSetBasicInfo(target, block);
        } else {
            pf::Log::line(kBasicInfo + " no event \"" + who + "\" on this map; the block is skipped");
        }
    }
    feedBackEvent();
}

void Dungeon::runEventDisable(const std::string& line) {
    for (const std::string& block : CF::toVectorString(line, kDisable)) {
        // The number stands on the block's first text line; the lines below never add digits.
        std::string number = CF::eraseTagRight(block, "\n");
        CF::replaceStr(number, ":", "");
        if (number.find_first_not_of(" ") == std::string::npos) {
            if (currentEvent) disableMapEvent(currentEventNo);
        } else if (!startsWithNumber(number)) {
            pf::Log::line(kDisable + ": \"" + number + "\" is no event number; nothing is disabled");
        } else {
            disableMapEvent(CF::toInt(number));
        }
    }
    feedBackEvent();
}

void Dungeon::disableMapEvent(int number) {
    const CEvent* event = getEvent(number);
    if (!event || event == player) {
        pf::Log::line(kDisable + ": no map event " + std::to_string(number) + " to disable");
        return;
    }
    disableEvent(number);
}
