/*
 * Checks the platform services that the game reaches through static calls: file look-up and
 * changes, the log, random numbers, the wall clock and the recorder of Java calls. Their state is
 * shared by the whole process, so the fixtures put it back around each test, while the random
 * tests seed the generator themselves. The file tests work on real files in a temporary folder
 * that serves as the resource root.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "platform/services/FileUtils.h"
#include "platform/services/JavaBridge.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/services/WallClock.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using pf::FileUtils;

namespace {

void writeText(const std::string& path, const std::string& text) {
    // The stream does not create folders and would fail without a word if the parent were missing.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testenv::makeTempDir("services");
        // The reset comes before the root is set, so that it clears what an earlier test left
        // without undoing the new root. Tests append names directly to the root and so rely on its
        // trailing slash.
        files().reset();
        files().setResourceRoot(root);
    }
    void TearDown() override {
        files().reset();
        fs::remove_all(root);
    }
    static FileUtils& files() { return FileUtils::instance(); }

    std::string root;
};

TEST_F(FileUtilsTest, FoldersGetATrailingSlash) {
    files().setWritablePath("/tmp/somewhere");
    EXPECT_EQ(files().getWritablePath(), "/tmp/somewhere/");
    files().setWritablePath("/tmp/other/");
    EXPECT_EQ(files().getWritablePath(), "/tmp/other/");
    EXPECT_EQ(files().getResourceRoot().back(), '/');
}

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrder) {
    writeText(root + "package/a.txt", "package");
    writeText(root + "package/image/a.txt", "image");
    writeText(root + "package/image/b.txt", "image-only");
    files().setSearchPaths({"package", "package/image"});

    // The file is in both folders and the first in the list wins. The next one is found only
    // because the search goes on to the second folder.
    EXPECT_EQ(files().fullPathForFilename("a.txt"), root + "package/a.txt");
    EXPECT_EQ(files().fullPathForFilename("b.txt"), root + "package/image/b.txt");
    EXPECT_EQ(files().fullPathForFilename("c.txt"), "");

    // Setting the list replaces the old one, so the same name now leads to the other file.
    files().setSearchPaths({"package/image/"});
    EXPECT_EQ(files().getSearchPaths(), std::vector<std::string>{"package/image/"});
    EXPECT_EQ(files().getStringFromFile("a.txt"), "image");
}

TEST_F(FileUtilsTest, AddSearchPathAppendsOrPrependsWithoutDuplicates) {
    files().setSearchPaths({"one", "two"});
    files().addSearchPath("three");
    // The path is already listed, so it moves to the front instead of appearing twice: one, two,
    // three becomes two, one, three.
    files().addSearchPath("two", true);
    EXPECT_EQ(files().getSearchPaths(), (std::vector<std::string>{"two", "one", "three"}));

    writeText(root + "one/x", "one");
    writeText(root + "two/x", "two");
    EXPECT_EQ(files().getStringFromFile("x"), "two");
}

TEST_F(FileUtilsTest, AbsoluteNamesAndSearchPathsBypassTheRoot) {
    const std::string elsewhere = testenv::makeTempDir("services-abs");
    writeText(elsewhere + "f.txt", "abs");
    // The folder lies outside the root. An absolute path is used as it stands, both as a search
    // path and as a file name; putting the root in front would make it point nowhere.
    files().setSearchPaths({elsewhere});
    EXPECT_EQ(files().fullPathForFilename("f.txt"), elsewhere + "f.txt");
    EXPECT_EQ(files().fullPathForFilename(elsewhere + "f.txt"), elsewhere + "f.txt");
    EXPECT_EQ(files().fullPathForFilename(elsewhere + "missing.txt"), "");
    EXPECT_EQ(files().fullPathForFilename(""), "");
    fs::remove_all(elsewhere);
}

TEST_F(FileUtilsTest, LookUpsSeeFilesAppearAndDisappear) {
    files().setSearchPaths({"package"});
    // This failed look-up must not be remembered, or the file written next would stay invisible.
    // The same holds the other way round for the successful one before the removal.
    EXPECT_FALSE(files().isFileExist("late.txt"));
    writeText(root + "package/late.txt", "now");
    EXPECT_TRUE(files().isFileExist("late.txt"));
    EXPECT_EQ(files().getStringFromFile("late.txt"), "now");
    fs::remove(root + "package/late.txt");
    EXPECT_FALSE(files().isFileExist("late.txt"));
    EXPECT_EQ(files().fullPathForFilename("late.txt"), "");
}

TEST_F(FileUtilsTest, FilesAndFoldersAreToldApart) {
    writeText(root + "package/maps/m.tmx", "<map/>");
    files().setSearchPaths({"package"});
    EXPECT_TRUE(files().isFileExist("maps/m.tmx"));
    EXPECT_FALSE(files().isFileExist("maps"));
    // Folders are looked up through the search paths just as files are, and each question answers
    // only for its own kind.
    EXPECT_TRUE(files().isDirectoryExist("maps"));
    EXPECT_FALSE(files().isDirectoryExist("maps/m.tmx"));
    EXPECT_TRUE(files().isDirectoryExist(root + "package"));
    EXPECT_FALSE(files().isDirectoryExist("nothing"));
}

TEST_F(FileUtilsTest, AFolderDoesNotHideAFileOfTheSameNameFurtherOn) {
    fs::create_directories(root + "package/shared");
    writeText(root + "package/image/shared", "file");
    files().setSearchPaths({"package", "package/image"});
    // The first search path has a folder of this name, so the file look-up has to pass over it and
    // go on to the second. A test for mere existence would stop at the folder.
    EXPECT_TRUE(files().isFileExist("shared"));
    EXPECT_EQ(files().getStringFromFile("shared"), "file");
    EXPECT_TRUE(files().isDirectoryExist("shared"));
}

TEST_F(FileUtilsTest, ReadFileReturnsEveryByteOrFails) {
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    // The line break and the 0xff byte would show up any conversion of the text.
    const std::string bytes("a\0b\r\n\xff", 6);
    writeText(root + "bin", bytes);
    files().setSearchPaths({""});
    std::string out;
    EXPECT_TRUE(files().readFile("bin", out));
    EXPECT_EQ(out, bytes);

    // Old content is put in first, to show that a failed read does not leave it for the caller to
    // mistake for the file.
    out = "stale";
    EXPECT_FALSE(files().readFile("missing", out));
    EXPECT_EQ(out, "");
    fs::create_directories(root + "folder");
    out = "stale";
    // On Linux a folder can be opened like a file and fails only when it is read, so a successful
    // open is not enough to report success.
    EXPECT_FALSE(files().readFile("folder", out));
    EXPECT_EQ(out, "");
    EXPECT_EQ(files().getStringFromFile("missing"), "");

    writeText(root + "empty", "");
    // A file without content is a success; only the return value tells it from a missing one.
    EXPECT_TRUE(files().readFile("empty", out));
    EXPECT_EQ(out, "");

    // A file that opens but whose first read fails (its offset 0 is no mapped address).
    out = "stale";
    EXPECT_FALSE(files().readFile("/proc/self/mem", out));
    EXPECT_EQ(out, "");
}

TEST_F(FileUtilsTest, WriteFileReplacesTheWholeContent) {
    const std::string path = root + "w.txt";
    EXPECT_TRUE(files().writeFile(path, "long first content"));
    // The second text is shorter than the first, so any old bytes left behind it would show.
    EXPECT_TRUE(files().writeFile(path, "short"));
    EXPECT_EQ(files().getStringFromFile(path), "short");
    // Missing parent folders are not created here; that takes createDirectory().
    EXPECT_FALSE(files().writeFile(root + "no/such/folder/w.txt", "x"));
}

TEST_F(FileUtilsTest, RemoveFileLeavesFoldersAlone) {
    writeText(root + "f", "x");
    fs::create_directories(root + "d");
    EXPECT_TRUE(files().removeFile(root + "f"));
    EXPECT_FALSE(fs::exists(root + "f"));
    // The file is already gone, and removing nothing counts as a failure.
    EXPECT_FALSE(files().removeFile(root + "f"));
    EXPECT_FALSE(files().removeFile(root + "d"));
    EXPECT_TRUE(fs::is_directory(root + "d"));
}

TEST_F(FileUtilsTest, CreateDirectoryMakesMissingParents) {
    EXPECT_TRUE(files().createDirectory(root + "a/b/c/"));
    EXPECT_TRUE(fs::is_directory(root + "a/b/c"));
    // A folder that already exists counts as success, with or without the trailing slash, so
    // callers need not check first. A plain file in the way does not.
    EXPECT_TRUE(files().createDirectory(root + "a/b/c"));
    writeText(root + "plain", "x");
    EXPECT_FALSE(files().createDirectory(root + "plain"));
}

// A folder the game removes may hold links to things it must not touch.
class RemoveDirectoryTest : public FileUtilsTest {
protected:
    void SetUp() override {
        // The base class has to run first, since it creates the root that the outside folder is
        // placed in.
        FileUtilsTest::SetUp();
        outside = root + "outside/";
        writeText(outside + "keep.txt", "keep");
    }
    std::string makeDoomedFolder(const std::string& name) {
        const std::string folder = root + name + "/";
        writeText(folder + "sub/file.txt", "x");
        writeText(folder + "top.txt", "x");
        // One link leads to a folder, from inside a subfolder, and one to a file. A removal that
        // followed the first would empty the outside folder and delete keep.txt.
        fs::create_directory_symlink(outside, folder + "sub/link");
        fs::create_symlink(outside + "keep.txt", folder + "filelink");
        return folder;
    }
    bool outsideIntact() const { return fs::exists(outside + "keep.txt") && fs::is_directory(outside); }

    std::string outside;
};

TEST_F(RemoveDirectoryTest, RemovesTheLinksButNotTheirTargets) {
    const std::string withSlash = makeDoomedFolder("slashed");
    const std::string bare = makeDoomedFolder("bare");
    // Cutting off the last character takes away the slash, so both spellings of a folder name are
    // tried.
    for (const std::string& name : {withSlash, bare.substr(0, bare.size() - 1)}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(files().removeDirectory(name));
        // symlink_status() does not follow links, so even a link left without a target would count
        // as still there.
        EXPECT_FALSE(fs::exists(fs::symlink_status(name)));
        EXPECT_TRUE(outsideIntact());
    }
}

TEST_F(RemoveDirectoryTest, ALinkNamedAsTheFolderIsRemovedAsALink) {
    fs::create_directory_symlink(outside, root + "alias");
    // With a trailing slash the system resolves the link to the folder behind it. The slash has to
    // be dropped before the link itself can be recognised and removed.
    EXPECT_TRUE(files().removeDirectory(root + "alias/"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root + "alias")));
    EXPECT_TRUE(outsideIntact());
}

TEST_F(RemoveDirectoryTest, MissingFoldersAndFilesAreNotRemoved) {
    EXPECT_FALSE(files().removeDirectory(root + "never"));
    // A plain file is refused, even though it exists and could be deleted.
    EXPECT_FALSE(files().removeDirectory(outside + "keep.txt"));
    EXPECT_TRUE(outsideIntact());
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps the lines of these tests from being echoed; TearDown() switches the echo on again
        // for the tests that follow.
        pf::Log::setEcho(false);
        pf::Log::clear();
    }
    void TearDown() override {
        pf::Log::clear();
        pf::Log::setEcho(true);
    }
};

TEST_F(LogTest, EachCallIsOneLine) {
    pf::Log::write("missing file:%s", "a.png");
    // The width of 5 is padded with zeros, and 2.25, which is exact in binary, lies halfway and
    // rounds to the even digit, giving 002.2.
    pf::Log::write("%d/%05.1f/%s", 7, 2.25, "");
    pf::Log::line("gameEndJni");
    EXPECT_EQ(pf::Log::lines(), (std::vector<std::string>{"missing file:a.png", "7/002.2/", "gameEndJni"}));
    // A part of a line is enough for a match.
    EXPECT_TRUE(pf::Log::contains("file:a"));
    EXPECT_FALSE(pf::Log::contains("b.png"));
    pf::Log::clear();
    EXPECT_TRUE(pf::Log::lines().empty());
    EXPECT_FALSE(pf::Log::contains("gameEndJni"));
}

TEST_F(LogTest, LongAndEmptyLinesAreKeptWhole) {
    const std::string longText(5000, 'x');
    // The text goes through the formatting, where a buffer of fixed size could cut it.
    pf::Log::write("%s", longText.c_str());
    pf::Log::write("%s", "");
    ASSERT_EQ(pf::Log::lines().size(), 2u);
    EXPECT_EQ(pf::Log::lines()[0], longText);
    EXPECT_EQ(pf::Log::lines()[1], "");
}

TEST(RandomTest, IsTheStandardMersenneTwister) {
    pf::Random::seed(5489);
    // 5489 is the default seed of std::mt19937. Comparing the raw draws pins the sequence to the
    // standard generator, so a seed gives the same numbers with any standard library.
    std::mt19937 reference(5489);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(pf::Random::next(), reference());
}

TEST(RandomTest, SameSeedReplaysTheSameDraws) {
    auto draws = [] {
        // Seeded anew on every call, so the two calls below must agree. Whole and real numbers are
        // drawn in turn, so both kinds have to come from the seeded generator.
        pf::Random::seed(42);
        std::vector<double> values;
        for (int i = 0; i < 20; ++i) {
            values.push_back(pf::Random::uniformInt(-5, 5));
            values.push_back(pf::Random::uniformReal());
        }
        return values;
    };
    EXPECT_EQ(draws(), draws());
}

TEST(RandomTest, UniformIntStaysInsideTheClosedRange) {
    struct Case { int low, high; };
    for (const Case& range : {Case{3, 3}, Case{5, 1}, Case{-2, 2}, Case{INT_MIN, INT_MAX},
                              Case{INT_MAX - 1, INT_MAX}, Case{INT_MIN, INT_MIN + 2}}) {
        SCOPED_TRACE(std::to_string(range.low) + ".." + std::to_string(range.high));
        // The bounds may be given in either order: 5 and 1 mean the range from 1 to 5.
        const int low = std::min(range.low, range.high);
        const int high = std::max(range.low, range.high);
        pf::Random::seed(7);
        std::set<int> seen;
        // For a range of five values the chance that 400 draws miss one is far below one in a
        // billion, and the fixed seed makes the outcome the same on every run.
        for (int i = 0; i < 400; ++i) {
            const int value = pf::Random::uniformInt(range.low, range.high);
            ASSERT_GE(value, low);
            ASSERT_LE(value, high);
            seen.insert(value);
        }
        // The full int range has 2^32 values, which an int cannot hold, so the sum is done in 64
        // bits.
        const long long span = static_cast<long long>(high) - low + 1;
        if (span <= 5) {
            EXPECT_EQ(static_cast<long long>(seen.size()), span);  // every value turns up
        }
    }
}

TEST(RandomTest, UniformRealStaysInsideTheHalfOpenRange) {
    pf::Random::seed(11);
    // Each starts at the opposite end of the range, so the draws can only move them outwards.
    double smallest = 1, largest = 0;
    for (int i = 0; i < 10000; ++i) {
        const double unit = pf::Random::uniformReal();
        ASSERT_GE(unit, 0.0);
        ASSERT_LT(unit, 1.0);
        smallest = std::min(smallest, unit);
        largest = std::max(largest, unit);
        const double scaled = pf::Random::uniformReal(-3.0, 5.0);
        ASSERT_GE(scaled, -3.0);
        ASSERT_LT(scaled, 5.0);
    }
    // About 100 of the 10000 draws should fall below 0.01 and as many above 0.99, so the draws
    // must reach both ends and not merely stay inside.
    EXPECT_LT(smallest, 0.01);
    EXPECT_GT(largest, 0.99);
}

class WallClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        // The text is copied, because the pointer from getenv() may no longer be valid after
        // setenv(). An absent value means the variable was not set, and TearDown() then removes
        // it.
        savedZone = zone ? std::optional<std::string>(zone) : std::nullopt;
        setenv("TZ", "UTC0", 1);
        // The C library takes up a changed zone for certain only after this call, so each change
        // of TZ is followed by one.
        tzset();
    }
    void TearDown() override {
        pf::WallClock::useRealTime();
        if (savedZone) setenv("TZ", savedZone->c_str(), 1); else unsetenv("TZ");
        tzset();
    }
    std::optional<std::string> savedZone;
};

TEST_F(WallClockTest, FollowsTheSystemClockByDefault) {
    EXPECT_FALSE(pf::WallClock::isFrozen());
    // The precise system clock, as the wall clock reads it: time() reads a coarser one that can
    // still show the second before.
    const auto seconds = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    // The clock is read between two readings of the system clock, so the check holds even when the
    // second changes meanwhile.
    const std::int64_t before = seconds();
    const std::int64_t now = pf::WallClock::now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, seconds());
}

TEST_F(WallClockTest, AFrozenClockStandsStillUntilAdvanced) {
    pf::WallClock::freezeAt(1700000000);  // 2023-11-14 22:13:20 UTC
    EXPECT_TRUE(pf::WallClock::isFrozen());
    EXPECT_EQ(pf::WallClock::now(), 1700000000);
    // 100 seconds take 22:13:20 to 22:15:00, which is why the minute below is 15 and the second 0.
    pf::WallClock::advance(100);
    EXPECT_EQ(pf::WallClock::now(), 1700000100);

    const std::tm local = pf::WallClock::localTime();
    // std::tm counts years from 1900 and months from 0, hence the additions.
    EXPECT_EQ(local.tm_year + 1900, 2023);
    EXPECT_EQ(local.tm_mon + 1, 11);
    EXPECT_EQ(local.tm_mday, 14);
    EXPECT_EQ(local.tm_hour, 22);
    EXPECT_EQ(local.tm_min, 15);
    EXPECT_EQ(local.tm_sec, 0);

    pf::WallClock::useRealTime();
    EXPECT_GT(pf::WallClock::now(), 1700000100);
    pf::WallClock::advance(-1000000);  // a running clock is not moved
    // Had the clock been moved, it would be more than eleven days behind. One second is allowed
    // because the two clocks are not read at the same moment.
    EXPECT_GE(pf::WallClock::now(), std::time(nullptr) - 1);
}

TEST_F(WallClockTest, LocalTimeFollowsTheTimeZone) {
    // In this notation the sign is reversed: JST-9 is nine hours ahead of UTC, so second 0,
    // midnight in UTC, is nine in the morning. TearDown() puts the zone back.
    setenv("TZ", "JST-9", 1);
    tzset();
    EXPECT_EQ(pf::WallClock::localTime(0).tm_hour, 9);
}

class JavaBridgeTest : public ::testing::Test {
protected:
    // Reset on both sides, so neither recorded calls nor failures still to come pass from one test
    // to another.
    void SetUp() override { pf::JavaBridge::reset(); }
    void TearDown() override { pf::JavaBridge::reset(); }
};

TEST_F(JavaBridgeTest, RecordsEveryCallWithItsArguments) {
    using pf::JavaArgument;
    EXPECT_TRUE(pf::JavaBridge::callStaticVoidMethod("app/Host", "setBanner", "(Z)V", {true}));
    // The texts are wrapped in std::string because a bare literal is a pointer, which can convert
    // to bool, another type an argument may hold.
    EXPECT_TRUE(pf::JavaBridge::callStaticVoidMethod(
        "app/Host", "pushLocalNotification", "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
        {12, std::string("タイトル"), std::string(""), std::string("本文"), 60}));
    EXPECT_TRUE(pf::JavaBridge::callStaticVoidMethod("app/Host", "openAd", "()V", {}));

    const std::vector<pf::JavaCall> expected{
        {"app/Host", "setBanner", "(Z)V", {true}},
        {"app/Host", "pushLocalNotification", "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
         {12, std::string("タイトル"), std::string(""), std::string("本文"), 60}},
        {"app/Host", "openAd", "()V", {}},
    };
    EXPECT_EQ(pf::JavaBridge::calls(), expected);
    // A bool argument stays a bool and an int stays an int.
    EXPECT_TRUE(std::holds_alternative<bool>(pf::JavaBridge::calls()[0].arguments[0]));
    EXPECT_TRUE(std::holds_alternative<int>(pf::JavaBridge::calls()[1].arguments[0]));

    pf::JavaBridge::clearCalls();
    EXPECT_TRUE(pf::JavaBridge::calls().empty());
}

TEST_F(JavaBridgeTest, FailedCallsReturnFalseAndReachNothing) {
    // The two failures are used up by the next two calls, whatever their method, and the third
    // goes through.
    pf::JavaBridge::failNextCalls(2);
    EXPECT_FALSE(pf::JavaBridge::callStaticVoidMethod("app/Host", "openUrl", "(Ljava/lang/String;)V",
                                                      {std::string("https://a")}));
    EXPECT_FALSE(pf::JavaBridge::callStaticVoidMethod("app/Host", "openAd", "()V", {}));
    EXPECT_TRUE(pf::JavaBridge::callStaticVoidMethod("app/Host", "showMovieAd", "()V", {}));
    // Only the successful call is recorded. The check stops the test here if the list is empty,
    // before its first entry is read.
    ASSERT_EQ(pf::JavaBridge::calls().size(), 1u);
    EXPECT_EQ(pf::JavaBridge::calls()[0].methodName, "showMovieAd");
}

}  // namespace
