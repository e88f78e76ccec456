/*
 * Turns the game's requests for links, sharing, ads, the banner and notifications into calls of
 * static Java methods, and takes two calls coming the other way from the activity. A CF function
 * adds what belongs to the game, such as hashtag and app link, and hands on to AppPlatform, which
 * prepares the arguments and sends them through callActivity. The registered title scene factory
 * is the only state kept here, and it has to be set before a title scene can be made.
 */
#include "toolkit/AppPlatform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "data/GC.h"
#include "platform/audio/AudioKit.h"
#include "platform/core/Director.h"
#include "platform/services/FileUtils.h"
#include "platform/services/JavaBridge.h"
#include "platform/services/Log.h"
#include "toolkit/CityHash.h"

namespace {

// A remainder by the largest 32-bit signed value lies between 0 and 2147483646, so an id fits a
// Java int and is not negative.
constexpr std::uint64_t kNotificationIdModulus = 2147483647;
constexpr const char* kAppNameLine = "\n【iOS/Android】";

// The signature must match the arguments in number, order and type: "(Ljava/lang/String;)V" takes
// one string, "(Z)V" one boolean, and V stands for no result.
void callActivity(const char* method, const char* signature, std::vector<pf::JavaArgument> arguments = {}) {
    pf::JavaBridge::callStaticVoidMethod(AppPlatform::ACTIVITY_CLASS, method, signature, std::move(arguments));
}

// Java takes an int; delays beyond its range (or not a number) are brought into it.
int wholeSeconds(double seconds) {
    // Checked first because clamp lets a NaN through, and casting it to int would be undefined.
    if (std::isnan(seconds)) return 0;
    const double limit = std::numeric_limits<int>::max();
    // Clamping comes before the cast, since casting an out-of-range double is undefined. So 2.9
    // becomes 2, -2.9 becomes -2 and 1e12 becomes 2147483647.
    return static_cast<int>(std::trunc(std::clamp(seconds, -limit, limit)));
}

// The picture path to share: inside the writable folder as given, otherwise a fresh copy there;
// empty when there is no picture or the copy cannot be made.
std::string sharedPicturePath(const std::string& picturePath) {
    if (picturePath.empty()) return "";
    pf::FileUtils& files = pf::FileUtils::instance();
    const std::string& writableFolder = files.getWritablePath();
    if (picturePath.find(writableFolder) != std::string::npos) return picturePath;
    const std::string copyPath = writableFolder + AppPlatform::SHARE_PICTURE_FILE;
    // Every copy has the same name, so a later share replaces the picture of an earlier one.
    files.removeFile(copyPath);
    std::string bytes;
    if (!files.readFile(picturePath, bytes) || !files.writeFile(copyPath, bytes)) return "";
    return copyPath;
}

}  // namespace

// ---- AppPlatform ----

int AppPlatform::notificationIdOf(const std::string& key) {
    // The id comes from the key alone, so cancelling needs no record of what was pushed.
    return static_cast<int>(CityHash64(key) % kNotificationIdModulus);
}

void AppPlatform::openUrl(const std::string& url) { callActivity("openUrl", "(Ljava/lang/String;)V", {url}); }

void AppPlatform::openTwitter(const std::string& text, const std::string& picturePath, const std::string& link) {
    const std::string picture = sharedPicturePath(picturePath);
    callActivity("openTwitter", "(Ljava/lang/String;Ljava/lang/String;)V", {text + " " + link, picture});
}

void AppPlatform::openAd() { callActivity("openAd", "()V"); }

void AppPlatform::showMovieAd() { callActivity("showMovieAd", "()V"); }

void AppPlatform::setBanner(bool show) { callActivity("setBanner", "(Z)V", {show}); }

void AppPlatform::pushLocalNotification(const std::string& key, const std::string& title,
                                        const std::string& subtitle, const std::string& body, double seconds) {
    callActivity("pushLocalNotification", "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
                 {notificationIdOf(key), title, subtitle, body, wholeSeconds(seconds)});
}

void AppPlatform::cancelLocalNotification(const std::string& key) {
    callActivity("cancelLocalNotification", "(I)V", {notificationIdOf(key)});
}

// ---- CF ----

namespace {

// The factory lives in a function-local static, built on first use, so it can be registered during
// static initialisation too.
std::function<pf::Scene*()>& titleSceneFactory() {
    static std::function<pf::Scene*()> factory;
    return factory;
}

}  // namespace

void CF::setTitleSceneFactory(std::function<pf::Scene*()> makeTitleScene) {
    titleSceneFactory() = std::move(makeTitleScene);
}

pf::Scene* CF::createTitleScene() { return titleSceneFactory() ? titleSceneFactory()() : nullptr; }

void CF::openUrl(const std::string& url) { AppPlatform::openUrl(url); }

void CF::openReview() { AppPlatform::openUrl(GC::REVIEW_LINK_ANDROID); }

void CF::openTwitter(const std::string& text, const std::string& picturePath) {
    // The link is passed separately and joined with a space by AppPlatform, so it follows the name
    // line at the very end of the message.
    AppPlatform::openTwitter(text + " #" + GC::TWITTER_TAG + kAppNameLine, picturePath, GC::APP_LINK);
}

// Uses the same Java method as openTwitter. The picture argument is ignored, and the empty path
// passed on means no file is copied.
void CF::openLINE(const std::string& text, const std::string&) {
    AppPlatform::openTwitter(text + kAppNameLine, "", GC::APP_LINK);
}

void CF::pushLocalNotification(const std::string& key, const std::string& title, const std::string& subtitle,
                               const std::string& body, double seconds) {
    AppPlatform::pushLocalNotification(key, title, subtitle, body, seconds);
}

void CF::cancelLocalNotification(const std::string& key) { AppPlatform::cancelLocalNotification(key); }

void CF::openAd() { AppPlatform::openAd(); }

void CF::setBanner(bool show) { AppPlatform::setBanner(show); }

void CF::loggingGeneral() {}

// ---- native methods ----

void Java_org_quenda_app_GameActivity_initCricket(void*, void*, void* activity) { pf::AudioKit::start(activity); }

void Java_org_quenda_app_GameActivity_gameEndJni(void*, void*) {
    pf::Log::line("gameEndJni");
    pf::Director::instance().end();
}
