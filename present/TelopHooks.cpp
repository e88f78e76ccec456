// The telop function the field calls. The telop presentation comes with its own executors;
// until then it offers its call to its hook in `Dungeon::scriptHooks` and does nothing else.
#include "field/Dungeon.h"

void Dungeon::nextTelop() {
    if (scriptHooks.nextTelop) scriptHooks.nextTelop(*this);
}
