// A running splash scene over the built sample package, with a writable folder of its own, the
// application's registrations played by the fixture, and the updaters the scene makes either
// scripted (the test sends their events) or the engine's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/PlayDriver.h"
#include "platform/services/ContentUpdater.h"
#include "title/Splash.h"

class CAudioManager;

namespace testenv {

// What one scripted updater was asked to do, kept after the scene lets it go.
struct ScriptedUpdaterRecord {
    std::string storageFolder;
    std::vector<std::string> calls;  // "check", "update", "downloadFailedAssets"
    SplashUpdater::Handler handler;
    int priority = 0;
    bool alive = true;
};

class SplashFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The scene's updaters come from a script, each reporting `localVersion`.
    void useScriptedUpdaters();
    // Starts the splash as the launch does; `scripted` false keeps the engine's updater.
    Splash* startSplash();

    // The scripted updater on "assetsEx" the scene holds now; fails the test when there is none.
    ScriptedUpdaterRecord& current();
    int updatersMadeOn(const std::string& storageFolder) const;
    // Sends an event of the current updater, as the engine would between frames.
    void send(pf::ContentUpdateCode code, float percent = 0);

    void step(int frames = 1);
    void advance(double seconds);
    Splash* splash() const;
    pf::Node* dialog() const;
    // Every label text of the node's tree, in drawing order.
    static std::vector<std::string> texts(const pf::Node* node);
    // Taps the dialog's button `index` (0 yes or ＯＫ, 1 no) once its bar has unfolded.
    void answer(int index);
    int dialogButtons() const;

    // The writable folder is `folder` (ending with "/") from now on; the fixture removes it at the end.
    void useWritableFolder(const std::string& folder);
    std::string writable(const std::string& name) const { return writable_ + name; }
    void writeFile(const std::string& name, const std::string& bytes) const;
    bool exists(const std::string& name) const;
    // Whether the title scene (a plain scene named "title") is running, its transition over.
    bool titleIsRunning() const;
    int timesPlayed(const std::string& fileSuffix) const;

    std::string localVersion = "1.0.0.0";
    std::string packageVersion = "unset";
    std::string currentVersion = "unset";
    int rebuilds = 0;
    pf::PlayDriver play;

private:
    std::string writable_;
    std::vector<std::shared_ptr<ScriptedUpdaterRecord>> records_;
    CAudioManager* music_ = nullptr;
    int activity_ = 0;
};

}  // namespace testenv
