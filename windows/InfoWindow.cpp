/*
 * Loads a local page into a web view that stays hidden over a waiting display until its load
 * callback reveals it. init() builds the parts in order and loads the page at its end, so path_
 * has to be set before it and visibleSize_ before any part is placed. The reload icon leads to
 * askReload(), which moves the page aside and asks. A yes goes on to reloadAssetsEx(), which
 * covers the window and runs a timed sequence ending in restartAtSplash().
 */
#include "windows/InfoWindow.h"

#include <new>

#include "data/RunningGame.h"
#include "platform/actions/Actions.h"
#include "platform/core/Application.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "platform/widgets/WebView.h"
#include "text/ShownTexts.h"
#include "title/Splash.h"
#include "toolkit/CAudioManager.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "windows/WindowFrame.h"

namespace {

constexpr const char* kReloadIcon = "menu_reload.png";
constexpr pf::Color3B kQuestionColor{34, 34, 34};
constexpr float kLabelSize = 64;
constexpr float kWaitingScale = 1.25f;

const windowframe::WindowLook& look() { return windowframe::lookOf(windowframe::WindowKind::Info); }

// A missing version is compared as an empty text instead of being dereferenced.
std::string versionOf(std::string* version) { return version ? *version : std::string(); }

// The picture holds two square frames side by side; the shown one flips every step.
void showNextWaitingFrame(pf::Sprite& sprite) {
    pf::Rect rect = sprite.getTextureRect();
    // For a picture 64 high the origin goes 0, 64, 0 and so on, so the picture must be at least
    // twice as wide as it is high.
    rect.origin.x = rect.origin.x > 0 ? 0 : rect.size.width;
    sprite.setTextureRect(rect);
}

}  // namespace

InfoWindow* InfoWindow::create(const std::string& path) {
    return make(new (std::nothrow) InfoWindow(), [&path](InfoWindow& w) {
        w.path_ = path;
        return w.init();
    });
}

bool InfoWindow::offersReload() {
    const RunningState& state = runningState();
    // A result of 0 offers nothing: the content in use has to be strictly newer.
    return Splash::cmpVersion(versionOf(state.currentDataVersion), versionOf(state.packageDataVersion)) > 0;
}

bool InfoWindow::init() {
    if (!initFrame(look().fill())) return false;
    visibleSize_ = getContentSize();
    pf::ColorLayer* bottomBar = windowframe::addBottomBar(*this, look().hasBarLine);
    windowframe::addExitIcon(*bottomBar, [this](pf::MenuItem*) { exitWindow(); });
    if (offersReload()) addReloadIcon(*bottomBar);
    windowframe::addCaptionBar(*this, look().captionOf());
    addWaitingDisplay();
    addWebView();
    return true;
}

void InfoWindow::addReloadIcon(pf::Node& bottomBar) {
    windowframe::addBarIcon(bottomBar, kReloadSlot, kReloadIcon, shownText::kInfoReloadName,
                            [this](pf::MenuItem*) { askReload(); });
}

pf::Sprite* InfoWindow::createWaitingSprite() {
    pf::Sprite* sprite = pf::Sprite::create(sysfile::kNowLoadingPicture);
    if (!sprite) return nullptr;
    sprite->setNearestNeighbour(true);
    sprite->setScale(kWaitingScale);
    const float side = sprite->getContentSize().height;
    // The frame's side is the picture's height, read before the rectangle is narrowed to the left
    // frame.
    sprite->setTextureRect({0, 0, side, side});
    // Each frame stays for 0.2 seconds, so the pair repeats every 0.4. The action runs on the
    // sprite itself, which is why the callback can cast its node back to a sprite.
    sprite->runAction(pf::act::repeatForever(pf::act::sequence(
        {pf::act::delay(kWaitingFrameSeconds), pf::act::callbackWithTarget([](pf::Node* node) {
             showNextWaitingFrame(static_cast<pf::Sprite&>(*node));
         })})));
    return sprite;
}

// Behind the bars and the page: it shows until the page has loaded, and for good when it never
// does.
void InfoWindow::addWaitingDisplay() {
    // Without the picture the text below still tells the player that the page is loading.
    if (pf::Sprite* sprite = createWaitingSprite()) {
        sprite->setPosition(visibleSize_.width * 0.5f, visibleSize_.height * 0.55f);
        addChild(sprite);
    }
    pf::Label* label = CF::createLabel(shownText::kInfoLoading, kLabelSize);
    label->setPosition(visibleSize_.width * 0.5f, visibleSize_.height * 0.65f);
    addChild(label);
}

void InfoWindow::addWebView() {
    webView_ = pf::WebView::create();
    webView_->setAnchorPoint({0, 0});
    // The page gets the height left between the two bars; with its anchor at the lower left corner
    // it starts right on top of the bottom bar.
    webView_->setContentSize(
        {visibleSize_.width, visibleSize_.height - windowframe::kBottomBarHeight - windowframe::kCaptionBarHeight});
    webView_->setPosition(0, windowframe::kBottomBarHeight);
    webView_->setVisible(false);
    webView_->setOnDidFinishLoading([](pf::WebView& view, const std::string&) { view.setVisible(true); });
    // The page's own links stay here; anything else is the system browser's.
    webView_->setOnShouldStartLoading([this](pf::WebView&, const std::string& address) {
        // path_ is read at the time of each request, so a path set later through setHtmlFilePath()
        // decides about the links of the page already shown. An address that merely adds something
        // to the path, such as "#top", still matches, and an empty path keeps every address here.
        if (path_.empty() || address.find(path_) != std::string::npos) return true;
        if (pf::Application* application = pf::Application::getInstance()) application->openURL(address);
        return false;
    });
    // Loading starts after both callbacks are in place, so neither can miss this page.
    webView_->loadFile(path_);
    addChild(webView_);
}

void InfoWindow::exitWindow() { windowframe::exitWindow(*this, look(), delegate, false); }

// The page is a native view over every node on the phone: it steps aside while the question shows.
void InfoWindow::askReload() {
    CF::playSystemEffect(sysfile::kDecisionSound);
    // One window width to the right puts the page out of view without unloading it.
    webView_->setPositionX(visibleSize_.width);
    // The page is not moved back here: as a native view it would lie over the reload cover.
    const auto onYes = [this](pf::MenuItem*) {
        CF::playSystemEffect(sysfile::kDecisionSound);
        removeChildByTag(kQuestionTag);
        reloadAssetsEx();
    };
    const auto onNo = [this](pf::MenuItem*) {
        CF::playSystemEffect(sysfile::kCancelSound);
        // Undoes the sideways move; 0 is the position addWebView() gave it.
        webView_->setPositionX(0);
        removeChildByTag(kQuestionTag);
    };
    windowframe::addConfirm(*this, CF::createConfirmWindow(kQuestionColor, shownText::kInfoReloadQuestion, {}, onYes, onNo, 0),
                            look());
}

void InfoWindow::reloadAssetsEx() {
    pf::ColorLayer* cover = pf::ColorLayer::create({0, 0, 0, 255}, visibleSize_.width, visibleSize_.height);
    pf::Label* label = CF::createLabel(shownText::kInfoReloading, kLabelSize);
    label->setPosition(visibleSize_.width / 2, visibleSize_.height / 2);
    cover->addChild(label);
    if (pf::Sprite* sprite = createWaitingSprite()) {
        sprite->setPosition(visibleSize_.width * 0.5f, visibleSize_.height * 0.7f);
        cover->addChild(sprite);
    }
    // Takes every tap, so nothing under the cover can be touched while the data goes.
    pf::MenuItem* blocker = pf::MenuItem::create();
    blocker->setContentSize(visibleSize_);
    blocker->setAnchorPoint({0, 0});
    blocker->setPosition(0, 0);
    pf::Menu* menu = pf::Menu::create({blocker});
    menu->setPosition(0, 0);
    cover->addChild(menu);
    addChild(cover, kQuestionOrder);

    // The music stops before the sequence removes the downloaded content.
    if (CAudioManager* music = CAudioManager::getInstance()) music->stopAllMusic();
    // The removal starts after 0.1 seconds, which leaves time for the cover to be drawn first. The
    // restart follows 0.3 seconds after the removal step.
    runAction(pf::act::sequence({pf::act::delay(kRemoveDelay), pf::act::callback([] { Splash::removeAssetsData(); }),
                                 pf::act::delay(kRestartDelay), pf::act::callback([this] { restartAtSplash(); })}));
}

// Nothing is saved: the field scene, this window and the running game go with the old scene.
void InfoWindow::restartAtSplash() {
    const RunningState& state = runningState();
    // Both hooks are optional and are skipped when unset. They run before the splash scene is
    // created.
    if (state.skipInterstitialOnce) *state.skipInterstitialOnce = true;
    if (state.rebuildConfiguration) state.rebuildConfiguration();
    pf::Director::instance().replaceScene(Splash::createScene(), {pf::TransitionKind::Fade, kFadeSeconds, {255, 255, 255}});
}
