// The bridge to the Java activity that hosts the library: links, sharing, ads, the banner and
// local notifications. Each call reaches one static method of the activity and returns nothing;
// a method the activity does not have is skipped silently.
#pragma once

#include <functional>
#include <string>

namespace pf {
class Scene;
}

class AppPlatform {
public:
    AppPlatform() = delete;

    // The activity class whose static methods are called; it also declares the native methods
    // below.
    static constexpr const char* ACTIVITY_CLASS = "org/quenda/app/GameActivity";
    // Where a picture from outside the writable folder is copied before it is shared.
    static constexpr const char* SHARE_PICTURE_FILE = "acv.png";

    static void openUrl(const std::string& url);
    // Shares "text link" with the picture; a picture outside the writable folder is shared as a
    // copy in it, and one that cannot be copied is left out.
    static void openTwitter(const std::string& text, const std::string& picturePath, const std::string& link);
    static void openAd();        // an interstitial ad
    static void showMovieAd();   // a rewarded video ad
    static void setBanner(bool show);
    // The delay is cut to whole seconds, towards zero.
    static void pushLocalNotification(const std::string& key, const std::string& title,
                                      const std::string& subtitle, const std::string& body, double seconds);
    static void cancelLocalNotification(const std::string& key);

    // The notification a key names: CityHash64 of its bytes modulo 2147483647.
    static int notificationIdOf(const std::string& key);
};

namespace CF {

// The title scene; every way back to the title goes through here. Null until the application
// has registered how the title is made.
pf::Scene* createTitleScene();
void setTitleSceneFactory(std::function<pf::Scene*()> makeTitleScene);
void openUrl(const std::string& url);
void openReview();
// Shares the text with the game's hashtag and link, and the picture when there is one.
void openTwitter(const std::string& text, const std::string& picturePath);
// The same share without hashtag and without picture.
void openLINE(const std::string& text, const std::string& picturePath);
// The key names the notification, so cancelling with the same key reaches it.
void pushLocalNotification(const std::string& key, const std::string& title, const std::string& subtitle,
                           const std::string& body, double seconds);
void cancelLocalNotification(const std::string& key);
void openAd();
void setBanner(bool show);
// Called once when the field starts; there is nothing to record.
void loggingGeneral();

}  // namespace CF

// Native methods of the activity class, named by the platform's rule for native methods. The
// activity starts the audio kit before any music plays, and ends the game (without saving).
extern "C" {
void Java_org_quenda_app_GameActivity_initCricket(void* javaEnvironment, void* caller, void* activity);
void Java_org_quenda_app_GameActivity_gameEndJni(void* javaEnvironment, void* caller);
}
