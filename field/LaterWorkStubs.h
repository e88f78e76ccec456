// Recording stand-ins for field work that lands later: the timer pass, the terrain-tile and
// asynchronous lists, terrain effects and footsteps, enemy revival and the battle roulette's
// stop. Each stand-in writes one line into `calls` ("progressTimer",
// "updateTerrainEffect -1", "progressFootStep 0 3,4", "proceedTmpEnemyRestoreCount false") and
// then offers it to `onCall`, where a test may act as the real work would (start a script, move
// a walker). The whole file goes when that work lands.
#pragma once

#include <functional>
#include <string>
#include <vector>

class Dungeon;

struct LaterWorkStubs {
    static std::vector<std::string> calls;
    // Off: nothing is written (benchmarks run the stand-ins millions of times).
    static bool isRecording;
    static std::function<void(Dungeon& field, const std::string& call)> onCall;

    // Empties the record, turns recording on and drops the hook.
    static void reset();
};
