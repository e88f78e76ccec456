// The jump command and the conditions attached to commands.
#include "data/Condition.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "text/TagString.h"

namespace {

const std::string kJump = "#ジャンプ:";
const std::string kCondition = "条件:";

}  // namespace

// Alternatives are tried in written order and the first one that holds wins. The jump starts the
// chosen event and returns without feedBackEvent; the current script goes on only when no
// alternative was taken.
void Dungeon::runEventJumpTo(const std::string& line) {
    for (const std::string& piece : CF::toVectorString(line, kJump)) {
        const std::string alternative = kJump + piece;
        const std::string target = CF::getTagValue(alternative, kJump, "\n");
        const std::string who = CF::getTagValue(alternative, "誰:", "\n");
        // Either the target or "誰:" is enough for a jump.
        if (target.empty() && who.empty()) continue;
        if (!isIfsFromParameters(alternative)) continue;
        setCurrentEventFromWhoStr(who, target);
        runEvent();
        return;
    }
    feedBackEvent();
}

// Conditions on separate lines are joined by "and": the first false one settles the answer.
bool Dungeon::isIfsFromParameters(const std::string& text) const {
    for (const std::string& line : CF::toVectorString(text, "\n")) {
        // A line without a condition holds: the empty condition is true.
        if (line.find(kCondition) != std::string::npos && !CF::isIf(CF::getTagValue(line, kCondition, "\n"), player))
            return false;
    }
    return true;
}
