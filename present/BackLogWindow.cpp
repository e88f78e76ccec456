#include "present/BackLogWindow.h"

#include "data/RunningGame.h"

void BackLogWindow::addBacklog(const std::string& text, int type, const std::string& font, float scale,
                               const pf::Color3B& textColor, const pf::Color3B& windowColor,
                               const pf::Color3B& frameColor, int alignment) {
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    if (!game) return;
    auto& backlog = game->backlog;
    backlog.push_back({text, font, textColor, scale, windowColor, frameColor, type, alignment});
    const auto excess = static_cast<std::ptrdiff_t>(backlog.size()) - STRUCT_BACKLOG::MAX_ENTRIES;
    if (excess > 0) backlog.erase(backlog.begin(), backlog.begin() + excess);
}

BackLogWindow* BackLogWindow::create() { return make<BackLogWindow>(); }

bool BackLogWindow::init() { return initWindow({34, 34, 34, 220}); }

void BackLogWindow::reportClosing() {
    if (openedByEvent) continueScriptOfDelegate();
}
