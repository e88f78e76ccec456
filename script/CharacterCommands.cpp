// The character commands: a balloon that may wait for a tap, the move command that waits for
// its walkers, and four commands of one piece or more that finish at once.
#include <algorithm>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/services/Log.h"
#include "text/TagString.h"

namespace {

constexpr float kJumpPollSeconds = 0.01f;
const std::string kMove = "#移動:";
const std::string kWho = "誰:";

std::string whoOf(const std::string& text) { return CF::getTagValue(text, kWho, "\n"); }

}  // namespace

void Dungeon::runEventBalloon(const std::string& line) {
    CEvent* target = getEventFromWhoStr(whoOf(line), currentEvent);
    if (!target) pf::Log::line("#吹き出し: \"" + whoOf(line) + "\" names no event; no balloon is shown");
    // A balloon that waits is taken off by the next tap, which goes on.
    if (target && !setBalloon(target, line)) return;
    feedBackEvent();
}

void Dungeon::runEventMove(const std::string& line) {
    // Nobody moves while a target jumps or shakes: the line is tried again 0.01 s later.
    std::vector<CEvent*> targets;
    for (std::string rest = line; rest.find(kWho) != std::string::npos; rest = CF::eraseTagLeft(rest, kWho)) {
        for (CEvent* target : getEventsFromWhoStr(whoOf(rest), currentEvent)) targets.push_back(target);
    }
    const auto jumps = [](const CEvent* target) { return target->getActionByTag(ACTION_TAG_EVENT_JUMP) != nullptr; };
    if (std::any_of(targets.begin(), targets.end(), jumps)) {
        runAction(pf::act::sequence({pf::act::delay(kJumpPollSeconds),
                                     pf::act::callback([this, line, generation = waitGeneration] {
                                         if (generation == waitGeneration) runEventMove(line);
                                     })}));
        return;
    }

    // Every walker stops where it stands, also between two tiles.
    for (CEvent* walker : movingEvents) walker->moveData.route.clear();
    movingEvents.clear();
    // The pieces from one "#移動:" to the next; an empty one ends the list.
    for (std::string rest = CF::eraseTagLeft(line, kMove);;) {
        const std::string piece = kMove + CF::eraseTagRight(rest, kMove);
        if (piece == kMove) break;
        if (whoOf(piece) == "PARTY") {
            // The same move for every member: the player (0), then -1, -2 ... for the followers.
            for (size_t member = 0; member < partyEvents.size(); ++member) {
                std::string own = piece;
                CF::replaceStr(own, ":PARTY", ":" + std::to_string(-int(member)));
                setEventMove(own);
            }
        } else {
            setEventMove(piece);
        }
        if (rest.find(kMove) == std::string::npos) break;
        rest = CF::eraseTagLeft(rest, kMove);
    }
    // The field update goes on once the last mover has arrived.
    isWaitingMove = !movingEvents.empty();
    if (!isWaitingMove) feedBackEvent();
}

// ---- commands of one piece or more ----

namespace {

// Each piece of the line, with the keyword in front again, to the executor; then the script
// goes on.
void runPieces(Dungeon& field, const std::string& line, const std::string& keyword,
               const std::function<void(const std::string&)>& executor) {
    for (const std::string& piece : CF::toVectorString(line, keyword)) executor(keyword + piece);
    field.feedBackEvent();
}

}  // namespace

void Dungeon::runEventStep(const std::string& line) {
    runPieces(*this, line, "#足踏み:", [this](const std::string& piece) { doEventStep(piece); });
}

void Dungeon::runEventTurn(const std::string& line) {
    runPieces(*this, line, "#向き:", [this](const std::string& piece) { doEventTurn(piece); });
}

void Dungeon::runEventTurnChange(const std::string& line) {
    runPieces(*this, line, "#向き変化:", [this](const std::string& piece) { doEventTurnChange(piece); });
}

void Dungeon::runEventGraphic(const std::string& line) {
    runPieces(*this, line, "#グラフィック:", [this](const std::string& piece) { doEventGraphic(piece); });
}
