/*
 * Records the requested Java calls in one shared state instead of making them. A pending failure
 * is used up first, and a call is recorded only when none is left.
 */
#include "platform/services/JavaBridge.h"

#include <utility>

namespace pf {

namespace {

// Reached only from the engine's main thread, like the Java environment it stands in for.
struct BridgeState {
    std::vector<JavaCall> calls;
    int pendingFailures = 0;
};

BridgeState& state() {
    static BridgeState bridgeState;
    return bridgeState;
}

}  // namespace

bool JavaBridge::callStaticVoidMethod(const std::string& className, const std::string& methodName,
                                      const std::string& signature, std::vector<JavaArgument> arguments) {
    BridgeState& bridge = state();
    // After failNextCalls(2), two calls return false and the third is recorded.
    if (bridge.pendingFailures > 0) {
        --bridge.pendingFailures;
        return false;
    }
    bridge.calls.push_back(JavaCall{className, methodName, signature, std::move(arguments)});
    return true;
}

const std::vector<JavaCall>& JavaBridge::calls() { return state().calls; }

void JavaBridge::clearCalls() { state().calls.clear(); }

// Replaces the pending count rather than adding to it; a negative count becomes 0.
void JavaBridge::failNextCalls(int count) { state().pendingFailures = count > 0 ? count : 0; }

void JavaBridge::reset() {
    clearCalls();
    state().pendingFailures = 0;
}

}  // namespace pf
