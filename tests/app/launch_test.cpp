/*
 * Drives the application from creation through launch, background, foreground and destruction, and
 * checks what each step leaves in the engine's shared objects. The fixture resets those
 * process-wide singletons around each test, lays out a content package, starts the audio kit and
 * only then creates the application. Tests advance time by stepping the director by hand, so
 * frames pass only when a test asks for them. Results are read back from the singletons, the audio
 * logs, the recorded Java calls and the files on disk. The last test plays a whole content
 * download from a local folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/LibraryEntry.h"
#include "data/GC.h"
#include "platform/audio/AudioKit.h"
#include "platform/core/Director.h"
#include "platform/services/FileUtils.h"
#include "platform/services/JavaBridge.h"
#include "platform/services/Log.h"
#include "platform/core/Scene.h"
#include "platform/audio/SoundEffects.h"
#include "platform/graphics/SpriteFrame.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/OpenFiles.h"
#include "tests/support/TestEnv.h"
#include "tests/support/UpdateFixture.h"
#include "platform/input/Menu.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Window.h"
#include "title/Splash.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/AudioManager.h"
#include "toolkit/CAudioManager.h"

namespace {

// Two title looks and the name of the game.
const char* const kSettingRows =
    "INSERT INTO table_set (name, value) VALUES "
    "('#タイトル設定', '実績:0' || char(10) || 'BGM:field.ogg' || char(10) || '実績:2' || char(10) || "
    "'BGM:other.ogg'), ('#アプリ名', 'launch test');";

// Seconds per step, so a frame count divided by 60 gives the simulated time: 130 frames are about
// 2.17 seconds.
constexpr double kFrame = 1.0 / 60;

// Owns the content and the application for one test. Singletons survive from test to test in the
// same process, so they are cleared both before and after; otherwise a scene, sound or recorded
// call from one test could satisfy a check in the next.
class LaunchTest : public ::testing::Test {
protected:
    LaunchTest() : content_(kSettingRows) {}

    // The application comes last, because its launch relies on the package folders being in place
    // and on the kit running.
    void SetUp() override {
        pf::Log::setEcho(false);
        pf::Director::instance().reset();
        pf::SoundEffects::instance().reset();
        pf::JavaBridge::reset();
        pf::SpriteFrameCache::instance().removeAll();
        const std::string package = testenv::sourceDir() + "/content/package/";
        // Without an overwrite option, the recursive copy throws if a file already exists at the
        // target, so the content fixture must not have created the same files in these two
        // folders.
        for (const char* folder : {"SYSTEM", "sound"})
            std::filesystem::copy(package + folder, content_.packageDir() + folder,
                                  std::filesystem::copy_options::recursive);
        // Shutting down first gives the start below a stopped kit, whatever ran before.
        pf::AudioKit::shutdown();
        // The native entry point is called directly, without a Java environment. Only the address
        // of activity_ is handed over, so that member must live as long as the fixture.
        Java_org_quenda_app_GameActivity_initCricket(nullptr, nullptr, &activity_);
        app_ = std::make_unique<GameApp>();
    }

    // The application goes first, because its destructor still gives back the sound managers and
    // ends the kit; the resets then clear what remains.
    void TearDown() override {
        app_.reset();
        pf::Director::instance().reset();
        pf::AudioKit::shutdown();
        pf::SoundEffects::instance().reset();
        pf::JavaBridge::reset();
        pf::SpriteFrameCache::instance().removeAll();
        pf::Log::setEcho(true);
    }

    static void frames(int count) {
        for (int i = 0; i < count; ++i) pf::Director::instance().stepFrame(kFrame);
    }

    // Returns null when no scene runs, when the scene has any number of children other than one,
    // or when that child is of another type. A non-null result therefore also shows that the
    // splash is alone in its scene.
    static Splash* runningSplash() {
        pf::Scene* scene = pf::Director::instance().getRunningScene();
        if (!scene || scene->getChildrenCount() != 1) return nullptr;
        return dynamic_cast<Splash*>(scene->getChildren().front());
    }

    int activity_ = 0;
    // Declared before app_ so that it is destroyed after it, and the content outlives the
    // application even if TearDown has not released it.
    testenv::ContentFixture content_;
    std::unique_ptr<GameApp> app_;
};

// ---- creation and the drawing surface ----

TEST_F(LaunchTest, TheSurfaceHasEightBitColoursDepth24Stencil8AndNoMultisampling) {
    const pf::DrawingSurfaceAttributes attributes = app_->drawingSurfaceAttributes();
    const pf::DrawingSurfaceAttributes expected{.redBits = 8, .greenBits = 8, .blueBits = 8, .alphaBits = 8,
                                                .depthBits = 24, .stencilBits = 8, .multisamplingCount = 0};
    EXPECT_EQ(attributes, expected);
}

TEST_F(LaunchTest, TheEntryPointMakesTheApplicationAndReplacesAnEarlierOne) {
    // The fixture's own application is dropped first, so the instance found below can only come
    // from the entry point.
    app_.reset();
    pf::Log::clear();
    libraryEntryPoint(nullptr);
    GameApp* first = GameApp::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(pf::Log::contains("main:"));
    libraryEntryPoint(nullptr);
    GameApp* second = GameApp::getInstance();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
}

// ---- the launch ----

TEST_F(LaunchTest, LaunchPreparesTheEngineAndStartsTheSplash) {
    pf::Director& director = pf::Director::instance();
    // Every value set here differs from the one expected after launch, such as 640x960 against
    // 320x480 and 1/30 against 1/60, so a setting the launch failed to touch would be noticed.
    pf::FileUtils::instance().setSearchPaths({"stale", "package", "package/image", "more"});
    director.setDesignResolution({640, 960}, pf::ResolutionPolicy::ExactFit);
    director.setAnimationInterval(1.0 / 30);

    EXPECT_TRUE(app_->launch());

    EXPECT_TRUE(app_->hasDrawingSurface());
    EXPECT_EQ(app_->drawingSurfaceName(), "quenda");
    EXPECT_TRUE(director.isProjection2D());
    EXPECT_FALSE(director.isDepthTest());
    // The whole list is compared: the two foreign entries are gone and the remaining two keep
    // their order.
    EXPECT_EQ(pf::FileUtils::instance().getSearchPaths(), (std::vector<std::string>{"package", "package/image"}));
    EXPECT_TRUE(app_->skipInterstitialOnce);
    ASSERT_EQ(pf::JavaBridge::calls().size(), 1u);
    EXPECT_EQ(pf::JavaBridge::calls()[0],
              (pf::JavaCall{AppPlatform::ACTIVITY_CLASS, "setBanner", "(Z)V", {false}}));
    EXPECT_DOUBLE_EQ(director.getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(director.getDesignResolution(), pf::Size(320, 480));
    EXPECT_EQ(director.getResolutionPolicy(), pf::ResolutionPolicy::ShowAll);

    // The splash is built last: its layer already covers the new design resolution.
    Splash* splash = runningSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->getContentSize(), pf::Size(320, 480));
    EXPECT_TRUE(splash->isRunning());

    // The sound managers outlive the frame's autorelease pool: the application keeps them.
    CAudioManager* music = CAudioManager::getInstance();
    AudioManager* effects = AudioManager::getInstance();
    ASSERT_TRUE(music && effects);
    frames(3);
    EXPECT_EQ(CAudioManager::getInstance(), music);
    EXPECT_EQ(AudioManager::getInstance(), effects);
    // A count of one after the frames means the pool has let go and the application's reference is
    // the only one left.
    EXPECT_EQ(music->referenceCount(), 1u);
    EXPECT_EQ(effects->referenceCount(), 1u);
    EXPECT_NE(runningSplash(), nullptr);
}

TEST_F(LaunchTest, TheConfigurationStepReadsTheContentAndPreparesTheMenuAtlas) {
    EXPECT_TRUE(app_->launch());
    EXPECT_EQ(GC::APP_NAME, "launch test");
    // The four lines of the title setting form two pairs, 0 with field.ogg and 2 with other.ogg;
    // the first becomes the current look.
    ASSERT_EQ(app_->titleSets.size(), 2u);
    EXPECT_EQ(app_->currentTitleSet.achievement_no, 0);
    EXPECT_EQ(app_->currentTitleSet.bgm, "field.ogg");
    EXPECT_TRUE(std::filesystem::exists(content_.workingDbPath()));
    EXPECT_TRUE(std::filesystem::exists(content_.saveDbPath()));
    pf::SpriteFrame* frame = pf::SpriteFrameCache::instance().getSpriteFrame("frame/1.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->getTexture()->isNearestNeighbour());
}

TEST_F(LaunchTest, AnExistingSurfaceIsKeptAndTheRestOfTheLaunchRuns) {
    // The name differs from the one the launch would use, so the later name check tells a kept
    // surface from a replaced one.
    ASSERT_TRUE(app_->createDrawingSurface("recreated activity"));
    EXPECT_TRUE(app_->launch());
    EXPECT_EQ(app_->drawingSurfaceName(), "recreated activity");
    EXPECT_NE(runningSplash(), nullptr);
    EXPECT_EQ(app_->titleSets.size(), 2u);
}

TEST_F(LaunchTest, TheLaunchGoesOnWithoutAMusicManagerWhenTheKitIsDown) {
    pf::AudioKit::shutdown();
    EXPECT_TRUE(app_->launch());
    EXPECT_EQ(CAudioManager::getInstance(), nullptr);
    EXPECT_NE(AudioManager::getInstance(), nullptr);
    EXPECT_NE(runningSplash(), nullptr);
    // Running frames drains the autorelease pool, so objects waiting there do not disturb the live
    // count taken next.
    frames(2);

    // Only the sound-effect manager was kept, and only it is given back.
    const int64_t live = pf::Ref::liveCount();
    app_.reset();
    EXPECT_EQ(pf::Ref::liveCount(), live - 1);
}

TEST_F(LaunchTest, DestructionGivesBackBothManagersAndEndsTheKitOnce) {
    EXPECT_TRUE(app_->launch());
    CAudioManager* music = CAudioManager::getInstance();
    ASSERT_NE(music, nullptr);
    // A playing sound gives the shutdown exactly one thing to stop.
    ASSERT_NE(music->play("sound/bgm/field.ogg", false), nullptr);
    frames(2);
    // Clearing the log here leaves only events caused by the destruction to be counted.
    pf::AudioKit::clearLog();

    const int64_t live = pf::Ref::liveCount();
    app_.reset();
    EXPECT_EQ(pf::Ref::liveCount(), live - 2);
    EXPECT_FALSE(pf::AudioKit::isRunning());
    int stops = 0;
    // Each comparison adds 0 or 1, so a sound stopped twice would give 2.
    for (const pf::AudioLogEntry& entry : pf::AudioKit::log()) stops += entry.event == pf::AudioEvent::Stopped;
    EXPECT_EQ(stops, 1);
}

TEST_F(LaunchTest, LaunchingTwiceKeepsOneReferenceEach) {
    EXPECT_TRUE(app_->launch());
    EXPECT_TRUE(app_->launch());
    frames(1);
    EXPECT_EQ(CAudioManager::getInstance()->referenceCount(), 1u);
    EXPECT_EQ(AudioManager::getInstance()->referenceCount(), 1u);
}

// ---- the configuration step ----

TEST_F(LaunchTest, ConfigurationTwiceKeepsOneCopyOfEachTitleLook) {
    app_->initGameConfig();
    app_->initGameConfig();
    // Appending without clearing would give four entries here; the differing numbers below also
    // rule out one look stored twice.
    ASSERT_EQ(app_->titleSets.size(), 2u);
    EXPECT_NE(app_->titleSets[0].achievement_no, app_->titleSets[1].achievement_no);
}

TEST_F(LaunchTest, ConfigurationDiscardsTheRunningGame) {
    // Fields of three kinds are moved off their defaults, so equality with a fresh structure shows
    // they were really reset.
    app_->currentGameSet.money = 500;
    app_->currentGameSet.map_name = "somewhere";
    app_->currentGameSet.party_nos = {3, 4};
    app_->initGameConfig();
    EXPECT_EQ(app_->currentGameSet, STRUCT_CURRENT_GAME_SET());
}

// ---- background and foreground ----

// Order of the last entry of `event` in a stand-in's log; 0 when there is none.
template <class Entries, class Event>
uint64_t lastOrderOf(const Entries& log, Event event) {
    // Each match overwrites the previous one: matches with orders 4 and 9 give 9. Comparing
    // results from two logs needs both to number their entries from one common sequence.
    uint64_t order = 0;
    for (const auto& entry : log)
        if (entry.event == event) order = entry.order;
    return order;
}

// Nothing holds the databases while the game is in the background, nor once it has ended.
TEST_F(LaunchTest, BackgroundAndTheEndCloseTheDatabaseFiles) {
    EXPECT_TRUE(app_->launch());
    frames(2);
    const std::string data = content_.writableDir() + ".data/";
    // Proves that files were open beforehand; without this, the zero after going to the background
    // would mean nothing.
    EXPECT_GT(testenv::openFilesUnder(data), 0);
    app_->enterBackground();
    EXPECT_EQ(testenv::openFilesUnder(data), 0);

    app_->enterForeground();
    // Reading the settings again makes the application reopen its databases, which shows that
    // closing them was not final.
    GC::initConfig();
    EXPECT_EQ(GC::APP_NAME, "launch test");
    EXPECT_GT(testenv::openFilesUnder(data), 0);
    app_.reset();
    EXPECT_EQ(testenv::openFilesUnder(data), 0);
}

TEST_F(LaunchTest, BackgroundStopsFramesAndSoundsAndForegroundBringsThemBack) {
    EXPECT_TRUE(app_->launch());
    CAudioManager::STRUCT_SOUND_DATA* music = CAudioManager::getInstance()->play("sound/bgm/field.ogg", false);
    ASSERT_NE(music, nullptr);
    AudioManager* effects = AudioManager::getInstance();
    const int effect = effects->play("SYSTEM/sound/save_complete.mp3", "jingle", true, 1.0f);
    app_->currentGameSet.money = 77;
    frames(10);
    // Position and frame count are the baselines for everything that must stand still until the
    // foreground returns.
    const int musicPosition = music->sound.playPosition();
    const uint64_t frameCount = pf::Director::instance().frameCount();

    app_->enterBackground();
    // The kit is suspended first, then the sound effects pause.
    const uint64_t kitSuspended = lastOrderOf(pf::AudioKit::log(), pf::AudioEvent::KitSuspended);
    const uint64_t effectsPaused = lastOrderOf(pf::SoundEffects::instance().log(), pf::SoundEffects::Event::Paused);
    // A missing entry yields 0, which would pass the order check below as the smaller number, so
    // it is ruled out first.
    EXPECT_NE(kitSuspended, 0u);
    EXPECT_LT(kitSuspended, effectsPaused);
    EXPECT_FALSE(pf::Director::instance().isAnimating());
    EXPECT_TRUE(pf::AudioKit::isSuspended());
    EXPECT_TRUE(effects->isPaused);
    EXPECT_EQ(pf::SoundEffects::instance().getState(effect), pf::SoundEffects::State::Paused);
    frames(30);  // ignored while the loop is stopped
    EXPECT_EQ(pf::Director::instance().frameCount(), frameCount);
    // The kit is updated directly, since the stopped frame loop would not show whether the
    // suspension itself holds the position.
    pf::AudioKit::update(0.5f);  // the kit holds still while suspended
    EXPECT_EQ(music->sound.playPosition(), musicPosition);

    app_->enterForeground();
    // The sound effects resume first, then the kit.
    const uint64_t effectsResumed = lastOrderOf(pf::SoundEffects::instance().log(), pf::SoundEffects::Event::Resumed);
    const uint64_t kitResumed = lastOrderOf(pf::AudioKit::log(), pf::AudioEvent::KitResumed);
    EXPECT_NE(effectsResumed, 0u);
    EXPECT_LT(effectsResumed, kitResumed);
    EXPECT_TRUE(pf::Director::instance().isAnimating());
    EXPECT_FALSE(pf::AudioKit::isSuspended());
    EXPECT_FALSE(effects->isPaused);
    EXPECT_EQ(pf::SoundEffects::instance().getState(effect), pf::SoundEffects::State::Playing);
    // Resuming alone neither rewinds nor advances the music; the frame at the end of the test does
    // that.
    EXPECT_EQ(music->sound.playPosition(), musicPosition);
    // The configuration step would have reset the running game to defaults, so the surviving 77
    // shows that the return does not repeat it.
    EXPECT_EQ(app_->currentGameSet.money, 77);
    EXPECT_EQ(pf::JavaBridge::calls().size(), 1u);  // nothing more than the launch's banner call
    frames(1);
    EXPECT_GT(music->sound.playPosition(), musicPosition);
}

// ---- the content check ----

TEST_F(LaunchTest, RefusedWebAddressesGoToTheActivityThroughTheApplication) {
    // The application has been created but not launched, so its construction is enough for
    // addresses to be passed on.
    pf::JavaBridge::clearCalls();
    pf::Application::getInstance()->openURL("https://example.org/help");
    ASSERT_EQ(pf::JavaBridge::calls().size(), 1u);
    EXPECT_EQ(pf::JavaBridge::calls()[0].methodName, "openUrl");
    EXPECT_EQ(pf::JavaBridge::calls()[0].arguments, std::vector<pf::JavaArgument>{std::string("https://example.org/help")});
}

// A download whose database names the game otherwise: the title reads the downloaded settings,
// and the application knows both versions.
TEST_F(LaunchTest, AfterADownloadTheTitleReadsTheDownloadedContent) {
    const std::string remote = content_.rootDir() + "remote/";
    const std::string remoteDb = remote + "assets/main";
    std::filesystem::create_directories(remote + "assets");
    testenv::ContentFixture::execOn(remoteDb, testenv::readBytes(testenv::sourceDir() + "/content/schema.sql") +
                                                  "INSERT INTO table_set (name, value) VALUES ('#アプリ名', 'downloaded');");
    testenv::writeBytes(remote + "version.manifest", R"({"version":"2.0.0.0","totalSize":"1 MB"})");
    // Built from the bytes of the finished database, so this must follow the statements that fill
    // it.
    testenv::writeBytes(remote + "project.manifest",
                        testenv::UpdateFixture::projectManifest("2.0.0.0", {{"main", testenv::readBytes(remoteDb)}}));
    testenv::writeBytes(content_.packageDir() + "local.manifest", testenv::localManifest("1.0.0.0", "file://" + remote, {}));

    ASSERT_TRUE(app_->launch());
    EXPECT_EQ(app_->packageDataVersion, "1.0.0.0");
    EXPECT_EQ(GC::APP_NAME, "launch test");
    // Looks the dialog up afresh on every call, because the splash or its dialog may not exist at
    // that moment.
    const auto dialog = [] {
        Splash* splash = runningSplash();
        return splash ? splash->getChildByTag(Splash::kDialogTag) : nullptr;
    };
    ASSERT_TRUE(testenv::runFramesUntil([&] { return dialog() != nullptr; }, 20));
    frames(10);  // the buttons unfold
    pf::Menu* buttons = nullptr;
    // The menu sits inside the bar's background layer among other possible nodes, so it is found
    // by type; a missing bar leaves the pointer null for the assertion below.
    if (auto* bar = dynamic_cast<Window*>(dialog()->getChildByTag(CF::CONFIRM_BUTTONS_TAG)))
        for (pf::Node* child : bar->backgroundLayer->getChildren())
            if (auto* menu = dynamic_cast<pf::Menu*>(child)) buttons = menu;
    ASSERT_NE(buttons, nullptr);
    // Activating the first item accepts the download; the loading that follows ends with the new
    // settings in use.
    buttons->getItems().at(0)->activate();
    ASSERT_TRUE(testenv::runFramesUntil([] { return runningSplash() && runningSplash()->isLoadEnded(); }, 20));
    EXPECT_EQ(GC::APP_NAME, "downloaded");
    // About 2.17 seconds, enough for the splash to give way to the next scene.
    frames(130);
    EXPECT_EQ(runningSplash(), nullptr);
    // The package version stays as shipped while only the current one moves to the downloaded
    // version.
    EXPECT_EQ(app_->packageDataVersion, "1.0.0.0");
    EXPECT_EQ(app_->currentDataVersion, "2.0.0.0");
}

}  // namespace
