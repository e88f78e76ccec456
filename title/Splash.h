// The splash screen, the first scene of every launch and of every content reload.
//
// It shows the splash picture and a loading animation while the content updater checks for newer
// content; it asks the player before a download, shows its progress, retries failed files, and
// keeps a failure window up until a check succeeds. Once the check has ended it rebuilds the
// configuration from the (possibly new) content and fades to the title.
//
// Files in the writable folder: "FIRST_UPDATED" (a check has ended once), "RELOAD_UPDATED" (the
// downloaded content was thrown away; removed at the end of the next splash), the updater's
// storage "assetsEx" and the throw-away storage "assetsEx_dm" that only reads the packaged version.
#pragma once

#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/input/MenuItem.h"
#include "platform/input/Touch.h"
#include "platform/services/ContentUpdater.h"
#include "title/SplashUpdater.h"

class Splash : public pf::Layer {
public:
    static constexpr int kDialogTag = 10;          // the update prompt or the failure window
    static constexpr int kProgressTag = 11;        // the progress layer
    static constexpr int kLoadingLabelTag = 13;    // "Now Loading..."
    static constexpr int kBarTag = 1;              // in the progress layer
    static constexpr int kFillTag = 2;
    static constexpr int kPercentLabelTag = 3;
    static constexpr int kDialogOrder = 105;
    static constexpr int kProgressOrder = 100;
    static constexpr int kUpdateListenerPriority = 1;
    static constexpr int kRetriedFailures = 4;     // update failures whose files are downloaded again
    static constexpr float kManifestRetryDelay = 0.1f;
    static constexpr float kEndDelay = 1.0f;
    static constexpr float kFadeSeconds = 1.0f;

    static constexpr const char* kManifestName = "local.manifest";
    static constexpr const char* kStorageFolder = "assetsEx";
    static constexpr const char* kPackagedVersionStorageSuffix = "_dm";
    static constexpr const char* kFirstMarker = "FIRST_UPDATED";
    static constexpr const char* kReloadMarker = "RELOAD_UPDATED";
    static constexpr const char* kIntroMusic = "bgm_title_intro.ogg";

    // A new scene holding a new splash layer, not yet running.
    static pf::Scene* createScene();
    // Null when the layer cannot be initialised.
    static Splash* create();
    ~Splash() override;

    // Throws the downloaded content away: "FIRST_UPDATED" and the storage go (links inside it are
    // removed, never followed), the storage leaves the search paths, both versions of the
    // application are emptied and "RELOAD_UPDATED" is written.
    static void removeAssetsData();
    // 1 when `a` is the newer dotted version, -1 when older, 0 when equal.
    static int cmpVersion(const std::string& a, const std::string& b);

    // Tests: where the scene's updaters come from (the engine's updater when unset or empty).
    static void setUpdaterFactory(SplashUpdaterFactory factory);

    void newContentUpdater();
    void deleteContentUpdater();
    void waitCheckUpdate(float dt);
    void checkUpdate();
    void confirmUpdate(const std::string& sizeText);
    void updateAssets();
    void progress(float percent);
    void onLoadEnd();
    void onLoadFailed();
    void goNextScene();
    bool isSkippableUpdate() const { return false; }

    void onEnterTransitionDidFinish() override;

    // What the scene has seen so far, for tests.
    bool isLoadEnded() const { return loadEnded_; }
    bool isUpToDate() const { return upToDate_; }
    bool isChecking() const { return checking_; }
    int failCount() const { return failCount_; }
    bool firstMarkerAtStart() const { return firstMarkerAtStart_; }
    bool reloadMarkerAtStart() const { return reloadMarkerAtStart_; }
    SplashUpdater* updater() const { return updater_.get(); }

protected:
    Splash() = default;
    bool init();

private:
    void addLook();
    void onUpdateEvent(const pf::ContentUpdateEvent& event);
    void onManifestFetchFailed();
    void onUpdateFailed();
    // The size text of the prompt, from the downloaded version manifest.
    std::string downloadSizeText() const;
    // Shows the prompt or the failure window under the dialog tag.
    void showDialog(const std::string& text, const pf::MenuItem::Callback& onYes, const pf::MenuItem::Callback& onNo);
    void stopIntroMusic();

    pf::RefPtr<pf::TouchListener> touchListener_;
    pf::Size visibleSize_;
    bool entered_ = false;
    bool leaving_ = false;
    bool loadEnded_ = false;
    bool introMusicStarted_ = false;
    bool upToDate_ = false;
    bool retryManifestOnce_ = false;
    bool firstMarkerAtStart_ = false;
    bool reloadMarkerAtStart_ = false;
    bool checking_ = false;
    int failCount_ = 0;
    std::unique_ptr<SplashUpdater> updater_;
};
