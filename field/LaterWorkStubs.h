// Recording stand-ins for field work that lands later: the battle roulette's stop. Each stand-in
// writes one line into `calls` ("rouletteAcActionSelect") and then offers it to `onCall`, where a
// test may act as the real work would. The whole file goes when that work lands.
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
