// The one application object: owns the running game and the title looks for the whole run.
//
// Everyone reaches the running game through GameApp::getInstance()->currentGameSet and changes
// it in place; nobody keeps a copy.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data/GameRecords.h"
#include "data/TitleSet.h"
#include "platform/core/Application.h"

class AudioManager;
class CAudioManager;

class GameApp : public pf::Application {
public:
    // The newest GameApp becomes the application object (see pf::Application).
    GameApp();
    ~GameApp() override;

    // The application object when it is a GameApp; null otherwise.
    static GameApp* getInstance();

    bool launch() override;
    void enterBackground() override;
    void enterForeground() override;
    pf::DrawingSurfaceAttributes drawingSurfaceAttributes() const override;
    // Through the activity, to the system browser.
    void openURL(const std::string& address) override;

    // Rebuilds everything that depends on the content: discards the running game, refreshes
    // the databases, and re-reads the settings and title looks.
    void initGameConfig();

    std::vector<STRUCT_TITLE_SET_DATA> titleSets;
    STRUCT_TITLE_SET_DATA currentTitleSet;
    STRUCT_CURRENT_GAME_SET currentGameSet;
    // The title scene skips its next full-screen ad while this is set, and clears it.
    bool skipInterstitialOnce = false;
    // Content manifest versions: the one found at start and the one in use after the check.
    std::string packageDataVersion;
    std::string currentDataVersion;
    // (text, source) pairs shown by the developer window.
    std::vector<std::pair<std::string, std::string>> eventLog;

private:
    // The extra reference the launch takes on each sound manager that exists; only what was
    // kept is given back.
    void keepSoundManagers();
    void giveBackSoundManagers();
    CAudioManager* keptMusicManager_ = nullptr;
    AudioManager* keptEffectManager_ = nullptr;
};
