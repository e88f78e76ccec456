// What lives for the whole run: the running game, the title looks, the content versions and how
// the configuration is rebuilt from the content. The application object
// owns them and registers them here when it is made, so the game-state functions below it reach
// them without knowing the application.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/GameRecords.h"
#include "data/TitleSet.h"

struct RunningState {
    STRUCT_CURRENT_GAME_SET* game = nullptr;
    std::vector<STRUCT_TITLE_SET_DATA>* titleSets = nullptr;
    STRUCT_TITLE_SET_DATA* currentTitleSet = nullptr;
    // The version of the packaged content manifest, and of the one in use after the check.
    std::string* packageDataVersion = nullptr;
    std::string* currentDataVersion = nullptr;
    // Rebuilds everything that depends on the content (the settings, the databases, the looks).
    std::function<void()> rebuildConfiguration = {};
    // Set to have the title scene skip its next full-screen ad.
    bool* skipInterstitialOnce = nullptr;
    // (text, source) pairs that the developer window lists.
    std::vector<std::pair<std::string, std::string>>* eventLog = nullptr;
};

// The newest registration wins; an owner going away clears only its own.
void registerRunningState(const RunningState& state);
void unregisterRunningState(const STRUCT_CURRENT_GAME_SET* game);
const RunningState& runningState();

// Null while nothing is registered (before start-up, in tools and some tests); every caller
// then leaves things unchanged.
inline STRUCT_CURRENT_GAME_SET* runningGame() { return runningState().game; }

// The running game for readers; an empty new game while nothing is registered, so a text or
// condition read then sees no variables, items or money instead of failing.
inline const STRUCT_CURRENT_GAME_SET& runningGameOrNewGame() {
    static const STRUCT_CURRENT_GAME_SET newGame;
    const STRUCT_CURRENT_GAME_SET* game = runningGame();
    return game ? *game : newGame;
}
