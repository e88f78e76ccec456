// Commands that reach outside the game through the host activity: the store review, sharing on
// Twitter and LINE, the browser, local notifications, the banner and the full-screen ads. The
// activity takes over the screen for some of them, so those run the rest of the script up to the
// next waiting command first: the continue step comes before the request.
#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "text/TagString.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/ScreenShots.h"

namespace {

std::string valueOf(const std::string& text, const char* key) { return CF::getTagValue(text, key, "\n"); }

// A picture name from a script names a file of the game's own folders, never a path elsewhere:
// content can be replaced by a download.
bool isPlainFileName(const std::string& name) {
    return name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

struct Share {
    std::string picturePath;  // empty: no picture
    std::string text;         // expanded
};

// The first line names the picture; "スクリーンショット使用:" counts only on the line right after
// it; the share text is everything after those lines.
Share readShare(const std::string& line, const std::string& keyword) {
    constexpr const char* kShotKey = "スクリーンショット使用:";
    const std::string pictureName = CF::getTagValue(line, keyword, "\n");
    const size_t firstBreak = line.find('\n');
    const std::string rest = firstBreak == std::string::npos ? "" : line.substr(firstBreak + 1);
    const bool hasShotLine = rest.rfind(kShotKey, 0) == 0;

    Share share;
    if (!hasShotLine) {
        share.text = rest;
    } else if (const size_t secondBreak = rest.find('\n'); secondBreak != std::string::npos) {
        share.text = rest.substr(secondBreak + 1);
    }
    if (pictureName.empty()) return share;
    if (!isPlainFileName(pictureName)) {
        pf::Log::line(keyword + " the picture \"" + pictureName + "\" is not a plain file name; shared without it");
    } else if (hasShotLine && valueOf(rest, kShotKey) == "する") {
        share.picturePath = CF::getCurrentImgDataFullPath(pictureName);
    } else {
        share.picturePath = pf::FileUtils::instance().fullPathForFilename(pictureName);
    }
    return share;
}

}  // namespace

void Dungeon::runEventReview(const std::string&) {
    feedBackEvent();
    CF::openReview();
}

void Dungeon::runEventTwitter(const std::string& line) { runEventShare(line, "#Twitter:", &CF::openTwitter); }

void Dungeon::runEventLINE(const std::string& line) { runEventShare(line, "#LINE:", &CF::openLINE); }

void Dungeon::runEventShare(const std::string& line, const std::string& keyword,
                            void (*open)(const std::string& text, const std::string& picturePath)) {
    Share share = readShare(line, keyword);
    feedBackEvent();
    if (share.text.empty()) return;
    CF::conversionString(share.text);
    open(share.text, share.picturePath);
}

void Dungeon::runEventBrowser(const std::string& line) {
    const std::string link = valueOf(line, "#ブラウザ:");
    feedBackEvent();
    if (!link.empty()) CF::openUrl(link);
}

void Dungeon::runEventLocalNotification(const std::string& line) {
    const std::string mode = valueOf(line, "#ローカルプッシュ通知:");
    const std::string tag = valueOf(line, "タグ:");
    const double seconds = CF::toFloat(valueOf(line, "時間:"));
    std::string title = valueOf(line, "\nタイトル:");
    std::string subtitle = valueOf(line, "\nサブタイトル:");
    std::string body = valueOf(line, "ボディ:");
    if (!tag.empty()) {
        // Each saved game keeps notifications of its own.
        const std::string key = std::to_string(gameSet().tmp_game_no) + ":" + tag;
        if (mode == "登録") {
            if (seconds > 0 && !(title.empty() && subtitle.empty() && body.empty())) {
                CF::conversionString(title);
                CF::conversionString(subtitle);
                CF::conversionString(body);
                CF::pushLocalNotification(key, title, subtitle, body, seconds);
            } else {
                pf::Log::line("#ローカルプッシュ通知: \"" + tag + "\" has no delay above 0 or no text; not scheduled");
            }
        } else if (mode == "削除") {
            CF::cancelLocalNotification(key);
        }
    }
    feedBackEvent();
}

void Dungeon::runEventBanner(const std::string& line) {
    const std::string mode = valueOf(line, "#バナー表示:");
    if (mode == "しない") {
        CF::setVariable("%SYSTEM_BANNER_DISABLED%", "true");
        CF::setBanner(false);
    } else if (mode == "する") {
        CF::setVariable("%SYSTEM_BANNER_DISABLED%", "false");
        CF::setBanner(true);
    }
    feedBackEvent();
}

void Dungeon::runEventFullAd(const std::string& line) {
    const bool holds = isIfsFromParameters(CF::eraseTagLeft(line, "#全画面広告:"));
    feedBackEvent();
    if (holds) CF::openAd();
}

void Dungeon::runEventFullMovieAd(const std::string& line) {
    const std::string target = valueOf(line, "#全画面動画広告:");
    if (!isIfsFromParameters(CF::eraseTagLeft(CF::eraseTagLeft(line, "#全画面動画広告:"), target))) {
        feedBackEvent();
        return;
    }
    isRewarded = false;
    rewardCallback = [this, target, generation = waitGeneration](bool rewarded) {
        // A jump button may have cut the wait short meanwhile.
        if (generation != waitGeneration) return;
        if (rewarded || target.empty()) {
            feedBackEvent();
            return;
        }
        const auto [jumpLine, who] = splitJumpTarget(target);
        setCurrentEventFromWhoStr(who, jumpLine);
        runEvent();
    };
    AppPlatform::showMovieAd();
}
