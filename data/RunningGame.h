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
