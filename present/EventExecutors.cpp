// The executors that the field's option lines and the battle's outcome call. Those whose work
// comes with the executors offer their call to their hook in `Dungeon::scriptHooks`.
#include <algorithm>

#include "data/Variables.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "text/TagString.h"

bool Dungeon::setBalloon(CEvent* event, const std::string& text) {
    return scriptHooks.setBalloon && scriptHooks.setBalloon(*this, event, text);
}

void Dungeon::setTurnChange(CEvent* event, const std::string& text) {
    if (!event) return;
    event->setActions(text);
    const auto listed = std::find(actionEvents.begin(), actionEvents.end(), event);
    if (event->isEnabledAction()) {
        if (listed == actionEvents.end()) actionEvents.push_back(event);
    } else if (listed != actionEvents.end()) {
        actionEvents.erase(listed);
    }
}

void Dungeon::doEventGraphic(CEvent* event, const std::string& text) {
    if (!event) return;
    std::string image = CF::getTagValue(text, "#グラフィック:", "\n");
    CF::conversionString(image);
    event->setEventTexture(image);
}
