#include "platform/widgets/WebView.h"

#include <sys/stat.h>

#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"

namespace pf {

namespace {

constexpr const char* kLoadingKey = "WebView.loading";

// Only local files load here; any other address (and a file that is gone) never finishes.
bool isExistingLocalFile(const std::string& address) {
    const std::string scheme = WebView::kFileScheme;
    if (address.compare(0, scheme.size(), scheme) != 0) return false;
    struct stat status {};
    return stat(address.c_str() + scheme.size(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

WebView* WebView::create() {
    return autoreleasedIfInitialised(new WebView(), [](WebView& view) { return view.init(); });
}

bool WebView::init() { return Node::init(); }

void WebView::loadFile(const std::string& name) {
    const std::string fullPath = FileUtils::instance().fullPathForFilename(name);
    const std::string address = kFileScheme + (fullPath.empty() ? name : fullPath);
    startLoading(address, !fullPath.empty() && isExistingLocalFile(address));
}

bool WebView::requestAddress(const std::string& address) {
    return startLoading(address, isExistingLocalFile(address));
}

bool WebView::startLoading(const std::string& address, bool exists) {
    if (shouldStartLoading_ && !shouldStartLoading_(*this, address)) return false;
    address_ = address;
    loading_ = true;
    pageExists_ = exists;
    if (exists) {
        // Scheduled anew, so it first runs in the next frame even when asked for inside one.
        schedule(kLoadingKey, [this](float) { stepLoading(); });
    } else {
        unschedule(kLoadingKey);
        Log::write("web view: cannot load \"%s\"", address.c_str());
    }
    return true;
}

void WebView::stepLoading() {
    if (!held_) finishLoading();
}

bool WebView::finishLoadingNow() {
    if (!loading_ || !pageExists_) return false;
    finishLoading();
    return true;
}

void WebView::finishLoading() {
    loading_ = false;
    unschedule(kLoadingKey);
    // The callback may start the next load.
    if (didFinishLoading_) didFinishLoading_(*this, address_);
}

}  // namespace pf
