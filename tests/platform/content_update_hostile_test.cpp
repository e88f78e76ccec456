// Hostile content on both transports: every row is refused with one log line, writes nothing
// outside the storage, leaves the player's files as they were and never ends in code 8.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/services/Log.h"
#include "platform/services/Sha256.h"
#include "tests/support/UpdateFixture.h"
#include "tests/support/ZipWriter.h"

namespace fs = std::filesystem;
using testenv::LoopbackServer;
using testenv::UpdateFixture;
using testenv::UpdateTransport;

namespace {

using testenv::readBytes;
using testenv::writeBytes;

// Every entry under `root` but the skipped folders, by relative path: its kind and its bytes or
// link target. Links are listed, never followed.
std::map<std::string, std::string> snapshot(const std::string& root, const std::vector<std::string>& skipped) {
    // The keys are paths relative to `root` with no trailing slash, and `skipped` has to use the
    // same form. The storage is therefore "assetsEx" when the root is the writable folder and
    // "writable/assetsEx" when it is the fixture's root.
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), root).string();
        if (std::find(skipped.begin(), skipped.end(), relative) != skipped.end()) {
            // Skipping the entry alone would not be enough. The iterator would still descend, and
            // the children's longer paths would not equal the skipped name, so they would all be
            // listed.
            it.disable_recursion_pending();
            continue;
        }
        // The status of the entry itself is asked for, not that of a link's target. A regular file
        // replaced by a link to identical bytes thus shows up as a change.
        const fs::file_status status = it->symlink_status();
        // The kind goes in front of the content, so a file whose text happens to equal a link's
        // target still gives a different entry.
        if (fs::is_symlink(status)) entries[relative] = "link " + fs::read_symlink(it->path()).string();
        else if (fs::is_regular_file(status)) entries[relative] = "file " + readBytes(it->path().string());
        else entries[relative] = "folder";
    }
    return entries;
}

// Each path counts at most once: the first loop takes the added and changed ones, the second the
// removed ones. With before {a:1, b:2} and after {a:9, c:3}, a and c give 2 and b gives 1, so the
// result is 3.
size_t differences(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
    size_t count = 0;
    // The count is tested first because at() throws for a path that is missing from `before`.
    for (const auto& [path, entry] : after) count += !before.count(path) || before.at(path) != entry;
    for (const auto& [path, entry] : before) count += !after.count(path);
    return count;
}

// The digest goes into the JSON text unescaped, so it must not hold quotes or backslashes.
std::string asset(size_t size, const std::string& digest) {
    return "{\"size\":" + std::to_string(size) + ",\"sha256\":\"" + digest + "\"}";
}

std::string digestOf(const std::string& bytes) { return pf::Sha256::hexOf(bytes); }

// A project manifest at version 2 whose assets are "ok" and the given member text.
std::string projectWith(const std::string& members) {
    // `members` is raw JSON from inside the "assets" object and may hold several members. The
    // comma is added only when there is text, as a trailing comma would make the manifest invalid
    // JSON and hide the fault a row is about.
    return "{\"version\":\"2\",\"assets\":{\"ok\":" + asset(2, digestOf("ok")) + (members.empty() ? "" : ",") + members +
           "}}";
}

// Publishes version 2 with the file "ok", the remote files given, and the project manifest text.
void publishHostile(UpdateFixture& world, const std::string& projectManifest,
                    const std::map<std::string, std::string>& remoteFiles = {}) {
    // publish comes first because it writes a sound version manifest and project manifest. The
    // version manifest stays, so the check sees version 2 and goes on to fetch the project
    // manifest, which the last call here has replaced.
    world.publish("2", {{"ok", "ok"}});
    for (const auto& [path, bytes] : remoteFiles) world.publishRaw(path, bytes);
    world.publishRaw("project.manifest", projectManifest);
}

// A row whose one bad path breaks a path rule.
std::function<void(UpdateFixture&)> badPath(const std::string& pathJson) {
    // `pathJson` is JSON text with its own quotes and escapes, followed here by ":" and a valid
    // asset. Rows that need a bad asset object rather than a bad path pass a whole member plus the
    // next key, such as "a":{...},"b". The valid asset then completes "b", and only "a" is at
    // fault.
    return [pathJson](UpdateFixture& world) { publishHostile(world, projectWith(pathJson + ":" + asset(1, digestOf("x")))); };
}

// A link planted in the storage at `name`, then the row's remote content.
std::function<void(UpdateFixture&)> plantedLink(const std::string& target, const std::string& name,
                                                std::function<void(UpdateFixture&)> then) {
    // The captures are copies, since the row runs long after the arguments of this call are gone.
    return [=](UpdateFixture& world) {
        // The storage is removed before each row, so its folder has to exist again before a link
        // can be put in it.
        fs::create_directories(world.storageDir());
        fs::create_symlink(target, world.storageDir() + name);
        then(world);
    };
}

// "a/a/.../a" of `bytes` bytes, or one fewer.
std::string longPath(size_t bytes) {
    // Each round adds two bytes and the last "a" one more, so the length is always odd. For 5 the
    // loop stops at "a/a/" and the result has 5 bytes; for 4 it stops at "a/" and the result has
    // 3. 4097 is therefore met exactly, one byte over the limit of 4096.
    std::string path;
    path.reserve(bytes);
    while (path.size() + 2 < bytes) path += "a/";
    return path + "a";
}

std::function<void(UpdateFixture&)> badManifest(const std::string& text) {
    return [text](UpdateFixture& world) { publishHostile(world, text); };
}

// A row with an archive "maps/pack.zip" holding the entries.
std::function<void(UpdateFixture&)> badArchive(std::vector<testenv::ZipEntry> entries) {
    return [entries](UpdateFixture& world) {
        // The listed size and digest are taken from the very bytes that are published. The
        // download itself matches the manifest, and what is refused is the content of the archive.
        const std::string archive = testenv::zipBytes(entries);
        publishHostile(world,
                       projectWith("\"maps/pack.zip\":{\"size\":" + std::to_string(archive.size()) + ",\"sha256\":\"" +
                                   digestOf(archive) + "\",\"zip\":true}"),
                       {{"assets/maps/pack.zip", archive}});
    };
}

// A row whose asset "bad" is served as `served` while the manifest says `listed`.
std::function<void(UpdateFixture&)> badBody(const std::string& listed, const std::string& served, size_t listedSize) {
    // `listed` reaches the manifest only as a digest and `listedSize` only as a number. A row can
    // thus break the length or the digest separately, or leave both right.
    return [=](UpdateFixture& world) {
        publishHostile(world, projectWith("\"bad\":" + asset(listedSize, digestOf(listed))), {{"assets/bad", served}});
    };
}

std::function<void(UpdateFixture&)> serverFault(LoopbackServer::Fault fault) {
    return [fault](UpdateFixture& world) {
        // The asset is sound: "bytes" is 5 bytes long and its digest is the listed one. Whatever
        // fails in these rows comes from the fault set on the server.
        publishHostile(world, projectWith("\"bad\":" + asset(5, digestOf("bytes"))), {{"assets/bad", "bytes"}});
        // Needs the loopback server, so rows built with this helper are marked `httpOnly`.
        world.server()->setFault("assets/bad", fault);
    };
}

// Keeps every file write of the process below a few kilobytes, as a full disk would.
class FileSizeLimit {
public:
    // The limit holds for the whole process, not just the updater's thread, so an object of this
    // class should live only around the writes that are meant to fail.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process when a write passes the limit. Once it is ignored,
        // the write returns an error (EFBIG) that the updater can report. This has to happen
        // before the limit drops.
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit stays as it was, because an unprivileged
        // process could not raise it again in the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back before the signal handler does. In the other order, a large write
        // between the two calls could kill the process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    sighandler_t previous_ = nullptr;
};

// The rows fill these members by position, so a row that sets `fullDisk` has to spell out
// `httpOnly` as well.
struct HostileCase {
    const char* name;
    // Runs after the storage has been emptied and package version 1 laid down, and before the
    // updater is made.
    std::function<void(UpdateFixture&)> setUp;
    // The number at the start of the last event: 1 or 2 when the check fails, 9 when the update
    // does.
    int lastCode;
    // Must occur in the single line the row logs. It is a plain substring, not a pattern.
    std::string logFragment;
    bool httpOnly = false;
    bool fullDisk = false;
};

class HostileUpdateTest : public ::testing::TestWithParam<UpdateTransport> {};

INSTANTIATE_TEST_SUITE_P(Transports, HostileUpdateTest, ::testing::Values(UpdateTransport::File, UpdateTransport::Http),
                         [](const auto& info) { return testenv::transportName(info.param); });

// All rows share one world. The storage, server faults, events and log are reset for each row,
// while the player's files and the outside folder carry over, so stray writes from earlier rows
// still show in the comparison after the loop.
TEST_P(HostileUpdateTest, HostileContentIsRefusedWithoutTouchingAnythingOutsideTheStorage) {
    UpdateFixture world(GetParam());
    const std::string player = world.writableDir();
    // Lies beside the writable folder and serves as the target of planted links. Its victim file
    // would show a write or a deletion that went through such a link.
    const std::string outside = world.rootDir() + "outside/";
    writeBytes(player + ".data/main", "the working content database");
    writeBytes(player + ".data/save", "every saved game");
    writeBytes(player + ".img/1/update.txt", "1700000000");
    writeBytes(outside + "victim.txt", "not the updater's");
    // A well-formed digest for rows whose fault is elsewhere. Cutting its first digit leaves 63,
    // which gives the row with the short digest.
    const std::string x = digestOf("x");

    // Rows that end in 1 or 2 stop in the check. Rows that end in 9 pass the check with a 3 and
    // fail in the update, after a 7 for the file concerned.
    const HostileCase cases[] = {
        // ---- path rules: the whole manifest is refused before anything is fetched ----
        {"leading slash", badPath("\"/etc/x\""), 2, "asset \"/etc/x\": leading \"/\""},
        {"empty segment", badPath("\"a//b\""), 2, "asset \"a//b\": empty segment"},
        {"trailing slash", badPath("\"a/\""), 2, "asset \"a/\": empty segment"},
        {"dot", badPath("\"./a\""), 2, "asset \"./a\": \".\" segment"},
        {"dot dot", badPath("\"a/../../.data/save\""), 2, "\"..\" segment"},
        {"backslash", badPath("\"..\\\\.data\\\\save\""), 2, "backslash"},
        {"NUL", badPath("\"a\\u0000b\""), 2, "NUL byte"},
        {"drive prefix", badPath("\"C:/x\""), 2, "drive prefix"},
        {"staging folder", badPath("\"_temp/project.manifest\""), 2, "reserved name \"_temp\""},
        {"storage manifest", badPath("\"project.manifest\""), 2, "reserved name \"project.manifest\""},
        {"packaged manifest", badPath("\"image/local.manifest\""), 2, "reserved name \"local.manifest\""},
        {"empty path", badPath("\"\""), 2, "asset \"\": empty path"},
        {"listed twice", badPath("\"ok\""), 2, "asset \"ok\": listed twice"},
        {"file and folder", badPath("\"ok/inner\""), 2, "its folder \"ok\" is an asset too"},
        // ---- links planted in the storage ----
        {"link folder in the storage", plantedLink(player + ".data", "maps", badPath("\"maps/save\"")), 2,
         "asset \"maps/save\": \"maps\" is a symbolic link"},
        {"link file in the storage", plantedLink(player + ".data/save", "save", badPath("\"save\"")), 2,
         "asset \"save\": \"save\" is a symbolic link"},
        {"link staging folder", plantedLink(outside, "_temp", badPath("\"x\"")), 1, "cannot write _temp/version.manifest"},
        {"storage is a link",
         [&](UpdateFixture& w) {
             // The link takes the place of the storage folder itself, which the loop has just
             // removed. Creating it would fail if anything stood there.
             fs::create_directory_symlink(outside, w.writableDir() + "assetsEx");
             w.publish("2", {{"ok", "ok"}});
         },
         1, "cannot write _temp/version.manifest"},
        // ---- archives ----
        {"archive entry leaving the folder", badArchive({{"../../.data/save", "evil"}}), 9,
         "entry \"../../.data/save\": \"..\" segment"},
        {"archive entry absolute", badArchive({{"/tmp/evil", "evil"}}), 9, "leading \"/\""},
        {"archive entry reserved", badArchive({{"_temp/x", "evil"}}), 9, "entry \"_temp/x\": reserved name \"_temp\""},
        {"archive link entry", badArchive({{"link", player + ".data/save", true}}), 9, "entry \"link\": a symbolic link"},
        {"not an archive",
         [](UpdateFixture& w) {
             // Size and digest are right for the four bytes of "junk", so the download passes and
             // only the unpacking can fail.
             publishHostile(w, projectWith("\"a.zip\":{\"size\":4,\"sha256\":\"" + digestOf("junk") + "\",\"zip\":true}"),
                            {{"assets/a.zip", "junk"}});
         },
         9, "cannot unpack: not a zip archive"},
        // ---- bodies that do not match the manifest ----
        {"short body", badBody("0123456789", "01234", 10), 9, "5 bytes, 10 expected"},
        {"digest mismatch", badBody("0123456789", "9876543210", 10), 9, "SHA-256 digest does not match"},
        {"overlong body", badBody("0123456789", std::string(100, 'z'), 10), 9, "asset \"bad\" failed: cannot fetch"},
        // ---- members of the wrong type and sizes beyond the bounds ----
        {"numeric version", badManifest("{\"version\":2,\"assets\":{}}"), 2, "\"version\" is missing or not a text"},
        {"assets as an array", badManifest("{\"version\":\"2\",\"assets\":[]}"), 2, "\"assets\" is missing or not an object"},
        {"size as text", badPath("\"a\":{\"size\":\"1\",\"sha256\":\"" + x + "\"},\"b\""), 2,
         "asset \"a\": \"size\" is missing or not a whole number of bytes"},
        {"negative size", badPath("\"a\":{\"size\":-1,\"sha256\":\"" + x + "\"},\"b\""), 2, "asset \"a\": \"size\""},
        {"fractional size", badPath("\"a\":{\"size\":1.5,\"sha256\":\"" + x + "\"},\"b\""), 2, "asset \"a\": \"size\""},
        {"short digest", badPath("\"a\":{\"size\":1,\"sha256\":\"" + x.substr(1) + "\"},\"b\""), 2, "not 64 hex digits"},
        {"digest not hex", badPath("\"a\":{\"size\":1,\"sha256\":\"" + std::string(64, 'g') + "\"},\"b\""), 2,
         "not 64 hex digits"},
        {"numeric digest", badPath("\"a\":{\"size\":1,\"sha256\":7},\"b\""), 2, "not 64 hex digits"},
        {"asset not an object", badPath("\"a\":[1],\"b\""), 2, "asset \"a\": not an object"},
        {"root not an object", badManifest("[\"version\",\"2\"]"), 2, "the root is not an object"},
        {"deep nesting", badManifest("{\"version\":\"2\",\"assets\":{}, \"x\":" + std::string(500, '[') + std::string(500, ']') + "}"),
         2, "nested deeper than"},
        {"huge file", badPath("\"a\":{\"size\":1000000000000000,\"sha256\":\"" + x + "\"},\"b\""), 2,
         "asset \"a\": larger than"},
        {"invalid UTF-8", badManifest("{\"version\":\"2\",\"assets\":{\"\xff\xfe\":{}}}"), 2, "not valid JSON"},
        // Escapes that decode to no letter: were they let through, the storage's manifest would be
        // written with bytes that are not UTF-8 and refused at every start.
        {"lone low surrogate in a path", badPath("\"maps/\\udc00.tmx\""), 2, "not valid JSON"},
        {"lone low surrogate in the version", badManifest("{\"version\":\"2\\udfff\",\"assets\":{}}"), 2,
         "not valid JSON"},
        {"lone high surrogate", badPath("\"\\ud800x\""), 2, "not valid JSON"},
        // ---- paths beyond the file systems' bounds ----
        {"path of 4097 bytes", badPath("\"" + longPath(4097) + "\""), 2, "longer than 4096 bytes"},
        {"path of 256 KB", badPath("\"" + longPath(256 * 1024) + "\""), 2, "longer than 4096 bytes"},
        {"name of 256 bytes", badPath("\"maps/" + std::string(256, 'n') + "\""), 2, "a name longer than 255 bytes"},
        // ---- a disk that cannot take the file ----
        {"failing disk write", badBody(std::string(64 * 1024, 'd'), std::string(64 * 1024, 'd'), 64 * 1024), 9,
         "cannot write _temp/staged/1", false, true},
        // ---- what a server can do ----
        {"404", serverFault(LoopbackServer::Fault::NotFound), 9, "HTTP status 404", true},
        {"500", serverFault(LoopbackServer::Fault::ServerError), 9, "HTTP status 500", true},
        {"redirect", serverFault(LoopbackServer::Fault::Redirect), 9, "HTTP status 302", true},
        {"reset connection", serverFault(LoopbackServer::Fault::Reset), 9, "asset \"bad\" failed: cannot fetch", true},
        {"truncated body", serverFault(LoopbackServer::Fault::Truncate), 9, "asset \"bad\" failed: cannot fetch", true},
        {"wrong bytes", serverFault(LoopbackServer::Fault::WrongBytes), 9, "SHA-256 digest does not match", true},
        {"stall", serverFault(LoopbackServer::Fault::Stall), 9, "stalled", true},
        {"refused connection",
         [](UpdateFixture& w) {
             // The manifests stay on the working server, so the check still finds version 2. Only
             // the location of the assets is redirected, and the failure therefore falls on the
             // download of "ok".
             publishHostile(w, projectWith(""));
             std::string manifest = testenv::localManifest("1", w.remoteBase(), {});
             const std::string assets = w.remoteBase() + "assets/";
             // find must succeed here, since replace throws when given npos.
             manifest.replace(manifest.find(assets), assets.size(), LoopbackServer::refusingUrl());
             w.packageRaw(manifest);
         },
         9, "asset \"ok\" failed: cannot fetch", true},
    };

    // These three change legitimately from row to row: the storage belongs to the updater, and the
    // other two are rewritten by the rows' preparation.
    const std::vector<std::string> notOutside = {"writable/assetsEx", "remote", "package"};
    const auto before = snapshot(world.rootDir(), notOutside);
    for (const HostileCase& c : cases) {
        if (c.httpOnly && GetParam() != UpdateTransport::Http) continue;
        SCOPED_TRACE(c.name);
        // The path has no trailing slash on purpose. When a row has made the storage a link, this
        // removes the link itself and leaves the folder it points to alone.
        fs::remove_all(fs::path(world.writableDir() + "assetsEx"));
        if (world.server()) world.server()->clearFaults();
        // Comes before `setUp`, so that a row can put its own local manifest in place of this one.
        world.package("1");
        c.setUp(world);
        const auto playerBefore = snapshot(player, {"assetsEx"});
        world.events.clear();
        world.makeUpdater();
        // Cleared after the updater is made, so that only lines from the check and the update
        // count towards the single line expected below.
        pf::Log::clear();
        // Request counts add up over the rows, so the row compares against this value rather than
        // against zero.
        const int okRequestsBefore = world.requests("assets/ok");
        world.updater()->checkUpdate();
        ASSERT_TRUE(world.runUntil({0, 1, 2, 3, 4}));
        // Only a 3 leads on to an update. After any other code the event from the check is the
        // row's last.
        if (world.events.back().front() == '3') {
            // The check has already written its manifests when the limit starts. The optional ends
            // it with this block, also when the ASSERT below returns early.
            std::optional<FileSizeLimit> fullDisk;
            if (c.fullDisk) fullDisk.emplace(4096);
            world.updater()->update();
            ASSERT_TRUE(world.runUntil({8, 9}));
        }
        // Two more frames give a late event the chance to arrive and be seen by the expectations
        // that follow.
        world.runFrames(2);
        const std::string& last = world.events.back();
        // stoi stops at the first space, so an event such as "9 50.00" yields 9.
        EXPECT_EQ(std::stoi(last), c.lastCode) << ::testing::PrintToString(world.events);
        for (const std::string& event : world.events) EXPECT_NE(std::stoi(event), 8);
        if (c.lastCode == 9) {
            // Comparing one character is enough, because the only two-digit code, 10, starts with
            // a 1.
            EXPECT_TRUE(std::any_of(world.events.begin(), world.events.end(), [](const std::string& e) { return e[0] == '7'; }));
        }
        // An ASSERT, since front() on the next line needs at least one line to exist.
        ASSERT_EQ(pf::Log::lines().size(), 1u) << ::testing::PrintToString(pf::Log::lines());
        EXPECT_NE(pf::Log::lines().front().find(c.logFragment), std::string::npos) << pf::Log::lines().front();
        if (c.lastCode == 2) {
            EXPECT_EQ(world.requests("assets/ok"), okRequestsBefore) << "nothing is downloaded";
        }
        EXPECT_EQ(snapshot(player, {"assetsEx"}), playerBefore) << "the player's files are unchanged";
        EXPECT_EQ(readBytes(player + ".data/save"), "every saved game");
    }
    // Compares the state before the first row with the state after the last one, over the whole
    // root except the three skipped folders.
    const size_t written = differences(before, snapshot(world.rootDir(), notOutside));
    std::cout << "files written outside the storage: " << written << std::endl;
    RecordProperty("files_written_outside_the_storage", static_cast<int>(written));
    EXPECT_EQ(written, 0u);
}

}  // namespace
