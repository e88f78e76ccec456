// Stand-ins for work that lands later; see LaterWorkStubs.h.
#include "field/LaterWorkStubs.h"

#include "field/Dungeon.h"

std::vector<std::string> LaterWorkStubs::calls;
bool LaterWorkStubs::isRecording = true;
std::function<void(Dungeon&, const std::string&)> LaterWorkStubs::onCall;

void LaterWorkStubs::reset() {
    calls.clear();
    isRecording = true;
    onCall = nullptr;
}

namespace {

void record(Dungeon& field, const std::string& call) {
    if (!LaterWorkStubs::isRecording) return;
    LaterWorkStubs::calls.push_back(call);
    if (LaterWorkStubs::onCall) LaterWorkStubs::onCall(field, call);
}

}  // namespace

// ---- battle roulette ----

void Dungeon::rouletteAcActionSelect() { record(*this, "rouletteAcActionSelect"); }
