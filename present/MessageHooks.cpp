// The message functions the field calls. The message presentation comes with the executors;
// until then each message function offers its call to its hook in `Dungeon::scriptHooks` and
// does nothing else.
#include "field/Dungeon.h"

void Dungeon::nextMessage() {
    if (scriptHooks.nextMessage) scriptHooks.nextMessage(*this);
}

void Dungeon::nextTelop() {
    if (scriptHooks.nextTelop) scriptHooks.nextTelop(*this);
}

void Dungeon::effectTextTick(float dt) {
    if (scriptHooks.effectTextTick) scriptHooks.effectTextTick(*this, dt);
}

void Dungeon::effectTextEnd() {
    if (scriptHooks.effectTextEnd) scriptHooks.effectTextEnd(*this);
}
