// "#フラグ:" and "#グローバルフラグ:": flags of the running game and flags shared by every game.
// A line names one flag with "値:", or lists "name:value" lines that are set together in one
// transaction. Names and values go to the store as bound values, never as SQL text.
#include <string>
#include <vector>

#include "data/Flags.h"
#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "text/TagString.h"

namespace {

using SingleSetter = void (*)(const std::string&, const std::string&);
using BatchSetter = void (*)(const std::vector<std::string>&, const std::vector<std::string>&);

void setFlagsOfLine(const std::string& line, const std::string& keyword, SingleSetter setOne, BatchSetter setAll) {
    const std::string name = CF::getTagValue(line, keyword, "\n");
    const std::string value = CF::getTagValue(line, "値:", "\n");
    if (!name.empty() && !value.empty()) {
        setOne(name, value);
        return;
    }
    std::vector<std::string> names;
    std::vector<std::string> values;
    for (const std::string& textLine : CF::toVectorString(line, "\n")) {
        if (textLine.rfind(keyword, 0) == 0) continue;
        // Without ":" the text line is both the name and the value.
        names.push_back(CF::eraseTagRight(textLine, ":"));
        values.push_back(CF::eraseTagLeft(textLine, ":"));
    }
    if (names.empty()) {
        pf::Log::write("%s names no flag to set", keyword.c_str());
        return;
    }
    setAll(names, values);
}

}  // namespace

void Dungeon::runEventSetFlag(const std::string& line) {
    setFlagsOfLine(line, "#フラグ:", &CF::setFlag, &CF::setFlags);
    feedBackEvent();
}

void Dungeon::runEventSetGlobalFlag(const std::string& line) {
    setFlagsOfLine(line, "#グローバルフラグ:", &CF::setGlobalFlag, &CF::setGlobalFlags);
    feedBackEvent();
}
