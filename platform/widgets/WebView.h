// A web view for the game's local HTML pages. On the phone it is a native view over the drawing
// surface; here it is headless: it finds the page through the search paths and reports it loaded,
// and the renderer never draws it. Visibility, position and size are the node's own.
//
// Every address the view is about to load (the page it is asked for, and any address the page
// requests) is first put to the should-start-loading predicate; a refused address is not loaded
// (the caller usually hands it to the application's URL opener). An allowed address that names
// an existing local file finishes loading in a frame after the one in which it was asked for;
// then the did-finish-loading callback runs. A missing page never finishes (one log line).
// Loads progress only while the view is in the running scene.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Node.h"

namespace pf {

class WebView : public Node {
public:
    using ShouldStartLoading = std::function<bool(WebView& view, const std::string& address)>;
    using DidFinishLoading = std::function<void(WebView& view, const std::string& address)>;

    // The scheme of the addresses of local files, followed by the full path.
    static constexpr const char* kFileScheme = "file://";

    static WebView* create();

    void setOnShouldStartLoading(ShouldStartLoading predicate) { shouldStartLoading_ = std::move(predicate); }
    void setOnDidFinishLoading(DidFinishLoading callback) { didFinishLoading_ = std::move(callback); }

    // Loads the local file `name` (through the search paths); a name no search path holds is
    // still asked for, as "file://" followed by the name, and never finishes.
    void loadFile(const std::string& name);
    // The address being loaded or shown; empty before the first allowed load.
    const std::string& getAddress() const { return address_; }
    bool isLoading() const { return loading_; }

    // ---- test hooks ----
    // While held, nothing finishes loading (a slow page); releasing lets the next frame finish it.
    void holdLoading(bool hold) { held_ = hold; }
    // Finishes the present load at once, even while held; false when there is none or the page
    // is missing.
    bool finishLoadingNow();
    // The page asks for `address` (a link tapped, a redirect): put to the predicate and, when
    // allowed, loaded. Returns the predicate's answer.
    bool requestAddress(const std::string& address);

protected:
    WebView() = default;
    bool init();

private:
    // Asks the predicate, then starts the load of an allowed address.
    bool startLoading(const std::string& address, bool exists);
    void finishLoading();
    void stepLoading();

    ShouldStartLoading shouldStartLoading_;
    DidFinishLoading didFinishLoading_;
    std::string address_;
    bool loading_ = false;
    bool pageExists_ = false;
    bool held_ = false;
};

}  // namespace pf
