#include "app/GameApp.h"

GameApp::GameApp() = default;

GameApp* GameApp::getInstance() { return dynamic_cast<GameApp*>(pf::Application::getInstance()); }

// ---- start-up ----

GameApp::~GameApp() = default;

bool GameApp::launch() { return true; }

void GameApp::enterBackground() {}

void GameApp::enterForeground() {}

pf::DrawingSurfaceAttributes GameApp::drawingSurfaceAttributes() const { return {}; }

void GameApp::initGameConfig() { currentGameSet.reset(); }
