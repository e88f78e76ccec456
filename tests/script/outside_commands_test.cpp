// The outside-world commands against the bridge recorder: what reaches the host activity, with
// which values, and whether it comes before the next line of the script; the video ad's three
// outcomes through the field scene's ad listener.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GC.h"
#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/services/FileUtils.h"
#include "platform/services/JavaBridge.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/ScreenShots.h"
#include "tests/support/ScriptHarness.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;
// Begins with a line break, so it starts a new line below the shared text.
const std::string kAppNameLine = "\n【iOS/Android】";

// Row 1 runs the lines on a field with 5 money; every dispatched line notes how many bridge
// calls were made before it.
struct OutsideField {
    ScriptHarness h;
    Dungeon* field = nullptr;
    // Entry i is the number of bridge calls already made when the i-th line was dispatched. If
    // entry 1 is 1, the first line made its call before the second line began.
    std::vector<size_t> callsBefore;

    // Enters the field, sets up the game and the recorder, then starts the row; nullptr means the
    // field could not be entered. The money of 5 is what the conditions and %SYSTEM_RO_MONEY% in
    // these tests are worked out from.
    Dungeon* run(const Lines& lines, int gameNo = 0) {
        h.fixture().writeImage("logo.png", 8, 8);
        h.addRow(1, lines);
        field = h.enter();
        if (!field) return nullptr;
        h.fixture().game().money = 5;
        h.fixture().game().tmp_game_no = gameNo;
        // The hook already in place is kept and called from the new one, with its result passed
        // on, so whatever it records or decides still happens.
        const auto observer = Dungeon::scriptHooks.runLine;
        // Captures `this`, so the OutsideField must stay where it is for as long as the hook is in
        // use.
        Dungeon::scriptHooks.runLine = [this, observer](Dungeon& scene, const std::string& line) {
            callsBefore.push_back(pf::JavaBridge::calls().size());
            return observer(scene, line);
        };
        // Calls made while entering the field are dropped; the counts start at 0 with the first
        // line of the row.
        pf::JavaBridge::clearCalls();
        h.start(1);
        return field;
    }
    // The names of the recorded calls in the order they were made, for comparing a whole sequence
    // at once.
    static std::vector<std::string> methods() {
        std::vector<std::string> names;
        for (const pf::JavaCall& call : pf::JavaBridge::calls()) names.push_back(call.methodName);
        return names;
    }
};

// Throws if the argument holds another type, so a wrongly typed argument fails the test instead of
// comparing as text.
std::string text(const pf::JavaArgument& argument) { return std::get<std::string>(argument); }

}  // namespace

// A call made one line late would still give the right list of calls, so the count before each
// line is checked too.
TEST(OutsideCommandsTest, TheReviewRequestComesBeforeAnythingOfTheNextLine) {
    OutsideField f;
    // The banner line makes a bridge call of its own and so serves as a marker for what came
    // first.
    ASSERT_NE(f.run({"#レビュー:", "#バナー表示:しない", "#wait"}), nullptr);
    ASSERT_EQ(f.methods(), (Lines{"openUrl", "setBanner"}));
    EXPECT_EQ(text(pf::JavaBridge::calls()[0].arguments[0]), GC::REVIEW_LINK_ANDROID);
    // One count for each of the three lines; only then can entry 1 be read.
    ASSERT_EQ(f.callsBefore.size(), 3u);
    EXPECT_EQ(f.callsBefore[1], 1u) << "the review was requested before the banner line ran";
    EXPECT_TRUE(f.h.ran("#wait"));
}

// Compares the text and the picture path that reach the activity with the expected ones, for lines
// with and without a picture name, a screenshot setting and a text.
TEST(OutsideCommandsTest, SharesTakeTheirPictureFromTheRightFolderAndTheirTextAfterTheHeadLines) {
    // Twitter texts get the hashtag before the app name and link. The LINE case below has the same
    // ending without the hashtag.
    const std::string tail = " #" + GC::TWITTER_TAG + kAppNameLine + " " + GC::APP_LINK;
    struct Case {
        std::string line;
        bool shared;
        std::string text;       // as the activity receives it
        std::string picture;    // "folder": the running game's picture folder; "package"; ""
    };
    // The screenshot setting counts only ahead of the text. After "Hello" it is part of the text,
    // and the picture comes from the package again. A name with "../" gives no picture, but the
    // text is still shared. Without a text nothing is shared, whatever picture is named.
    const std::vector<Case> cases = {
        {"#Twitter:logo.png\nスクリーンショット使用:する\nHello %SYSTEM_RO_MONEY%", true, "Hello 5" + tail, "folder"},
        {"#Twitter:logo.png\nHello", true, "Hello" + tail, "package"},
        {"#Twitter:\nHello\nthere", true, "Hello\nthere" + tail, ""},
        {"#Twitter:logo.png\nHello\nスクリーンショット使用:する", true, "Hello\nスクリーンショット使用:する" + tail,
         "package"},
        {"#Twitter:../logo.png\nHello", true, "Hello" + tail, ""},
        {"#Twitter:logo.png\nスクリーンショット使用:する", false, "", ""},
        {"#Twitter:logo.png", false, "", ""},
        {"#LINE:logo.png\nスクリーンショット使用:する\nHi", true, "Hi" + kAppNameLine + " " + GC::APP_LINK, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        OutsideField f;
        ASSERT_NE(f.run({c.line, "#wait"}), nullptr);
        EXPECT_TRUE(f.h.ran("#wait"));
        // A line without text makes no bridge call at all, though the script has gone on as usual.
        if (!c.shared) {
            EXPECT_TRUE(pf::JavaBridge::calls().empty());
            continue;
        }
        // The LINE case arrives through the same openTwitter method.
        ASSERT_EQ(f.methods(), Lines{"openTwitter"});
        EXPECT_EQ(f.callsBefore[1], 1u) << "shared before the next line ran";
        const std::vector<pf::JavaArgument>& arguments = pf::JavaBridge::calls()[0].arguments;
        EXPECT_EQ(text(arguments[0]), c.text);
        // Stays empty for the cases that expect no picture.
        std::string picture;
        if (c.picture == "folder") picture = CF::getCurrentImgDataFullPath("logo.png");
        if (c.picture == "package") {
            // A packaged picture is shared as a copy in the writable folder.
            picture = pf::FileUtils::instance().getWritablePath() + AppPlatform::SHARE_PICTURE_FILE;
        }
        EXPECT_EQ(text(arguments[1]), picture);
    }
}

// The link has to arrive unchanged, query part and length of over 4000 characters included; an
// empty one opens nothing and does not hold up the script.
TEST(OutsideCommandsTest, TheBrowserOpensOnlyAGivenLink) {
    const std::string longLink = "https://example.org/" + std::string(4000, 'a');
    // The element type is spelled out because the list mixes temporaries with a named string, and
    // the loop needs strings throughout.
    for (const std::string& link : {std::string("https://example.org/a?b=1"), longLink, std::string("")}) {
        OutsideField f;
        ASSERT_NE(f.run({"#ブラウザ:" + link, "#wait"}), nullptr);
        EXPECT_TRUE(f.h.ran("#wait"));
        if (link.empty()) {
            EXPECT_TRUE(pf::JavaBridge::calls().empty());
            continue;
        }
        ASSERT_EQ(f.methods(), Lines{"openUrl"});
        EXPECT_EQ(text(pf::JavaBridge::calls()[0].arguments[0]), link);
    }
}

// Checks that registering and deleting agree on one id per game and tag, then that incomplete
// requests never reach the activity.
TEST(OutsideCommandsTest, NotificationsAreKeyedByTheSavedGameAndNeedATagADelayAndAText) {
    const std::string schedule = "#ローカルプッシュ通知:登録\nタグ:bell\n時間:90.5\nタイトル:T %SYSTEM_RO_MONEY%\nボディ:B";
    // The same tag is used in two games, so that the ids can only differ through the game number.
    for (const int game : {3, 5}) {
        OutsideField f;
        ASSERT_NE(f.run({schedule, "#ローカルプッシュ通知:削除\nタグ:bell", "#wait"}, game), nullptr);
        ASSERT_EQ(f.methods(), (Lines{"pushLocalNotification", "cancelLocalNotification"}));
        // The id is derived from a text such as "3:bell", the game number before the tag.
        const int id = AppPlatform::notificationIdOf(std::to_string(game) + ":bell");
        // The title has its variable replaced, "T 5", and the delay of 90.5 arrives as the whole
        // number 90.
        EXPECT_EQ(pf::JavaBridge::calls()[0].arguments,
                  (std::vector<pf::JavaArgument>{id, std::string("T 5"), std::string(""), std::string("B"), 90}));
        // The delete has to produce the very id used for registering, or the pending notification
        // would stay.
        EXPECT_EQ(pf::JavaBridge::calls()[1].arguments, std::vector<pf::JavaArgument>{id});
        // 8 - game turns 3 into 5 and 5 into 3, which gives the id of the other game.
        EXPECT_NE(id, AppPlatform::notificationIdOf(std::to_string(8 - game) + ":bell"));
    }
    // In order: a delay of zero, a delay that is no number, no body, no tag, a delete without a
    // tag, and a word that is neither register nor delete.
    for (const char* ignored : {
             "#ローカルプッシュ通知:登録\nタグ:bell\n時間:0\nボディ:B",
             "#ローカルプッシュ通知:登録\nタグ:bell\n時間:soon\nボディ:B",
             "#ローカルプッシュ通知:登録\nタグ:bell\n時間:5",
             "#ローカルプッシュ通知:登録\n時間:5\nボディ:B",
             "#ローカルプッシュ通知:削除",
             "#ローカルプッシュ通知:変更\nタグ:bell\n時間:5\nボディ:B",
         }) {
        SCOPED_TRACE(ignored);
        OutsideField f;
        ASSERT_NE(f.run({ignored, "#wait"}), nullptr);
        EXPECT_TRUE(pf::JavaBridge::calls().empty());
        EXPECT_TRUE(f.h.ran("#wait"));
    }
}

// The variable records that the banner is disabled, so its value is the opposite of what is sent
// to the activity.
TEST(OutsideCommandsTest, TheBannerCommandKeepsItsStateInAVariable) {
    struct Case {
        std::string value;
        std::vector<pf::JavaCall> calls;
        std::string variable;
    };
    const auto banner = [](bool shown) {
        // "(Z)V" is the JNI signature of a method that takes one boolean and returns nothing; it
        // has to agree with the single argument.
        return pf::JavaCall{AppPlatform::ACTIVITY_CLASS, "setBanner", "(Z)V", {shown}};
    };
    // しない sends false and stores "true"; する sends true and stores "false". An unknown word makes
    // no call and leaves the variable reading as empty.
    const std::vector<Case> cases = {
        {"しない", {banner(false)}, "true"}, {"する", {banner(true)}, "false"}, {"たぶん", {}, ""}};
    for (const Case& c : cases) {
        OutsideField f;
        ASSERT_NE(f.run({"#バナー表示:" + c.value, "#wait"}), nullptr);
        EXPECT_EQ(pf::JavaBridge::calls(), c.calls);
        EXPECT_EQ(CF::getVariable("%SYSTEM_BANNER_DISABLED%"), c.variable);
        EXPECT_TRUE(f.h.ran("#wait"));
    }
}

// With 5 money the condition >=1 holds and >=100 fails. The banner line behind the ad shows both
// the order of the calls and that a failed condition merely skips the ad.
TEST(OutsideCommandsTest, TheFullScreenAdOpensBeforeTheNextLineOnlyWhenItsConditionsHold) {
    for (const bool holds : {true, false}) {
        OutsideField f;
        const std::string condition = holds ? "条件:お金:お金>=1" : "条件:お金:お金>=100";
        ASSERT_NE(f.run({"#全画面広告:\n" + condition, "#バナー表示:する", "#wait"}), nullptr);
        EXPECT_EQ(f.methods(), holds ? (Lines{"openAd", "setBanner"}) : Lines{"setBanner"});
        EXPECT_TRUE(f.h.ran("#wait"));
    }
}

// The script must stand still until the ad listener reports an outcome, and that outcome decides
// which line follows.
TEST(OutsideCommandsTest, TheVideoAdWaitsForItsRealResult) {
    enum class Outcome { Rewarded, Skipped, FailedToLoad };
    const Lines script = {"#全画面動画広告:4\n条件:お金:お金>=1", "#wait next", "#wait unused", "#wait target"};
    for (const Outcome outcome : {Outcome::Rewarded, Outcome::Skipped, Outcome::FailedToLoad}) {
        SCOPED_TRACE(static_cast<int>(outcome));
        OutsideField f;
        ASSERT_NE(f.run(script), nullptr);
        EXPECT_EQ(f.methods(), Lines{"showMovieAd"});
        // Long enough to show that waiting alone does not let the script go on.
        f.h.advance(2);
        EXPECT_EQ(f.h.lines(), Lines{script[0]}) << "nothing runs while the video plays";
        // A failed load jumps to the target at once, without any time passing.
        if (outcome == Outcome::FailedToLoad) {
            f.field->adViewDidFailToReceiveAdWithError("video", "no fill");
        } else {
            // The listener calls come in the order of a real showing: the reward is reported
            // before the screen is dismissed, and its absence at that point means the video was
            // skipped.
            f.field->adViewWillPresentScreen("video");
            if (outcome == Outcome::Rewarded) f.field->reward("video", "coin", 1);
            f.field->adViewDidDismissScreen("video");
            // After the dismissal the script waits a moment longer: nothing has run at 0.4 s, and
            // the next line has by 0.6 s.
            f.h.advance(0.4);
            EXPECT_EQ(f.h.lines().size(), 1u);
            f.h.advance(0.2);
        }
        EXPECT_EQ(f.h.lines().back(), outcome == Outcome::Rewarded ? "#wait next" : "#wait target");
        // Exactly one line ran after the ad, so "#wait unused" was passed over.
        EXPECT_EQ(f.h.lines().size(), 2u);
        // The call-back is gone once the result is used, so a late listener call has nothing to
        // trigger.
        EXPECT_FALSE(f.field->rewardCallback);
    }
}

// Two ways to reach the next line without a reward: there is no line to jump to, or the ad was not
// shown in the first place.
TEST(OutsideCommandsTest, AVideoAdWithoutTargetOrWithFailingConditionsGoesOn) {
    struct Case {
        std::string line;
        bool shown;
    };
    for (const Case& c : {Case{"#全画面動画広告:\n条件:お金:お金>=1", true}, Case{"#全画面動画広告:4\n条件:お金:お金>=100", false}}) {
        SCOPED_TRACE(c.line);
        OutsideField f;
        ASSERT_NE(f.run({c.line, "#wait next", "#wait", "#wait target"}), nullptr);
        if (c.shown) {
            f.field->adViewWillPresentScreen("video");
            f.field->adViewDidDismissScreen("video");
            f.h.advance(1);
        }
        EXPECT_EQ(f.methods(), c.shown ? Lines{"showMovieAd"} : Lines{});
        EXPECT_EQ(f.h.lines().back(), "#wait next");
    }
}

// The first ad's target is itself an ad line, so its failure starts the second ad while the first
// result is still being handled.
TEST(OutsideCommandsTest, AVideoAdReachedFromTheSkippedTargetWaitsForItsOwnResult) {
    OutsideField f;
    ASSERT_NE(f.run({"#全画面動画広告:2", "#全画面動画広告:4", "#wait after reward", "#wait skipped"}), nullptr);
    f.field->adViewDidFailToReceiveAdWithError("video", "no fill");
    // No time is advanced between the failure and this check, so the second ad was requested from
    // within the listener call.
    EXPECT_EQ(f.methods(), (Lines{"showMovieAd", "showMovieAd"}));
    // Tidying up after the first result must not remove the call-back that the second ad has just
    // set.
    ASSERT_TRUE(f.field->rewardCallback) << "the second ad keeps its call-back";
    f.field->adViewWillPresentScreen("video");
    f.field->reward("video", "coin", 1);
    f.field->adViewDidDismissScreen("video");
    f.h.advance(1);
    EXPECT_EQ(f.h.lines().back(), "#wait after reward");
}
