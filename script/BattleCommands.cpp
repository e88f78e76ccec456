// The battle's neighbours among the script commands: the party's recovery and the enemy gauge.
// The battle command itself lives with the field battle.
#include <cmath>

#include "data/GameState.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "text/TagString.h"

namespace {

constexpr float kGaugeSlideSeconds = 0.5f;

}  // namespace

void Dungeon::runEventRecovery(const std::string&) {
    STRUCT_CURRENT_GAME_SET& game = gameSet();
    for (const int no : game.party_nos) {
        // Up to the maximum with the worn piece; above it (after an equipment change) stays.
        const float full = std::trunc(CF::getHp(no));
        for (STRUCT_CHARACTER_DATA& character : game.characters) {
            if (character.no == no && character.current_hp < full) character.current_hp = full;
        }
    }
    updateMapMenu(lifeMenuSlot);
    feedBackEvent();
}

void Dungeon::runEventEnemyHpVisibled(const std::string& line) {
    const std::string mode = CF::getTagValue(line, "#敵HP表示:", "\n");
    const std::string who = CF::getTagValue(line, "誰:", "\n");
    const std::string seconds = CF::getTagValue(line, "時間:", "\n");
    if (who.empty() && !currentEvent) {
        feedBackEvent();
        return;
    }
    const int eventNo = who.empty() ? currentEvent->eventNo : CF::toInt(who);
    const float slideSeconds = seconds.empty() ? kGaugeSlideSeconds : CF::toFloat(seconds);
    const float wait = mode.empty() ? 0 : doEventEnemyHpVisibled(mode == "表示", eventNo, slideSeconds);
    if (CF::getTagValue(line, "非同期:", "\n") == "する") {
        feedBackEvent();
        return;
    }
    // A script wait, which a jump button cuts short.
    pf::Action* slide = pf::act::sequence({pf::act::delay(wait), pf::act::callback(continueAfterWait())});
    slide->setTag(ACTION_TAG_SCRIPT_WAIT);
    runAction(slide);
}
