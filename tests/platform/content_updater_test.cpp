/*
 * Runs the content updater against a temporary package, remote folder and storage, and checks its
 * events, the files it leaves and the search paths. Parameterised tests run once with remote files
 * on disk and once over a loopback HTTP server. A test lays down a package, publishes a newer
 * version and makes an updater; the check and the update then report through events that arrive
 * only while frames are run. A check must report 3 before the update is started, and 8 or 9 ends
 * the update. Making another updater on the same storage stands for the next start of the program.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Director.h"
#include "platform/services/ContentManifest.h"
#include "platform/services/ContentTransport.h"
#include "platform/services/ContentUpdater.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "tests/support/UpdateFixture.h"
#include "tests/support/ZipWriter.h"

namespace fs = std::filesystem;
using pf::ContentUpdateCode;
using testenv::ContentFiles;
using testenv::LoopbackServer;
using testenv::UpdateFixture;
using testenv::UpdateTransport;

namespace {

using testenv::readBytes;
using testenv::writeBytes;

// gtest builds a new object for each test and transport, so every test starts with its own world.
// Rows inside one test share that world and have to clean up between themselves.
class ContentUpdaterTest : public ::testing::TestWithParam<UpdateTransport> {
protected:
    ContentUpdaterTest() : world(GetParam()) {}

    // Looks at the entry itself, so a link counts as present even when its target is missing.
    bool inStorage(const std::string& path) const { return fs::exists(fs::symlink_status(world.storageDir() + path)); }
    std::string storageText(const std::string& path) const { return readBytes(world.storageDir() + path); }
    bool isHttp() const { return GetParam() == UpdateTransport::Http; }

    // The next fetch of the remote file fails: a 404 once over HTTP, a file missing on disk until
    // restoreRemote.
    void breakRemoteOnce(const std::string& path) {
        if (isHttp()) world.server()->setFault(path, LoopbackServer::Fault::NotFound, 1);
        else fs::rename(world.remoteDir() + path, world.remoteDir() + path + ".away");
    }
    void restoreRemote(const std::string& path) {
        // Over HTTP there is nothing to undo, because the fault was set for one request. On disk
        // this must follow a matching breakRemoteOnce, as the rename throws when the ".away" file
        // does not exist.
        if (!isHttp()) fs::rename(world.remoteDir() + path + ".away", world.remoteDir() + path);
    }

    // A check that reports 3, then the update to its end.
    void checkAndUpdate() {
        // The ASSERTs in here return from this helper only, not from the test that called it.
        // Callers therefore still check the events themselves.
        world.updater()->checkUpdate();
        ASSERT_TRUE(world.runUntil({3})) << ::testing::PrintToString(world.events);
        // Dropping the events of the check lets the tests compare the full list of what the update
        // alone reported.
        world.events.clear();
        world.updater()->update();
        // A 9 is accepted as well as an 8, so a test that needs success has to look for the 8.
        ASSERT_TRUE(world.runUntil({8, 9})) << ::testing::PrintToString(world.events);
    }

    std::vector<std::string> searchPaths() const {
        // Works on a copy, with the varying writable folder at the front replaced by "W/". The
        // storage's image folder becomes "W/assetsEx/image", while package paths stay as they are,
        // so the tests can compare fixed lists.
        std::vector<std::string> paths = pf::FileUtils::instance().getSearchPaths();
        for (std::string& path : paths)
            if (path.rfind(world.writableDir(), 0) == 0) path = "W/" + path.substr(world.writableDir().size());
        return paths;
    }

    UpdateFixture world;
};

INSTANTIATE_TEST_SUITE_P(Transports, ContentUpdaterTest, ::testing::Values(UpdateTransport::File, UpdateTransport::Http),
                         [](const auto& info) { return testenv::transportName(info.param); });

// ---- the check ----

struct CheckCase {
    const char* name;
    std::function<void(UpdateFixture&)> setUp;
    // The whole event as text: the code, then the percentage with two decimals.
    std::string event;
    // Whether "_temp/version.manifest" exists while the event is being delivered. It is expected
    // even when its content is refused, but not when it could not be fetched.
    bool versionManifestInTemp;
    // What "_temp/project.manifest" holds at the event: the earlier unfinished download's
    // ("unfinished"), the new one ("new"), or nothing ("").
    std::string projectManifestInTemp;
};

// An unfinished download's manifest must survive every outcome except those that reach a verdict
// on the version. A newer version replaces it; an equal or older one removes it.
TEST_P(ContentUpdaterTest, ACheckEndsWithOneEventAndLeavesTheManifestsTheSceneReads) {
    const CheckCase cases[] = {
        {"not newer", [](UpdateFixture& w) { w.publish("1.0.0.0", {}); }, "4 0.00", true, ""},
        {"older", [](UpdateFixture& w) { w.publish("0.9", {}); }, "4 0.00", true, ""},
        {"newer", [](UpdateFixture& w) { w.publish("1.0.0.1", {{"a", "x"}}); }, "3 0.00", true, "new"},
        {"no version manifest", [](UpdateFixture&) {}, "1 0.00", false, "unfinished"},
        {"version manifest not JSON",
         [](UpdateFixture& w) { w.publishRaw("version.manifest", "{\"version\":"); }, "2 0.00", true, "unfinished"},
        {"numeric version", [](UpdateFixture& w) { w.publishRaw("version.manifest", "{\"version\":2}"); }, "2 0.00", true,
         "unfinished"},
        {"no project manifest",
         [](UpdateFixture& w) {
             // With only the project manifest gone, the version check succeeds and the failure
             // falls on the second fetch.
             w.publish("2", {});
             fs::remove(w.remoteDir() + "project.manifest");
         },
         "1 0.00", true, "unfinished"},
        {"no local manifest",
         [](UpdateFixture& w) {
             // Removed before the updater is made, so creation finds no packaged manifest to read.
             fs::remove(w.packageDir() + "local.manifest");
             w.publish("2", {});
         },
         "0 0.00", false, "unfinished"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a row that publishes nothing would be served the manifests of the row
        // before it.
        fs::remove_all(world.remoteDir());
        fs::remove_all(world.storageDir());
        world.events.clear();
        world.package("1.0.0.0");
        c.setUp(world);
        // Written after the row's own preparation and before the updater exists, as if an earlier
        // run had stopped halfway.
        writeBytes(world.storageDir() + "_temp/project.manifest", "unfinished");
        bool versionAtEvent = false;
        // Matches no row, so the comparison fails if the handler does not run at all.
        std::string projectAtEvent = "?";
        // The folder is read inside the handler because that is when a scene would read it; a look
        // after the loop could miss a file that is removed later.
        world.onEvent = [&](const pf::ContentUpdateEvent&) {
            versionAtEvent = inStorage("_temp/version.manifest");
            projectAtEvent = inStorage("_temp/project.manifest") ? storageText("_temp/project.manifest") : "";
            // A downloaded manifest is reduced to a marker. Its exact text depends on the
            // fixture's locations, while the planted "unfinished" holds no "version" member.
            if (projectAtEvent.find("\"version\"") != std::string::npos) projectAtEvent = "new";
        };
        world.makeUpdater()->checkUpdate();
        EXPECT_TRUE(world.events.empty()) << "no event from inside the call";
        ASSERT_TRUE(world.runUntil({0, 1, 2, 3, 4}));
        // Extra frames, so that a second event would turn up in the comparison below.
        world.runFrames(3);
        EXPECT_EQ(world.events, std::vector<std::string>{c.event});
        EXPECT_EQ(versionAtEvent, c.versionManifestInTemp);
        EXPECT_EQ(projectAtEvent, c.projectManifestInTemp);
        EXPECT_FALSE(world.updater()->isBusy());
    }
}

TEST_P(ContentUpdaterTest, EventsComeInAFrameAfterTheOneThatStartedTheWork) {
    // Without a local manifest the check's answer is queued at once, inside the call.
    pf::Director& director = pf::Director::instance();
    // The check is started from a scheduled callback, in the middle of a frame. An event queued
    // there could wrongly go out in that same frame, which a call made between frames would not
    // reveal. The updater is looked up when the callback runs, so it may be made on the next line.
    director.getScheduler().schedule([&](float) { world.updater()->checkUpdate(); }, this, "check", 0, 0, 0, false);
    world.makeUpdater();
    world.runFrames(1);
    EXPECT_TRUE(world.events.empty()) << "not in the frame of the call";
    world.runFrames(1);
    EXPECT_EQ(world.events, std::vector<std::string>{"0 0.00"});
}

// ---- the update ----

TEST_P(ContentUpdaterTest, AnUpdateFetchesTheChangedAssetsInstallsThemAndPutsTheStorageFirst) {
    // Two of the three assets need fetching: "main" has a new digest and "maps/b.tmx" is not in
    // the package. Each is worth 1/2, hence 50.00 and then 100.00.
    world.package("1.0", {{"main", "old database"}, {"image/a.png", "A"}});
    world.publish("1.1", {{"main", "new database"}, {"image/a.png", "A"}, {"maps/b.tmx", "B"}});
    world.makeUpdater();
    std::vector<bool> tempAtEnd;
    world.onEvent = [&](const pf::ContentUpdateEvent& event) {
        // Recorded at the 8 itself, so an install that completes only after the event would be
        // caught.
        if (event.code == ContentUpdateCode::UpdateFinished)
            tempAtEnd = {inStorage("_temp"), inStorage("project.manifest"), inStorage("main")};
    };
    checkAndUpdate();

    // The 6 for a file already includes that file in its percentage, and the 5 that follows
    // repeats the value without a name.
    EXPECT_EQ(world.events, (std::vector<std::string>{"6 50.00 main", "5 50.00", "6 100.00 maps/b.tmx", "5 100.00",
                                                      "8 100.00"}));
    EXPECT_EQ(tempAtEnd, (std::vector<bool>{false, true, true})) << "installed before the event";
    EXPECT_EQ(storageText("main"), "new database");
    EXPECT_EQ(storageText("maps/b.tmx"), "B");
    EXPECT_FALSE(inStorage("image/a.png")) << "an unchanged asset stays in the package";
    if (isHttp()) {
        EXPECT_EQ(world.requests("assets/image/a.png"), 0);
    }
    EXPECT_EQ(world.updater()->getLocalVersion(), "1.1");
    // The storage and its image folder stand in front of the package's, so a downloaded file hides
    // the packaged one of the same name.
    EXPECT_EQ(searchPaths(), (std::vector<std::string>{"W/assetsEx", "W/assetsEx/image", "package", "package/image"}));
    pf::FileUtils& files = pf::FileUtils::instance();
    // "main" is found in the storage. "a.png" has no copy there, so the lookup falls through to
    // "package/image".
    EXPECT_EQ(files.getStringFromFile("main"), "new database");
    EXPECT_EQ(files.getStringFromFile("a.png"), "A");
    world.runFrames(5);
    EXPECT_EQ(world.events.size(), 5u) << "nothing after the 8";
}

TEST_P(ContentUpdaterTest, DownloadAgainFetchesOnlyTheFailedFiles) {
    world.package("1.0");
    // The sizes differ on purpose: progress counts files, not bytes. The first asset gives 1/3 =
    // 33.33, where counting bytes would give 1/6.
    world.publish("2.0", {{"a", "1"}, {"b", "22"}, {"c", "333"}});
    world.makeUpdater();
    breakRemoteOnce("assets/b");
    // Both flags start at the opposite of what is expected, so the test fails if the handler never
    // sees the 9.
    bool projectManifestAtFailure = false;
    bool bInstalledAtFailure = true;
    world.onEvent = [&](const pf::ContentUpdateEvent& event) {
        if (event.code != ContentUpdateCode::UpdateFailed) return;
        projectManifestAtFailure = inStorage("_temp/project.manifest");
        // Looks at an asset that did arrive, because such a file has to stay staged until the
        // whole set is complete.
        bInstalledAtFailure = inStorage("a");
        // As the splash does: download again from inside the handler.
        restoreRemote("assets/b");
        // Called while the 9 is still being delivered, so the updater has to accept new work from
        // inside its own event.
        world.updater()->downloadFailedAssets();
    };
    checkAndUpdate();
    ASSERT_TRUE(world.runUntil({8, 9}));

    // A failed file adds nothing: after "a" the value stays at 33.33 through the 7 for "b", and
    // "c" brings it to 66.67. The second round keeps that progress, and "b" alone takes it to
    // 100.00.
    EXPECT_EQ(world.events, (std::vector<std::string>{"6 33.33 a", "5 33.33", "7 33.33 b", "5 33.33", "6 66.67 c",
                                                      "5 66.67", "9 66.67", "6 100.00 b", "5 100.00", "8 100.00"}));
    EXPECT_TRUE(projectManifestAtFailure) << "the next start sees an unfinished download";
    EXPECT_FALSE(bInstalledAtFailure) << "nothing is installed while a file is missing";
    EXPECT_EQ(storageText("a") + storageText("b") + storageText("c"), "122333");
    if (isHttp()) {
        EXPECT_EQ(world.requests("assets/a"), 1);
        // One request that got the 404 and one from the second round. A count of 2 for the others
        // would mean that finished files were fetched again.
        EXPECT_EQ(world.requests("assets/b"), 2);
        EXPECT_EQ(world.requests("assets/c"), 1);
    }
    EXPECT_TRUE(pf::Log::contains("content update: asset \"b\" failed: cannot fetch"));
}

TEST_P(ContentUpdaterTest, AnArchiveThatCannotBeUnpackedCountsAsAFailedFile) {
    world.package("1.0");
    // The last argument marks "b.zip" as an archive. Its size and digest match the published text,
    // so the download succeeds and the unpacking fails.
    world.publish("2.0", {{"a", "1"}, {"b.zip", "not an archive"}}, {"b.zip"});
    world.makeUpdater();
    checkAndUpdate();
    // The archive reports 10 when unpacking starts and then 7, with no 6 for it. The value stays
    // at 50.00, as only "a" counts as done.
    EXPECT_EQ(world.events, (std::vector<std::string>{"6 50.00 a", "5 50.00", "10 50.00 b.zip", "7 50.00 b.zip",
                                                      "5 50.00", "9 50.00"}));
    EXPECT_FALSE(inStorage("a"));
    EXPECT_FALSE(inStorage("_temp/staged/1")) << "a failed file leaves nothing staged";
}

TEST_P(ContentUpdaterTest, AnUpdateFromThePackageClearsWhatAnOlderDownloadLeft) {
    // An older download than the package: its files would hide the package's once the storage is
    // in front of the search paths again.
    world.package("2.0", {{"a", "packaged"}});
    // 1.0 is older than the packaged 2.0, so the updater ignores this manifest and works from the
    // package. The files beside it are left over and are listed by nothing now in use.
    writeBytes(world.storageDir() + "project.manifest", testenv::localManifest("1.0", world.remoteBase(), {{"a", "old"}}));
    writeBytes(world.storageDir() + "a", "old");
    writeBytes(world.storageDir() + "image/left.png", "old");
    // "a" is the same as in the package and is not fetched. If the stale copy stayed in the
    // storage, it would be found first once the search paths change.
    world.publish("2.1", {{"a", "packaged"}, {"b", "new"}});
    world.makeUpdater();
    EXPECT_EQ(world.updater()->getLocalVersion(), "2.0");
    checkAndUpdate();
    EXPECT_EQ(world.events.back(), "8 100.00");
    EXPECT_FALSE(inStorage("a"));
    EXPECT_FALSE(inStorage("image/left.png"));
    EXPECT_EQ(pf::FileUtils::instance().getStringFromFile("a"), "packaged");
    EXPECT_EQ(pf::FileUtils::instance().getStringFromFile("b"), "new");
}

// Equal digests leave no file to fetch, so there are no 5 or 6 events. The new manifest must still
// be stored, or the next check would find 1.1 newer all over again.
TEST_P(ContentUpdaterTest, AnUpdateWithNothingChangedInstallsAtOnce) {
    world.package("1.0", {{"a", "same"}});
    world.publish("1.1", {{"a", "same"}});
    world.makeUpdater();
    checkAndUpdate();
    EXPECT_EQ(world.events, std::vector<std::string>{"8 100.00"});
    EXPECT_EQ(world.updater()->getLocalVersion(), "1.1");
    EXPECT_TRUE(inStorage("project.manifest"));
}

TEST_P(ContentUpdaterTest, ArchivesUnpackWhereTheyStandAndTheirFilesAreTracked) {
    world.package("1.0");
    const std::string archive = testenv::zipBytes({{"x.tmx", "X"}, {"sub/y.tmx", "Y"}});
    // Entries are placed relative to the folder the archive is listed in: "sub/y.tmx" from
    // "maps/pack.zip" ends up at "maps/sub/y.tmx".
    world.publish("1.1", {{"maps/pack.zip", archive}, {"keep", "K"}}, {"maps/pack.zip"});
    world.makeUpdater();
    checkAndUpdate();
    EXPECT_EQ(world.events.back(), "8 100.00");
    EXPECT_EQ(storageText("maps/x.tmx") + storageText("maps/sub/y.tmx"), "XY");
    EXPECT_FALSE(inStorage("maps/pack.zip")) << "the archive itself is not kept";

    // The next version drops the archive: its files go with it.
    world.publish("1.2", {{"keep", "K"}});
    world.events.clear();
    // The new updater knows the unpacked files only through the manifest the first one stored,
    // since the archive itself is gone.
    world.makeUpdater();
    EXPECT_EQ(world.updater()->getLocalVersion(), "1.1");
    checkAndUpdate();
    // "keep" is unchanged and the dropped archive needs no download, so the update goes straight
    // to the 8.
    EXPECT_EQ(world.events, std::vector<std::string>{"8 100.00"});
    EXPECT_FALSE(inStorage("maps/x.tmx"));
    EXPECT_FALSE(inStorage("maps/sub/y.tmx"));
    EXPECT_EQ(storageText("keep"), "K");
}

// The storage's manifest is written only in a form that reads back: the next updater takes it up
// (and its version) rather than refusing it and falling back on the package.
TEST_P(ContentUpdaterTest, TheStorageManifestOfAnUpdateReadsBackAtTheNextStart) {
    world.package("1.0");
    // The names contain accented letters, a character beyond 16 bits and, in the next line, a
    // quotation mark. They come from the archive's directory and the asset list, and have to
    // survive being written as JSON.
    const std::string archive = testenv::zipBytes({{"\u00e9t\u00e9.tmx", "E"}, {"sub/\U0001F600.tmx", "S"}});
    world.publish("1.1", {{"\u753b\u50cf/\u7d75 \"1\".png", "P"}, {"maps/pack.zip", archive}}, {"maps/pack.zip"});
    world.makeUpdater();
    checkAndUpdate();
    ASSERT_EQ(world.events.back(), "8 100.00");
    std::string error;
    const std::optional<pf::ContentManifest> stored =
        pf::readManifest(storageText("project.manifest"), pf::ManifestKind::Local, error);
    ASSERT_TRUE(stored) << error;
    // The recorded names include the archive's folder, so they are relative to the storage and can
    // be removed without knowing where the archive stood.
    EXPECT_EQ(stored->find("maps/pack.zip")->unpacked,
              (std::vector<std::string>{"maps/\u00e9t\u00e9.tmx", "maps/sub/\U0001F600.tmx"}));
    // Cleared before the second updater is made, as a refusal of the stored manifest would be
    // logged during creation.
    pf::Log::clear();
    world.makeUpdater();
    EXPECT_EQ(world.updater()->getLocalVersion(), "1.1");
    EXPECT_FALSE(pf::Log::contains("storage manifest")) << "no refusal";
    world.updater()->checkUpdate();
    ASSERT_TRUE(world.runUntil({0, 1, 2, 3, 4}));
    EXPECT_EQ(world.events.back(), "4 0.00") << "nothing to install again";
}

TEST_P(ContentUpdaterTest, ALaterUpdateFetchesWhatChangedSinceTheStorageAndRemovesWhatIsNoLongerListed) {
    world.package("1.0");
    world.publish("1.1", {{"a", "a1"}, {"b", "b1"}});
    world.makeUpdater();
    checkAndUpdate();
    // Against 1.1, "a" has changed, "c" is new and "b" is gone. That makes two downloads, at 50.00
    // and 100.00, and one file to remove.
    world.publish("1.2", {{"a", "a2"}, {"c", "c2"}});
    world.events.clear();
    world.makeUpdater();
    checkAndUpdate();
    EXPECT_EQ(world.events, (std::vector<std::string>{"6 50.00 a", "5 50.00", "6 100.00 c", "5 100.00", "8 100.00"}));
    EXPECT_EQ(storageText("a"), "a2");
    EXPECT_FALSE(inStorage("b"));
    EXPECT_EQ(storageText("c"), "c2");
}

TEST_P(ContentUpdaterTest, AnInstallThatBreaksOffFallsBackToThePackageAndDownloadAgainMendsIt) {
    world.package("1.0");
    world.publish("1.1", {{"a", "a1"}});
    world.makeUpdater();
    checkAndUpdate();
    // A folder where the next version puts a file: renaming into place fails.
    writeBytes(world.storageDir() + "b/inside", "obstacle");
    // "a" is unchanged, so only "b" is downloaded, and the folder standing at its place makes the
    // install fail after a complete download.
    world.publish("1.2", {{"a", "a1"}, {"b", "b2"}});
    world.events.clear();
    world.makeUpdater();
    world.onEvent = [&](const pf::ContentUpdateEvent& event) {
        // The obstacle goes away only once the failure has been reported, which leaves the later
        // retry a free place for the file.
        if (event.code == ContentUpdateCode::UpdateFailed) fs::remove_all(world.storageDir() + "b");
    };
    checkAndUpdate();
    // No 7 appears and the 9 carries 100.00, because every file arrived and it was the install
    // that broke off.
    EXPECT_EQ(world.events, (std::vector<std::string>{"6 100.00 b", "5 100.00", "9 100.00"}));
    EXPECT_TRUE(pf::Log::contains("content update: install broke off: cannot move b into place"));
    EXPECT_EQ(world.updater()->getLocalVersion(), "1.0");
    EXPECT_EQ(searchPaths(), (std::vector<std::string>{"package", "package/image"}));
    // With its manifest gone, a half-installed storage cannot be taken for a complete version at
    // the next start.
    EXPECT_FALSE(inStorage("project.manifest"));

    world.events.clear();
    world.updater()->downloadFailedAssets();
    ASSERT_TRUE(world.runUntil({8, 9}));
    // Two files this time. The comparison is now with the package, which lists no assets, so "a"
    // has to be fetched again although it was installed with 1.1.
    EXPECT_EQ(world.events, (std::vector<std::string>{"6 50.00 a", "5 50.00", "6 100.00 b", "5 100.00", "8 100.00"}));
    EXPECT_EQ(storageText("a") + storageText("b"), "a1b2");
    EXPECT_EQ(world.updater()->getLocalVersion(), "1.2");
}

// ---- creation ----

struct CreationCase {
    const char* name;
    std::string storageManifest;  // written into the storage; empty for none
    // The version the updater should report: the storage's when its manifest is used, otherwise
    // the packaged 1.0.
    std::string version;
    // Whether the storage's folders should stand in front of the package's in the search paths.
    bool storageFirst;
};

TEST_P(ContentUpdaterTest, CreationUsesTheStorageManifestOnlyWhenItIsSoundAndNotOlder) {
    // The manifest lists "a", but no such file is written. Creation is expected to decide by the
    // manifest alone.
    const auto storageManifest = [&](const std::string& version) {
        return testenv::localManifest(version, world.remoteBase(), {{"a", "x"}});
    };
    const CreationCase cases[] = {
        {"newer", storageManifest("1.5"), "1.5", true},
        {"equal", storageManifest("1.0"), "1.0", true},
        {"older", storageManifest("0.9"), "1.0", false},
        {"broken", "{\"version\":\"9\"", "1.0", false},
        {"a bad path", "{\"version\":\"9\",\"versionUrl\":\"\",\"manifestUrl\":\"\",\"packageUrl\":\"\","
                       "\"assets\":{\"../x\":{\"size\":1,\"sha256\":\"" + std::string(64, 'a') + "\"}}}",
         "1.0", false},
        {"none", "", "1.0", false},
    };
    world.package("1.0");
    for (const CreationCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(world.storageDir());
        // The search paths belong to a process-wide object, so a storage put in front by one row
        // would otherwise still be there in the next.
        pf::FileUtils::instance().setSearchPaths({"package", "package/image"});
        if (!c.storageManifest.empty()) writeBytes(world.storageDir() + "project.manifest", c.storageManifest);
        writeBytes(world.storageDir() + "_temp/project.manifest", "unfinished");
        world.makeUpdater();
        world.makeUpdater();  // a second updater on the same storage
        EXPECT_EQ(world.updater()->getLocalVersion(), c.version);
        // Each storage folder appears once, although two updaters were made: the second must not
        // add it again.
        const std::vector<std::string> expected =
            c.storageFirst ? std::vector<std::string>{"W/assetsEx", "W/assetsEx/image", "package", "package/image"}
                           : std::vector<std::string>{"package", "package/image"};
        EXPECT_EQ(searchPaths(), expected);
        // Creation must leave an unfinished download as it is, whichever manifest it settles on.
        EXPECT_EQ(storageText("_temp/project.manifest"), "unfinished");
    }
    EXPECT_EQ(world.requests("version.manifest"), 0) << "creation does no network work";
    EXPECT_TRUE(pf::Log::contains("content update: storage manifest: manifest: asset \"../x\": \"..\" segment"));
}

TEST_P(ContentUpdaterTest, AThrowAwayUpdaterReadsThePackagedVersionAndWritesNothing) {
    world.package("3.1.4.1");
    // Made directly instead of through the fixture, with a storage name of its own and no check
    // started.
    pf::RefPtr<pf::ContentUpdater> updater(pf::ContentUpdater::create("local.manifest", "assetsEx_dm"));
    EXPECT_EQ(updater->getLocalVersion(), "3.1.4.1");
    updater.reset();
    world.runFrames(2);
    // Nothing at all may appear in the writable folder, not even an empty storage folder.
    EXPECT_TRUE(fs::is_empty(world.writableDir()));
}

// ---- release ----

TEST(ContentUpdaterReleaseTest, ReleasingTheUpdaterOrItsListenerOrStoppingEveryUpdaterDuringATransferCancelsIt) {
    // Three ways to end a running transfer. Only the first gives up the updater itself; after the
    // other two it still exists and has to report that it is idle.
    enum Ending { RELEASE_UPDATER, RELEASE_LISTENER, STOP_ALL };
    for (const Ending ending : {RELEASE_UPDATER, RELEASE_LISTENER, STOP_ALL}) {
        SCOPED_TRACE(ending);
        UpdateFixture world(UpdateTransport::Http);
        world.package("1.0");
        // "a" is there to finish first, "big" to hang, and "c" to show afterwards whether the
        // download went on.
        world.publish("1.1", {{"a", "a"}, {"big", std::string(100000, 'b')}, {"c", "c"}});
        world.server()->setFault("assets/big", LoopbackServer::Fault::Stall);
        world.makeUpdater({2, 60});
        world.updater()->checkUpdate();
        ASSERT_TRUE(world.runUntil({3}));
        world.updater()->update();
        // Waits until the server has seen the request, so that the ending strikes a transfer in
        // progress and not one still queued.
        ASSERT_TRUE(testenv::runFramesUntil([&] { return world.server()->requests("assets/big") > 0; }, 10));
        // A second reference keeps the updater alive, so that isBusy can be asked after the
        // ending. To release the updater, this one has to go as well as the fixture's.
        pf::RefPtr<pf::ContentUpdater> kept(world.updater());
        const auto start = std::chrono::steady_clock::now();
        if (ending == RELEASE_LISTENER) {
            world.releaseListener();
            EXPECT_FALSE(kept->isBusy());
        } else if (ending == STOP_ALL) {
            // As the application's shutdown does: the updater stays, its worker is gone.
            pf::ContentUpdater::stopAll();
            EXPECT_FALSE(kept->isBusy());
        } else {
            kept.reset();
            world.releaseUpdater();
        }
        // Measures the ending call itself, which must not sit out the stalled transfer.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "the stall was cut short";
        const size_t heard = world.events.size();
        // Leaves time for late events and for a request for "c", neither of which may come after
        // the cancel.
        world.runFrames(30);
        EXPECT_EQ(world.events.size(), heard);
        EXPECT_EQ(world.server()->requests("assets/c"), 0);
        EXPECT_FALSE(fs::exists(world.storageDir() + "project.manifest"));
    }
}

// ---- locations relative to the package ----

TEST(ContentUpdaterLocationTest, LocationsWithoutASchemeAreReadInThePackagesFolderAndStayRelative) {
    UpdateFixture world(UpdateTransport::File);
    // The package and the remote are sibling folders, so "../remote/" leads from the package's
    // folder to the remote content.
    world.packageRaw(testenv::localManifest("1.0", "../remote/", {}));
    world.publish("1.1", {{"maps/b.tmx", "B"}});
    world.makeUpdater()->checkUpdate();
    ASSERT_TRUE(world.runUntil({0, 1, 2, 3, 4}));
    ASSERT_EQ(world.events, std::vector<std::string>{"3 0.00"});
    world.updater()->update();
    ASSERT_TRUE(world.runUntil({8, 9}));
    EXPECT_EQ(world.events.back(), "8 100.00");
    EXPECT_EQ(testenv::readBytes(world.storageDir() + "maps/b.tmx"), "B");
    const std::string stored = testenv::readBytes(world.storageDir() + "project.manifest");
    // The stored manifest has to carry the locations as they were written, not the file URLs they
    // resolve to.
    EXPECT_NE(stored.find("\"versionUrl\":\"../remote/version.manifest\""), std::string::npos) << stored;
    EXPECT_NE(stored.find("\"packageUrl\":\"../remote/assets/\""), std::string::npos) << stored;
}

TEST(ContentUpdaterLocationTest, ALocationIsReadInAFolderOnlyWithoutAScheme) {
    const struct {
        const char* location;
        const char* read;
    } cases[] = {
        {"update/version.manifest", "file:///p%20q/package/update/version.manifest"},
        {"../remote/", "file:///p%20q/package/../remote/"},
        {"file:///elsewhere/v", "file:///elsewhere/v"},
        {"https://example.com/v", "https://example.com/v"},
        {"http://example.com/a://b", "http://example.com/a://b"},
        {"a/b://c", "file:///p%20q/package/a/b%3A//c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pf::locationIn("/p q/package", c.location), c.read) << c.location;
        // A folder given with or without its trailing slash must lead to the same URL, with a
        // single slash at the join.
        EXPECT_EQ(pf::locationIn("/p q/package/", c.location), c.read) << c.location;
    }
}

}  // namespace
