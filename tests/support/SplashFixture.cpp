/*
 * Brings up a splash scene over the build tree's sample package and lets a test drive it by
 * playing frames, tapping dialog buttons and sending updater events. SetUp resets the engine's
 * singletons, registers the running state and makes a writable folder; TearDown takes these back.
 * For scripted updaters, useScriptedUpdaters has to install its factory before the scene makes its
 * updaters. Each updater then shares a record with the fixture: the updater logs its calls and the
 * scene's handler there, and the test reads the log and sends events through that handler.
 */
#include "tests/support/SplashFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "data/RunningGame.h"
#include "platform/audio/AudioKit.h"
#include "platform/audio/SoundEffects.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/SpriteFrame.h"
#include "platform/input/Menu.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "tests/support/TestEnv.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/CAudioManager.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Window.h"

namespace testenv {

namespace {

class ScriptedUpdater : public SplashUpdater {
public:
    ScriptedUpdater(std::shared_ptr<ScriptedUpdaterRecord> record, std::string version)
        : record_(std::move(record)), version_(std::move(version)) {}
    // The fixture holds the record too, so it outlives the updater, and the flag lets current()
    // pass over updaters already destroyed.
    ~ScriptedUpdater() override { record_->alive = false; }

    std::string localVersion() const override { return version_; }
    void checkUpdate() override { record_->calls.push_back("check"); }
    void update() override { record_->calls.push_back("update"); }
    void downloadFailedAssets() override { record_->calls.push_back("downloadFailedAssets"); }
    // Only stores the handler: an event reaches it when the test calls send(), and stopListening
    // empties it so that send() fails instead.
    void listen(int fixedPriority, Handler handler) override {
        record_->priority = fixedPriority;
        record_->handler = std::move(handler);
    }
    void stopListening() override { record_->handler = nullptr; }

private:
    std::shared_ptr<ScriptedUpdaterRecord> record_;
    std::string version_;
};

void collectTexts(const pf::Node* node, std::vector<std::string>& texts) {
    if (const auto* label = dynamic_cast<const pf::Label*>(node)) texts.push_back(label->getString());
    for (const pf::Node* child : node->sortedChildren()) collectTexts(child, texts);
}

// Null when there is no dialog, when it has no button bar, or when the bar's background layer
// holds no menu. The callers check for this.
pf::Menu* buttonMenu(const pf::Node* dialog) {
    auto* bar = dialog ? dynamic_cast<Window*>(dialog->getChildByTag(CF::CONFIRM_BUTTONS_TAG)) : nullptr;
    if (!bar) return nullptr;
    for (pf::Node* child : bar->backgroundLayer->getChildren())
        if (auto* menu = dynamic_cast<pf::Menu*>(child)) return menu;
    return nullptr;
}

}  // namespace

void SplashFixture::SetUp() {
    pf::Log::setEcho(false);
    pf::Log::clear();
    pf::Director::instance().reset();
    pf::SoundEffects::instance().reset();
    pf::SpriteFrameCache::instance().removeAll();
    writable_ = makeTempDir("splash");
    pf::FileUtils& files = pf::FileUtils::instance();
    files.reset();
    files.setResourceRoot(binaryDir() + "/");
    files.setSearchPaths({"package", "package/image"});
    files.setWritablePath(writable_);
    // The registration keeps pointers to the fixture's members and a lambda on `this`, so TearDown
    // has to replace it before the fixture is destroyed.
    registerRunningState({nullptr, nullptr, nullptr, &packageVersion, &currentVersion, [this] { ++rebuilds; }});
    CF::setTitleSceneFactory([] {
        pf::Scene* title = pf::Scene::create();
        title->setName("title");
        return title;
    });
    if (!pf::AudioKit::start(&activity_)) throw std::runtime_error("the audio kit does not start");
    music_ = CAudioManager::getInstance();
    // The fixture's own reference keeps the manager alive through the test; TearDown releases it
    // before the audio kit shuts down.
    if (music_) music_->retain();
    play.clearRecords();
}

void SplashFixture::TearDown() {
    // The director is reset first, while the registrations and the audio kit that a running scene
    // may use are still there.
    pf::Director::instance().reset();
    Splash::setUpdaterFactory({});
    CF::setTitleSceneFactory({});
    registerRunningState({});
    if (music_) music_->release();
    pf::AudioKit::shutdown();
    pf::SoundEffects::instance().reset();
    pf::SpriteFrameCache::instance().removeAll();
    pf::FileUtils::instance().reset();
    std::error_code error;
    // With an error code, a folder that cannot be removed does not throw out of TearDown.
    std::filesystem::remove_all(writable_, error);
    pf::Log::setEcho(true);
}

void SplashFixture::useScriptedUpdaters() {
    Splash::setUpdaterFactory([this](const std::string&, const std::string& storageFolder) {
        // Records are appended as updaters are made, so the newest is last. `localVersion` is read
        // at this moment, and a later change affects only updaters made afterwards.
        auto record = std::make_shared<ScriptedUpdaterRecord>();
        record->storageFolder = storageFolder;
        records_.push_back(record);
        return std::make_unique<ScriptedUpdater>(record, localVersion);
    });
}

Splash* SplashFixture::startSplash() {
    pf::Director::instance().runWithScene(Splash::createScene());
    return splash();
}

ScriptedUpdaterRecord& SplashFixture::current() {
    // Searches from the newest record back, since the scene may have dropped earlier updaters or
    // made some on other folders.
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        if ((*it)->alive && (*it)->storageFolder == Splash::kStorageFolder) return **it;
    ADD_FAILURE() << "the scene holds no scripted updater";
    // ADD_FAILURE does not leave the function, so a reference is still owed. This record's empty
    // handler then stops send() at its assertion.
    static ScriptedUpdaterRecord none;
    return none;
}

int SplashFixture::updatersMadeOn(const std::string& storageFolder) const {
    return int(std::count_if(records_.begin(), records_.end(),
                             [&](const auto& record) { return record->storageFolder == storageFolder; }));
}

void SplashFixture::send(pf::ContentUpdateCode code, float percent) {
    ScriptedUpdaterRecord& record = current();
    ASSERT_TRUE(record.handler) << "nobody listens";
    record.handler({code, percent, {}});
}

void SplashFixture::step(int frames) { play.runFrames(frames); }

void SplashFixture::advance(double seconds) {
    // Counts 60 frames to a second, rounded to the nearest: 0.01 seconds is 0.6 frames and plays
    // 1, while 0.005 is 0.3 and plays none.
    const int frames = int(seconds * 60 + 0.5);
    play.runFrames(frames);
}

Splash* SplashFixture::splash() const {
    pf::Scene* scene = pf::Director::instance().getRunningScene();
    if (!scene) return nullptr;
    for (pf::Node* child : scene->getChildren())
        if (auto* splash = dynamic_cast<Splash*>(child)) return splash;
    return nullptr;
}

pf::Node* SplashFixture::dialog() const {
    Splash* layer = splash();
    return layer ? layer->getChildByTag(Splash::kDialogTag) : nullptr;
}

std::vector<std::string> SplashFixture::texts(const pf::Node* node) {
    std::vector<std::string> found;
    if (node) collectTexts(node, found);
    return found;
}

void SplashFixture::answer(int index) {
    step(10);  // the bar unfolds
    pf::Menu* menu = buttonMenu(dialog());
    ASSERT_NE(menu, nullptr) << "no dialog with buttons";
    // at() throws for an index the menu does not have. The centre is taken in the item's own
    // coordinates and converted, because the tap needs a world point.
    pf::MenuItem* item = menu->getItems().at(size_t(index));
    const pf::Size size = item->getContentSize();
    ASSERT_TRUE(play.tap(item->convertToWorldSpace({size.width / 2, size.height / 2})));
}

int SplashFixture::dialogButtons() const {
    pf::Menu* menu = buttonMenu(dialog());
    return menu ? int(menu->getItems().size()) : 0;
}

// The old folder is deleted with all its files before the switch, so files a test needs must be
// written afterwards. Names are appended directly, hence the closing "/".
void SplashFixture::useWritableFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::remove_all(writable_, error);
    writable_ = folder;
    pf::FileUtils::instance().setWritablePath(folder);
}

void SplashFixture::writeFile(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path path = writable_ + name;
    // A name may contain folders, which are made as needed; a file already there is overwritten.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

bool SplashFixture::exists(const std::string& name) const {
    std::error_code error;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing; a failed query counts as absent.
    return std::filesystem::exists(std::filesystem::symlink_status(writable_ + name, error));
}

bool SplashFixture::titleIsRunning() const {
    const pf::Director& director = pf::Director::instance();
    const pf::Scene* scene = director.getRunningScene();
    return scene && scene->getName() == "title" && !director.isTransitioning();
}

int SplashFixture::timesPlayed(const std::string& fileSuffix) const {
    const std::vector<std::string> events = play.soundEvents();
    return int(std::count_if(events.begin(), events.end(), [&](const std::string& line) {
        return line.find("played") != std::string::npos && line.ends_with(fileSuffix);
    }));
}

}  // namespace testenv
