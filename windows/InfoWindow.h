// The notice window: one local HTML page of the content in the web view, between the window's
// bars. The field scene opens it for the notice pages, the title scene's icon row for
// "SYSTEM/html/info.html". While the content in use is newer than the packaged one, the bar also
// offers to throw the downloaded content away and start again at the splash, which downloads it
// afresh.
//
// Links stay in the window while their address holds the page's path; any other address goes to
// the system browser. The web view is hidden until the page has loaded, with the waiting display
// behind it.
#pragma once

#include <string>

#include "windows/GameWindow.h"

namespace pf {
class Sprite;
class WebView;
}  // namespace pf

class InfoWindow : public GameWindow {
public:
    static constexpr const char* kDefaultPage = "SYSTEM/html/info.html";
    static constexpr int kQuestionTag = 10;
    static constexpr int kQuestionOrder = 105;
    static constexpr int kReloadSlot = 5;
    static constexpr float kRemoveDelay = 0.1f;
    static constexpr float kRestartDelay = 0.3f;
    static constexpr float kFadeSeconds = 1.0f;
    static constexpr float kWaitingFrameSeconds = 0.2f;

    // Null when its set-up fails.
    static InfoWindow* create() { return create(kDefaultPage); }
    static InfoWindow* create(const std::string& path);

    // Replaces the stored path; the page already loaded stays.
    void setHtmlFilePath(const std::string& path) { path_ = path; }
    const std::string& getPage() const { return path_; }
    pf::WebView* webView() const { return webView_; }
    // The reload icon shows: the content in use is newer than the packaged content.
    static bool offersReload();

    void exitWindow() override;
    // Asks whether to throw the downloaded content away and download it again.
    void askReload();
    // Covers the window, stops the music, removes the downloaded content and restarts at the
    // splash.
    void reloadAssetsEx();

protected:
    InfoWindow() = default;
    bool init();

private:
    void addReloadIcon(pf::Node& bottomBar);
    void addWaitingDisplay();
    void addWebView();
    // The moving "now loading" picture; null when the picture is missing.
    static pf::Sprite* createWaitingSprite();
    void restartAtSplash();

    std::string path_;
    pf::Size visibleSize_;
    pf::WebView* webView_ = nullptr;  // a child of the window
};
