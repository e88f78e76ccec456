// Stand-ins for work that lands later; see LaterWorkStubs.h.
#include "field/LaterWorkStubs.h"

#include "field/CEvent.h"
#include "field/Dungeon.h"

std::vector<std::string> LaterWorkStubs::calls;
bool LaterWorkStubs::isRecording = true;
std::function<void(Dungeon&, const std::string&)> LaterWorkStubs::onCall;

// The record and the hook are static and outlive a Dungeon, so without this call they carry over
// into the next use.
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

std::string numberOf(const CEvent* event) { return event ? std::to_string(event->eventNo) : "none"; }

// The casts cut fractions, so (3.5, 4) reads "3,4".
std::string tileText(const pf::Vec2& tile) { return std::to_string(int(tile.x)) + "," + std::to_string(int(tile.y)); }

}  // namespace

// ---- timers, terrain-tile lists and asynchronous lines ----

void Dungeon::progressTimer() { record(*this, "progressTimer"); }

void Dungeon::runTerrainEffectEvent() { record(*this, "runTerrainEffectEvent"); }

void Dungeon::runAsyncEvent() { record(*this, "runAsyncEvent"); }

// ---- terrain effects and footsteps ----

void Dungeon::updateTerrainEffect(CEvent* event) {
    // `record` tests the flag as well; testing it here avoids building the text when nothing will
    // be written.
    if (LaterWorkStubs::isRecording) record(*this, "updateTerrainEffect " + numberOf(event));
}

void Dungeon::progressFootStep(CEvent* event, const pf::Vec2& oldTile) {
    // As above, the flag spares the string work.
    if (LaterWorkStubs::isRecording) record(*this, "progressFootStep " + numberOf(event) + " " + tileText(oldTile));
}

// ---- defeated-enemy revival ----

void Dungeon::proceedTmpEnemyRestoreCount(bool force) {
    record(*this, force ? "proceedTmpEnemyRestoreCount true" : "proceedTmpEnemyRestoreCount false");
}

// ---- battle roulette ----

void Dungeon::rouletteAcActionSelect() { record(*this, "rouletteAcActionSelect"); }
