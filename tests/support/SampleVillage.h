// The sample game's village on a field of the test: the village map with the rows of chosen
// files of content/sql/ and the pictures they show, copied from the sample package, the player
// on a tile. Drawing tests attach their renderer before `enter`.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "tests/support/ScriptHarness.h"

namespace testenv {

struct SampleVillage {
    // `pictures` are file names under the package's "image/"; the player's "hero.png" comes too.
    SampleVillage(const std::vector<std::string>& sqlFiles, const std::vector<std::string>& pictures, int x, int y);

    // Builds the scene and lets the map name fade in; false when no scene was made.
    bool enter();
    void step(int updates);
    // 0.01-second updates until the condition holds; false past the limit.
    template <class Condition>
    bool stepUntil(Condition holds, int limit = 500) {
        for (int i = 0; i < limit && !holds(); ++i) step(1);
        return holds();
    }
    // Taps until the message window has gone: one tap shows the page, the next turns it. A
    // failure when none opens.
    void readMessage();
    pf::Vec2 screenPointOfTile(float x, float y) const;

    ScriptHarness h;
    Dungeon* field = nullptr;
};

}  // namespace testenv
