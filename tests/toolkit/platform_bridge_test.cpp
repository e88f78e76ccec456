/*
 * Runs the app-level calls on a desktop build and compares what reaches the Java side with
 * hand-written call records. A fixture empties the bridge and sets the hashtag and links. Each
 * bridge test then runs a call and checks the one record left, and the sharing tests also look at
 * the picture files on disk. The hash, title scene and native method tests stand outside the
 * fixture. Those that touch the director, log or audio kit put that shared state back themselves.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "data/GC.h"
#include "platform/audio/AudioKit.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/services/FileUtils.h"
#include "platform/services/JavaBridge.h"
#include "platform/services/Log.h"
#include "tests/support/ContentFixture.h"
#include "title/SmartTitle.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/CityHash.h"

using pf::JavaArgument;
using pf::JavaCall;

namespace {

const std::string kActivity = AppPlatform::ACTIVITY_CLASS;
const std::string kShareSignature = "(Ljava/lang/String;Ljava/lang/String;)V";
const std::string kAppLine = "\n【iOS/Android】";

class PlatformBridgeTest : public ::testing::Test {
protected:
    // The tag and links set here are what the expected calls below spell out, so changing one
    // means changing those texts too.
    void SetUp() override {
        pf::Log::setEcho(false);
        pf::JavaBridge::reset();
        GC::TWITTER_TAG = "quendaRPG";
        GC::APP_LINK = "https://example.org/app";
        GC::REVIEW_LINK_ANDROID = "market://details?id=org.quenda";
    }

    void TearDown() override {
        pf::JavaBridge::reset();
        pf::Log::setEcho(true);
    }

    // A wrong number of calls is reported without stopping the test. With no call at all the empty
    // static record is returned, so the caller's comparison fails instead of reading the back of
    // an empty list.
    static const JavaCall& onlyCall() {
        EXPECT_EQ(pf::JavaBridge::calls().size(), 1u);
        static const JavaCall none;
        return pf::JavaBridge::calls().empty() ? none : pf::JavaBridge::calls().back();
    }

    static JavaCall call(const std::string& method, const std::string& signature, std::vector<JavaArgument> args) {
        return JavaCall{kActivity, method, signature, std::move(args)};
    }

    // Binary mode keeps zero bytes and line ends as given. The stream is a temporary, so the file
    // is closed and complete when the statement ends. The folder must already exist.
    static void writeFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string readFile(const std::string& path) {
        std::string bytes;
        pf::FileUtils::instance().readFile(path, bytes);
        return bytes;
    }
};

// ---- notification ids ----

TEST(NotificationIdTest, IsCityHash64OfTheKeysBytesModulo2147483647) {
    // Fixed values pin the ids themselves. A notification is cancelled by the id worked out again
    // from its key, so another hash would no longer match those already scheduled.
    EXPECT_EQ(AppPlatform::notificationIdOf(""), 1699943623);
    EXPECT_EQ(AppPlatform::notificationIdOf("a"), 493484721);
    // The keys cover plain and multi-byte text, an embedded zero byte (hence the explicit length
    // 3), long input, and bytes above 0x7f, where a signed char could alter the hash.
    for (const std::string& key : {std::string("daily"), std::string("ログイン報酬"), std::string("\xff\x00\x01", 3),
                                  std::string(100, 'k'), std::string(1000, '\x80')}) {
        const int id = AppPlatform::notificationIdOf(key);
        EXPECT_GE(id, 0);
        // The remainder is at most 2147483646, so the id fits a Java int and is not negative.
        EXPECT_LT(id, 2147483647);
        EXPECT_EQ(static_cast<std::uint64_t>(id), CityHash64(key) % 2147483647u);
    }
}

TEST(CityHashTest, EveryLengthBranchDependsOnEveryByte) {
    // Lengths on both sides of each branch of the hash; changing any one byte changes the hash.
    for (size_t length : {1u, 3u, 4u, 7u, 8u, 16u, 17u, 32u, 33u, 64u, 65u, 128u, 129u, 300u}) {
        std::string bytes(length, '\0');
        // The values wrap at 256, and since 7 is odd no value repeats within 256 bytes, so blocks
        // that were swapped or read twice would not look alike.
        for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 7 + 1);
        const std::uint64_t hash = CityHash64(bytes);
        for (size_t i = 0; i < length; ++i) {
            std::string changed = bytes;
            // Flipping a single bit guarantees that the byte really differs from its old value.
            changed[i] ^= 0x20;
            EXPECT_NE(CityHash64(changed), hash) << length << " at " << i;
        }
        // An added zero byte must count too, so the length has to enter the hash and not just the
        // byte values.
        EXPECT_NE(CityHash64(bytes + '\0'), hash) << length;
    }
}

// ---- the Java calls ----

TEST_F(PlatformBridgeTest, EachCallReachesItsJavaMethodWithItsArguments) {
    // A plain function pointer takes only lambdas without captures, so the arguments are written
    // out inside each one.
    struct Case {
        void (*run)();
        JavaCall expected;
    };
    // Taken from the same function the calls use: this test shows that pushing and cancelling
    // agree on the id, not what its value is.
    const int dailyId = AppPlatform::notificationIdOf("daily");
    const std::vector<Case> cases = {
        {[] { AppPlatform::openUrl("https://example.org/?q=a b&c"); },
         call("openUrl", "(Ljava/lang/String;)V", {std::string("https://example.org/?q=a b&c")})},
        {[] { CF::openUrl("file:///help.html"); },
         call("openUrl", "(Ljava/lang/String;)V", {std::string("file:///help.html")})},
        {[] { CF::openReview(); },
         call("openUrl", "(Ljava/lang/String;)V", {std::string("market://details?id=org.quenda")})},
        {[] { CF::openAd(); }, call("openAd", "()V", {})},
        {[] { AppPlatform::showMovieAd(); }, call("showMovieAd", "()V", {})},
        {[] { CF::setBanner(true); }, call("setBanner", "(Z)V", {true})},
        {[] { CF::setBanner(false); }, call("setBanner", "(Z)V", {false})},
        {[] { CF::pushLocalNotification("daily", "タイトル", "sub", "本文", 90.9); },
         call("pushLocalNotification", "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
              {dailyId, std::string("タイトル"), std::string("sub"), std::string("本文"), 90})},
        {[] { CF::cancelLocalNotification("daily"); }, call("cancelLocalNotification", "(I)V", {dailyId})},
    };
    for (const Case& c : cases) {
        pf::JavaBridge::clearCalls();
        c.run();
        EXPECT_EQ(onlyCall(), c.expected) << c.expected.methodName;
    }
}

TEST_F(PlatformBridgeTest, NotificationDelaysAreCutToWholeSecondsWithinJavasInt) {
    struct Case {
        double seconds;
        int passed;
    };
    // The fraction is dropped towards zero, so -3.7 gives -3 and not -4. Values beyond the range
    // stop at INT_MAX or -INT_MAX, and NaN gives 0. The limits have to be applied before the
    // conversion, since casting an out-of-range double to int is undefined.
    for (const Case& c : {Case{90.9, 90}, Case{0.99, 0}, Case{-3.7, -3}, Case{1e12, INT_MAX}, Case{-1e12, -INT_MAX},
                          Case{std::nan(""), 0}}) {
        pf::JavaBridge::clearCalls();
        AppPlatform::pushLocalNotification("k", "", "", "", c.seconds);
        // The delay is the fifth argument, after the id and three texts. A missing argument or one
        // of another type throws here and fails the test.
        EXPECT_EQ(std::get<int>(onlyCall().arguments.at(4)), c.passed) << c.seconds;
    }
}

TEST_F(PlatformBridgeTest, AMissingJavaMethodIsSkippedSilently) {
    // Just one call fails and leaves no record. The setBanner call after it must get through,
    // which shows that the failure does not stick.
    pf::JavaBridge::failNextCalls(1);
    CF::openAd();
    EXPECT_TRUE(pf::JavaBridge::calls().empty());
    CF::setBanner(false);
    EXPECT_EQ(onlyCall(), call("setBanner", "(Z)V", {false}));
}

// ---- sharing ----

TEST_F(PlatformBridgeTest, TwitterShareJoinsTextHashtagAppLineAndLink) {
    testenv::ContentFixture content;
    // The picture already lies in the writable folder, so its path is expected to be passed on
    // unchanged, without a copy.
    const std::string inside = content.writableDir() + "shot.png";
    writeFile(inside, "png bytes");
    CF::openTwitter("勝った!", inside);
    EXPECT_EQ(onlyCall(), call("openTwitter", kShareSignature,
                               {std::string("勝った! #quendaRPG" + kAppLine + " https://example.org/app"), inside}));
}

TEST_F(PlatformBridgeTest, LineShareHasNoHashtagAndNoPicture) {
    testenv::ContentFixture content;
    CF::openLINE("text", content.writableDir() + "shot.png");
    // This share goes out through the same Java method as the other one. The picture argument is
    // still sent, as an empty string, because the signature asks for two strings.
    EXPECT_EQ(onlyCall(), call("openTwitter", kShareSignature,
                               {std::string("text" + kAppLine + " https://example.org/app"), std::string()}));
}

TEST_F(PlatformBridgeTest, APictureFromOutsideTheWritableFolderIsSharedAsAFreshCopy) {
    testenv::ContentFixture content;
    const std::string copy = content.writableDir() + "acv.png";
    writeFile(copy, "an earlier copy");
    // The length 10 is given because the text holds a zero byte, at which a plain literal would
    // end. The file lies under image/ while the share names just card.png, so the name has to be
    // looked up.
    writeFile(content.packageDir() + "image/card.png", std::string("card\0bytes", 10));

    AppPlatform::openTwitter("t", "card.png", "L");
    EXPECT_EQ(onlyCall(), call("openTwitter", kShareSignature, {std::string("t L"), copy}));
    // All 10 bytes must have replaced the earlier copy, including those after the zero.
    EXPECT_EQ(readFile(copy), std::string("card\0bytes", 10));
}

TEST_F(PlatformBridgeTest, APictureThatCannotBeCopiedIsLeftOutOfTheShare) {
    testenv::ContentFixture content;
    const std::string copy = content.writableDir() + "acv.png";
    writeFile(copy, "an earlier copy");

    AppPlatform::openTwitter("t", "no-such-picture.png", "L");
    EXPECT_EQ(onlyCall(), call("openTwitter", kShareSignature, {std::string("t L"), std::string()}));
    // The earlier copy must be gone as well, or a later share could pick up a picture that does
    // not belong to it.
    EXPECT_FALSE(std::filesystem::exists(copy));

    // The copy cannot be written: its place is taken by a folder.
    pf::JavaBridge::clearCalls();
    writeFile(content.packageDir() + "image/card.png", "card");
    // The source exists this time, so only the writing can fail. The inner folder keeps the
    // blocking one from being empty, so a simple remove cannot clear it away.
    std::filesystem::create_directories(copy + "/inside");
    AppPlatform::openTwitter("t", "card.png", "L");
    EXPECT_EQ(onlyCall(), call("openTwitter", kShareSignature, {std::string("t L"), std::string()}));
}

TEST_F(PlatformBridgeTest, ShareWithoutPictureTouchesNoFile) {
    testenv::ContentFixture content;
    const std::string copy = content.writableDir() + "acv.png";
    writeFile(copy, "kept");
    AppPlatform::openTwitter("t", "", "L");
    EXPECT_EQ(onlyCall(), call("openTwitter", kShareSignature, {std::string("t L"), std::string()}));
    // With no picture asked for, the earlier copy must be neither deleted nor overwritten.
    EXPECT_EQ(readFile(copy), "kept");
}

// ---- the title and the native methods ----

TEST(TitleSceneTest, IsASceneHoldingTheTitleLayer) {
    pf::Director::instance().reset();
    {
        GameApp app;  // registers how the title is made
        // Declared after the app, so the pool is emptied first, while the app still exists, and
        // before the director is reset.
        pf::ScopedAutoreleasePool pool;
        pf::Scene* scene = CF::createTitleScene();
        ASSERT_NE(scene, nullptr);
        // Both checks stop the test on failure, since the next line reads the first child.
        ASSERT_EQ(scene->getChildrenCount(), 1u);
        EXPECT_NE(dynamic_cast<SmartTitle*>(scene->getChildren().front()), nullptr);
        EXPECT_FALSE(scene->isRunning());
    }
    pf::Director::instance().reset();
}

TEST(NativeMethodTest, InitCricketStartsTheKitWithTheActivity) {
    // Stopped first, so that a running kit can only come from the call below.
    pf::AudioKit::shutdown();
    // Any address will do as the activity, since only the pointer is compared. The kit is shut
    // down before this variable goes out of scope.
    int activity = 0;
    Java_org_quenda_app_GameActivity_initCricket(nullptr, nullptr, &activity);
    EXPECT_TRUE(pf::AudioKit::isRunning());
    EXPECT_EQ(pf::AudioKit::activity(), &activity);
    pf::AudioKit::shutdown();
}

TEST(NativeMethodTest, GameEndLogsAndEndsTheMainLoop) {
    pf::Director::instance().reset();
    pf::Log::setEcho(false);
    // Emptied so that the entry found below was written by this call.
    pf::Log::clear();
    Java_org_quenda_app_GameActivity_gameEndJni(nullptr, nullptr);
    EXPECT_TRUE(pf::Log::contains("gameEndJni"));
    EXPECT_TRUE(pf::Director::instance().hasEnded());
    pf::Director::instance().reset();
    pf::Log::setEcho(true);
}

}  // namespace
