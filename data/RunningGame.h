// The running game of the one application object, for the game-state functions of CF.
#pragma once

#include "app/GameApp.h"
#include "data/GameRecords.h"

// Null while no application object exists (before start-up, in tools and some tests); every
// caller then leaves things unchanged.
inline STRUCT_CURRENT_GAME_SET* runningGame() {
    GameApp* app = GameApp::getInstance();
    return app ? &app->currentGameSet : nullptr;
}

// The running game for readers; an empty new game while no application object exists, so a
// text or condition read then sees no variables, items or money instead of failing.
inline const STRUCT_CURRENT_GAME_SET& runningGameOrNewGame() {
    static const STRUCT_CURRENT_GAME_SET newGame;
    const STRUCT_CURRENT_GAME_SET* game = runningGame();
    return game ? *game : newGame;
}
