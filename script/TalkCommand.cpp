// "#トーク:": the entries of the line, queued for the talk presentation.
#include "field/Dungeon.h"
#include "text/TagString.h"

void Dungeon::runEventTalk(const std::string& line) {
    talkQueue = CF::toVectorString(line, "#");
    nextEventTalk();
}
