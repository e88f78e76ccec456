#include "app/GameApp.h"

#include "data/DataBase.h"
#include "data/GC.h"
#include "data/RunningGame.h"
#include "data/TitleSet.h"
#include "field/FieldConditions.h"
#include "platform/audio/AudioKit.h"
#include "platform/core/Director.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/SpriteFrame.h"
#include "platform/services/ContentUpdater.h"
#include "platform/services/FileUtils.h"
#include "platform/widgets/WebView.h"
#include "title/SmartTitle.h"
#include "title/Splash.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/AudioManager.h"
#include "toolkit/CAudioManager.h"
#include "toolkit/Labels.h"
#include "toolkit/SystemFiles.h"

GameApp::GameApp() {
    registerRunningState({&currentGameSet, &titleSets, &currentTitleSet, &packageDataVersion, &currentDataVersion,
                          [this] { initGameConfig(); }, &skipInterstitialOnce, &eventLog});
    registerFieldQuery(&fieldConditionQuery());
    CF::setTitleSceneFactory(&SmartTitle::createScene);
    pf::WebView::setPageFonts({CF::kRegularFontFile, CF::kBoldFontFile});
}

GameApp* GameApp::getInstance() { return dynamic_cast<GameApp*>(pf::Application::getInstance()); }

// ---- start-up ----

namespace {

constexpr const char* kWindowName = "quenda";
constexpr const char* kMenuFrame = "frame/1.png";
const pf::Size kDesignResolution(320, 480);
constexpr double kFrameInterval = 1.0 / 60;

}  // namespace

void GameApp::keepSoundManagers() {
    if (!keptMusicManager_ && (keptMusicManager_ = CAudioManager::getInstance()))
        keptMusicManager_->retain();
    if (!keptEffectManager_ && (keptEffectManager_ = AudioManager::getInstance()))
        keptEffectManager_->retain();
}

void GameApp::giveBackSoundManagers() {
    if (keptEffectManager_) std::exchange(keptEffectManager_, nullptr)->release();
    if (keptMusicManager_) std::exchange(keptMusicManager_, nullptr)->release();
}

GameApp::~GameApp() {
    // A content check may still run on its worker: it ends before anything it uses goes.
    pf::ContentUpdater::stopAll();
    unregisterRunningState(&currentGameSet);
    // The process ends: the kept connections close with their statements finalized.
    DataBase::dropConnections();
    giveBackSoundManagers();
    // The music manager shuts the kit down when it goes; this covers a run without one.
    if (pf::AudioKit::isRunning()) pf::AudioKit::shutdown();
}

bool GameApp::launch() {
    if (!hasDrawingSurface()) createDrawingSurface(kWindowName);
    pf::Director& director = pf::Director::instance();
    director.setProjection2D(true);
    director.setDepthTest(false);
    pf::FileUtils::instance().setSearchPaths({"package", "package/image"});
    initGameConfig();
    skipInterstitialOnce = true;
    CF::setBanner(false);
    keepSoundManagers();
    director.setAnimationInterval(kFrameInterval);
    director.setDesignResolution(kDesignResolution, pf::ResolutionPolicy::ShowAll);
    director.runWithScene(Splash::createScene());
    return true;
}

// Nothing is saved and no game timer is touched: timers are wall-clock deadlines. The kept
// database connections close, so nothing holds the files while the system may end the process.
void GameApp::enterBackground() {
    pf::Director::instance().stopAnimation();
    DataBase::dropConnections();
    pf::AudioKit::suspend();
    if (AudioManager* effects = AudioManager::getInstance()) effects->pauseAM();
}

void GameApp::enterForeground() {
    pf::Director::instance().startAnimation();
    if (AudioManager* effects = AudioManager::getInstance()) effects->resumeAM();
    pf::AudioKit::resume();
}

void GameApp::openURL(const std::string& address) { AppPlatform::openUrl(address); }

pf::DrawingSurfaceAttributes GameApp::drawingSurfaceAttributes() const {
    return {.redBits = 8,
            .greenBits = 8,
            .blueBits = 8,
            .alphaBits = 8,
            .depthBits = 24,
            .stencilBits = 8,
            .multisamplingCount = 0};
}

void GameApp::initGameConfig() {
    titleSets.clear();
    currentGameSet.reset();
    DataBase::init();
    GC::initConfig();
    CF::setTitleSet();
    // Menu frames are pixel art; the whole atlas texture is sampled nearest-neighbour.
    pf::SpriteFrameCache::instance().addSpriteFramesWithFile(sysfile::kMenuAtlas);
    if (pf::Sprite* frame = pf::Sprite::createWithSpriteFrameName(kMenuFrame))
        frame->getTexture()->setNearestNeighbour(true);
}
