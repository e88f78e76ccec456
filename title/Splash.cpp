/*
 * Shows the start-up screen while a content updater looks for newer game data, downloads it if the
 * player agrees, and then fades to the title scene. Once the look is built, a check starts, but
 * the updater is asked nothing until the scene has fully entered. From then on the updater's
 * events drive everything: a new version opens a question, failures lead to retries or a dialog
 * that starts the check again, and a finished or needless update ends in the scene change. Marker
 * files in the writable folder carry state between runs; their state at start is kept in members
 * that later steps consult.
 */
#include "title/Splash.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "data/RunningGame.h"
#include "platform/actions/Actions.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/EventDispatcher.h"
#include "platform/services/ContentManifest.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "platform/services/VersionCompare.h"
#include "text/ShownTexts.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/BackGround.h"
#include "toolkit/CAudioManager.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SheetAnimation.h"
#include "toolkit/SystemFiles.h"

namespace {

constexpr pf::Color3B kDialogColor{34, 34, 34};
constexpr pf::Color3B kLoadingColor{172, 172, 172};
constexpr pf::Color4B kBarColor{172, 172, 172, 255};
constexpr pf::Color4B kFillColor{19, 106, 252, 255};
constexpr pf::Color3B kPercentColor{34, 34, 34};
constexpr float kBarMargin = 100;
constexpr float kBarHeight = 5;
constexpr float kLabelSize = 64;

constexpr const char* kTileFrame = "background/tile_32x32.png";
constexpr float kTileScale = 0.5f;
constexpr float kTwinkleSeconds = 3.0f;
constexpr int kTwinklesPerCycle = 5;

constexpr float kSheetRaise = 40;
constexpr float kSheetScale = 3.0f;
constexpr float kSheetFrameSeconds = 0.4f;
constexpr float kSheetFadeSeconds = 0.5f;
constexpr float kIntroFadeMs = 1000;
constexpr const char* kWaitKey = "Splash.waitCheckUpdate";
constexpr const char* kRetryKey = "Splash.retryManifest";

// Holds the replaceable updater maker in a function-local static, which is built on first use.
// While it is empty, makeUpdater() falls back to makeEngineUpdater().
SplashUpdaterFactory& updaterFactory() {
    static SplashUpdaterFactory factory;
    return factory;
}

std::unique_ptr<SplashUpdater> makeUpdater(const std::string& storageFolder) {
    const SplashUpdaterFactory& factory = updaterFactory();
    return factory ? factory(Splash::kManifestName, storageFolder) : makeEngineUpdater(Splash::kManifestName, storageFolder);
}

std::string writablePath(const std::string& name) { return pf::FileUtils::instance().getWritablePath() + name; }

// The error_code overload keeps a file system error from throwing; such an error counts as no
// marker, and so does a folder of that name.
bool markerExists(const char* name) {
    std::error_code error;
    return std::filesystem::is_regular_file(writablePath(name), error);
}

// Markers are a convenience: one that cannot be written or removed only costs a log line.
void writeMarker(const char* name) {
    if (!pf::FileUtils::instance().writeFile(writablePath(name), "1")) pf::Log::write("splash: cannot write %s", name);
}

void removeMarker(const char* name) {
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present and is removed.
    if (std::filesystem::exists(std::filesystem::symlink_status(writablePath(name), error)) &&
        !pf::FileUtils::instance().removeFile(writablePath(name)))
        pf::Log::write("splash: cannot remove %s", name);
}

std::string storageRoot() { return writablePath(Splash::kStorageFolder); }

// Takes a pointer to a member that is itself a string pointer; where the running state has no
// string there, the version is dropped.
void setVersion(std::string* RunningState::*which, const std::string& version) {
    if (std::string* text = runningState().*which) *text = version;
}

}  // namespace

// If the splash layer cannot be made, the scene is still returned, just without it.
pf::Scene* Splash::createScene() {
    pf::Scene* scene = pf::Scene::create();
    if (Splash* splash = Splash::create()) scene->addChild(splash);
    return scene;
}

Splash* Splash::create() {
    return pf::autoreleasedIfInitialised(new Splash(), [](Splash& splash) { return splash.init(); });
}

// Has to be called before a Splash is created to affect its first updaters, because init() already
// makes two of them.
void Splash::setUpdaterFactory(SplashUpdaterFactory factory) { updaterFactory() = std::move(factory); }

// The updater's listener, the dialog buttons and the touch listener all hold a bare this, so each
// is taken down here. The updater goes first, so that no event can reach a half-dismantled screen.
Splash::~Splash() {
    deleteContentUpdater();
    removeAllChildren();
    if (touchListener_) pf::Director::instance().getEventDispatcher().removeTouchListener(touchListener_.get());
}

bool Splash::init() {
    if (!pf::Layer::init()) return false;
    touchListener_ = pf::TouchListener::create();
    touchListener_->onBegan = [this](const pf::Touch&) { return loadEnded_; };
    touchListener_->onMoved = [](const pf::Touch&) {};
    touchListener_->onEnded = [](const pf::Touch&) {};
    touchListener_->onCancelled = [](const pf::Touch&) {};
    pf::Director::instance().getEventDispatcher().addTouchListener(touchListener_.get(), this);
    // Must come before addLook(), which lays out the tiles, the sheet and the label from this
    // size.
    visibleSize_ = pf::Director::instance().getVisibleSize();
    addLook();

    // Both markers are read before checkUpdate(), because newContentUpdater() may delete the first
    // one and onLoadEnd() changes both files. Later code asks these members, not the disk.
    firstMarkerAtStart_ = markerExists(kFirstMarker);
    reloadMarkerAtStart_ = markerExists(kReloadMarker);
    // Only reads the packaged manifest: nothing is downloaded into its storage.
    setVersion(&RunningState::packageDataVersion,
               makeUpdater(std::string(kStorageFolder) + kPackagedVersionStorageSuffix)->localVersion());
    checkUpdate();
    return true;
}

void Splash::addLook() {
    const float width = visibleSize_.width;
    const float height = visibleSize_.height;
    if (pf::Sprite* picture = pf::Sprite::create(sysfile::kSplashPicture)) {
        // Fits the picture to the layer's width; its height follows in proportion and may differ
        // from the layer's.
        picture->setScale(getContentSize().width / picture->getContentSize().width);
        picture->setPosition(getContentSize().width / 2, getContentSize().height / 2);
        addChild(picture, 0);
    }
    const struct {
        pf::Color3B color;
        uint8_t twinkleOpacity;
    } backgrounds[] = {{{173, 255, 255}, 64}, {{166, 166, 166}, 32}};
    for (const auto& look : backgrounds) {
        BackGround* background = BackGround::createAtlas({0, 0, width, height});
        // The tiles start with opacity 0, so a layer shows nothing until its twinkles raise tiles
        // towards 64 or 32.
        background->drawTiles(kTileFrame, kTileScale, {look.color.r, look.color.g, look.color.b, 0});
        background->runToRandom({look.color.r, look.color.g, look.color.b, look.twinkleOpacity}, kTwinkleSeconds,
                                kTwinklesPerCycle);
        addChild(background, 0);
    }
    if (SheetAnimation* sheet = SheetAnimation::create(sysfile::kSplashSheet)) {
        sheet->setAnchorPoint({0.5f, 0});
        sheet->setPosition(width / 2, height / 2 + kSheetRaise);
        sheet->setScale(kSheetScale);
        sheet->delay = kSheetFrameSeconds;
        sheet->isLoop = true;
        addChild(sheet, 0);
        sheet->runAnimation();
        sheet->setOpacity(0);
        sheet->runAction(pf::act::fadeTo(kSheetFadeSeconds, 255));
    }
    pf::Label* loading = CF::createLabel(shownText::kSplashLoading, kLabelSize);
    loading->setColor(kLoadingColor);
    loading->setPosition(width / 2, height / 4);
    addChild(loading, 0, kLoadingLabelTag);
}

// ---- the updater ----

void Splash::newContentUpdater() {
    // Runs again on every repeated check, so the earlier updater must be silenced and freed before
    // another works on the same storage folder.
    deleteContentUpdater();
    updater_ = makeUpdater(kStorageFolder);
    std::error_code error;
    const bool downloadWaiting =
        std::filesystem::exists(storageRoot() + "/_temp/project.manifest", error);
    // A first marker without a waiting download is dropped, and one failed manifest fetch is
    // forgiven. Example: the marker exists and _temp/project.manifest does not, so the flag
    // becomes false and the retry is armed. If the fetch fails, checkUpdate() runs again; the flag
    // is now false, so the retry is not armed a second time and another failure opens the dialog.
    // Clearing the flag also makes onLoadEnd() write the marker anew.
    if (firstMarkerAtStart_ && !downloadWaiting) {
        firstMarkerAtStart_ = false;
        removeMarker(kFirstMarker);
        retryManifestOnce_ = true;
    }
    updater_->listen(kUpdateListenerPriority, [this](const pf::ContentUpdateEvent& event) { onUpdateEvent(event); });
}

void Splash::deleteContentUpdater() {
    if (!updater_) return;
    updater_->stopListening();
    updater_.reset();
}

// Starts a whole new round, both at start and from the failure dialog: the count of failed
// downloads begins at zero again, and checking_ lets a new version raise the question.
void Splash::checkUpdate() {
    failCount_ = 0;
    checking_ = true;
    newContentUpdater();
    schedule(kWaitKey, [this](float dt) { waitCheckUpdate(dt); });
}

void Splash::onEnterTransitionDidFinish() {
    pf::Layer::onEnterTransitionDidFinish();
    entered_ = true;
}

void Splash::waitCheckUpdate(float) {
    // Holds the check back until the enter transition is over and input is enabled, since its
    // answer may open a dialog the player has to tap.
    if (!entered_ || !pf::Director::instance().getEventDispatcher().isEnabled()) return;
    // Stops the polling first, so each checkUpdate() round asks the updater once.
    unschedule(kWaitKey);
    updater_->checkUpdate();
}

void Splash::onUpdateEvent(const pf::ContentUpdateEvent& event) {
    using Code = pf::ContentUpdateCode;
    switch (event.code) {
        case Code::NoLocalManifest:
        case Code::ManifestInvalid: onLoadFailed(); break;
        case Code::ManifestFetchFailed: onManifestFetchFailed(); break;
        case Code::NewVersionFound:
            // Once the player has agreed, checking_ is false, so a repeat of this event during the
            // download does not ask again.
            if (checking_) confirmUpdate(downloadSizeText());
            break;
        case Code::AlreadyUpToDate:
            // Set before onLoadEnd(), which reads it to leave out the full progress bar when
            // nothing was downloaded.
            upToDate_ = true;
            onLoadEnd();
            break;
        case Code::Progress:
            if (!checking_) progress(event.percent);
            break;
        case Code::UpdateFinished: onLoadEnd(); break;
        case Code::UpdateFailed: onUpdateFailed(); break;
        case Code::FileUpdated:
        case Code::FileFailed:    // reported again by the update-failed event
        case Code::UnpackFailed: break;
    }
}

void Splash::onManifestFetchFailed() {
    if (!retryManifestOnce_) {
        onLoadFailed();
        return;
    }
    // Used up before the new round is scheduled, so a second failed fetch goes to the dialog
    // instead of looping.
    retryManifestOnce_ = false;
    // Not from inside the updater's own event: the updater is replaced.
    scheduleOnce(kRetryKey, [this](float) { checkUpdate(); }, kManifestRetryDelay);
}

void Splash::onUpdateFailed() {
    // Compares the count before this failure. If kRetriedFailures were 2, the first and second
    // failures would download the failed files again and the third would open the dialog.
    const int earlierFailures = failCount_++;
    if (earlierFailures < kRetriedFailures) {
        updater_->downloadFailedAssets();
    } else {
        onLoadFailed();
    }
}

std::string Splash::downloadSizeText() const {
    std::string text;
    pf::FileUtils::instance().readFile(storageRoot() + "/_temp/version.manifest", text);
    const std::optional<std::vector<std::string>> members = pf::readManifestTexts(text, {"totalSize", "totalSizeF"});
    if (!members) return {};
    // newContentUpdater() clears the flag when no download waits, so a flag still set means one
    // was waiting. The size is then withheld unless totalSizeF is the text "true"; confirmUpdate()
    // leaves out the size part for an empty text.
    if ((*members)[1] != "true" && firstMarkerAtStart_) return {};
    return (*members)[0];
}

// ---- what the player sees ----

void Splash::showDialog(const std::string& text, const pf::MenuItem::Callback& onYes,
                        const pf::MenuItem::Callback& onNo) {
    pf::Layer* dialog = CF::createConfirmWindow(kDialogColor, text, [](pf::MenuItem*) {}, onYes, onNo, 0);
    dialog->setPosition(0, 0);
    addChild(dialog, kDialogOrder, kDialogTag);
}

void Splash::confirmUpdate(const std::string& sizeText) {
    // One dialog at a time: while any is open, a further question is dropped, not queued.
    if (getChildByTag(kDialogTag)) return;
    std::string text = shownText::kSplashUpdateQuestion;
    if (!sizeText.empty()) text += shownText::kSplashSizeSeparator + sizeText;
    showDialog(
        text,
        [this](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kDecisionSound);
            removeChildByTag(kDialogTag);
            updateAssets();
        },
        [this](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kCancelSound);
            // The dialog must be gone before onLoadFailed(), which returns at once while one is
            // open. Declining thus leads to the check-failed dialog, from which the player can
            // start over.
            removeChildByTag(kDialogTag);
            onLoadFailed();
        });
    // Only the first question starts the music; later rounds leave it as it is.
    if (!introMusicStarted_) {
        introMusicStarted_ = true;
        CF::playSystemBackgroundMusic(kIntroMusic, -1);
    }
}

void Splash::updateAssets() {
    // Cleared before update(), because progress events are ignored while checking_ is set.
    checking_ = false;
    progress(0);
    updater_->update();
}

void Splash::onLoadFailed() {
    if (getChildByTag(kDialogTag)) return;
    showDialog(
        shownText::kSplashCheckFailed,
        [this](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kDecisionSound);
            removeChildByTag(kDialogTag);
            checkUpdate();
        },
        {});
}

// Can be called any number of times: the first call replaces the loading label with the bars,
// later ones find the parts by tag and only change the text and the fill.
void Splash::progress(float percent) {
    removeChildByTag(kLoadingLabelTag);
    pf::Node* bars = dynamic_cast<pf::Layer*>(getChildByTag(kProgressTag));
    if (!bars) {
        removeChildByTag(kProgressTag);
        bars = pf::Layer::create();
        bars->setPosition(0, 0);
        addChild(bars, kProgressOrder, kProgressTag);
    }
    // The margin is shared by both sides: a visible width of 640 gives a bar 540 wide that starts
    // at x = 50.
    const pf::Size barSize(visibleSize_.width - kBarMargin, kBarHeight);
    const pf::Vec2 barPosition(visibleSize_.width / 2 - barSize.width / 2, visibleSize_.height / 4);
    const auto makeBar = [&](int tag, const pf::Color4B& color) {
        pf::Node* bar = bars->getChildByTag(tag);
        if (bar) return bar;
        bar = pf::ColorLayer::create(color, barSize.width, barSize.height);
        bar->setIgnoreAnchorPointForPosition(false);
        // Anchored at the left edge, so scaling the fill in x makes it grow to the right from a
        // fixed start.
        bar->setAnchorPoint({0, 0.5f});
        bar->setPosition(barPosition);
        bars->addChild(bar, 0, tag);
        return bar;
    };
    makeBar(kBarTag, kBarColor);
    pf::Node* fill = makeBar(kFillTag, kFillColor);
    auto* label = dynamic_cast<pf::Label*>(bars->getChildByTag(kPercentLabelTag));
    if (!label) {
        label = CF::createLabel(shownText::kSplashPercentPlaceholder, kLabelSize);
        label->setColor(kPercentColor);
        label->setPosition(visibleSize_.width / 2, barPosition.y + label->getContentSize().height * label->getScaleY());
        bars->addChild(label, 0, kPercentLabelTag);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%%", percent);
    label->setString(text);
    // The percentage runs from 0 to 100 and the scale from 0 to 1: 42.5 shows as "42.50%" and
    // fills 0.425 of the bar.
    fill->setScaleX(percent / 100);
}

void Splash::onLoadEnd() {
    loadEnded_ = true;
    if (!upToDate_) progress(100);
    // The marker is written when it was absent at start or was dropped by newContentUpdater();
    // otherwise the file is still there.
    if (!firstMarkerAtStart_) writeMarker(kFirstMarker);
    if (reloadMarkerAtStart_) removeMarker(kReloadMarker);
    // The updater has put a finished download in front of the search paths by now.
    if (runningState().rebuildConfiguration) runningState().rebuildConfiguration();
    stopIntroMusic();
    runAction(pf::act::sequence({pf::act::delay(kEndDelay), pf::act::callback([this] { goNextScene(); })}));
}

void Splash::stopIntroMusic() {
    CAudioManager* music = CAudioManager::getInstance();
    CAudioManager::STRUCT_SOUND_DATA* record = music ? music->getSoundData(sysfile::kTitleIntroMusic) : nullptr;
    if (!record) return;
    music->setFadeMs(record, 0, kIntroFadeMs);
    music->setFadeAfterStop(record, true);
}

void Splash::goNextScene() {
    // Lets the scene change happen once, even if onLoadEnd() ran twice and queued two callbacks.
    // It stays set when no title scene can be made, so later calls do not try again.
    if (leaving_) return;
    leaving_ = true;
    // Read this late so that it gives the version after any update, whereas packageDataVersion was
    // taken from the packaged manifest in init().
    setVersion(&RunningState::currentDataVersion, updater_ ? updater_->localVersion() : std::string());
    pf::Scene* title = CF::createTitleScene();
    if (!title) {
        pf::Log::line("splash: no title scene to go to");
        return;
    }
    pf::Director::instance().replaceScene(title, {pf::TransitionKind::Fade, kFadeSeconds, {255, 255, 255}});
}

// ---- for the notice window ----

void Splash::removeAssetsData() {
    // Without this marker, the next splash will not arm the manifest retry and will write the
    // marker again when loading ends.
    removeMarker(kFirstMarker);
    const std::string storage = storageRoot();
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(storage, error)) &&
        !pf::FileUtils::instance().removeDirectory(storage))
        pf::Log::write("splash: cannot remove %s", storage.c_str());
    std::vector<std::string> paths = pf::FileUtils::instance().getSearchPaths();
    // Takes out both the storage folder and its image folder, so file lookups no longer go through
    // the removed download; the other paths keep their order.
    std::erase_if(paths, [&](const std::string& path) { return path == storage || path == storage + "/image"; });
    pf::FileUtils::instance().setSearchPaths(paths);
    setVersion(&RunningState::packageDataVersion, {});
    setVersion(&RunningState::currentDataVersion, {});
    // Left for the next splash, which reads it in init() and removes it when loading ends.
    writeMarker(kReloadMarker);
}

int Splash::cmpVersion(const std::string& a, const std::string& b) { return pf::compareVersions(a, b); }
