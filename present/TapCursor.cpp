/*
 * Gives the cursor node an endless action of instant one-point moves with equal holds between, so
 * each cycle ends where it began.
 */
#include "present/TapCursor.h"

#include "platform/actions/Actions.h"
#include "platform/core/Node.h"

namespace {

constexpr float kBobSeconds = 0.2f;

}  // namespace

void tapCursor::bob(pf::Node& cursor) {
    cursor.runAction(pf::act::repeatForever(pf::act::sequence({
        pf::act::moveBy(0, {0, -1}),
        pf::act::delay(kBobSeconds),
        pf::act::moveBy(0, {0, 1}),
        pf::act::delay(kBobSeconds),
    })));
}
