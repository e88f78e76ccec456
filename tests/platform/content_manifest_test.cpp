/*
 * Checks that manifest text is either refused with a reason or read into a manifest whose paths,
 * sizes and digests keep the rules, and that the writer emits only what the reader takes back
 * unchanged. Most tests pass text through `readManifest`, then `writeManifest`, then
 * `readManifest` again and compare the two results. The path rules are also tested directly
 * through `assetPathProblem`, which returns an empty text for a good path. One valid manifest
 * serves both as the plain example and as the starting point for random damage.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <vector>
#include <set>
#include <string>

#include "platform/services/ContentManifest.h"
#include "platform/services/Sha256.h"

namespace {

// One well-formed digest, 64 lowercase hex digits, serves for all assets, because these tests look
// at a digest's form and never at file contents.
const std::string kDigest = pf::Sha256::hexOf("abc");

// Mixes a plain asset, an archive with its unpacked file, an empty asset and a "zip" of the wrong
// type, so that a single text exercises these readings together.
std::string validManifest() {
    return R"({"version":"1.2.0.0","versionUrl":"http://h/version.manifest","manifestUrl":"http://h/project.manifest",)"
           R"("packageUrl":"http://h/assets/","assets":{)"
           R"("main":{"size":3,"sha256":")" + kDigest + R"("},)"
           R"("SYSTEM/image/splash.png":{"size":10,"sha256":")" + kDigest + R"("},)"
           R"("maps/pack.zip":{"size":7,"sha256":")" + kDigest + R"(","zip":true,"unpacked":["maps/a.tmx"]},)"
           R"("sound/bgm/title.ogg":{"size":0,"sha256":")" + kDigest + R"(","zip":"yes"}}})";
}

TEST(ContentManifestTest, ReadsTheLocationsAndEveryAssetInOrder) {
    std::string error;
    const std::optional<pf::ContentManifest> manifest = pf::readManifest(validManifest(), pf::ManifestKind::Local, error);
    ASSERT_TRUE(manifest) << error;
    EXPECT_EQ(manifest->version, "1.2.0.0");
    EXPECT_EQ(manifest->packageUrl, "http://h/assets/");
    ASSERT_EQ(manifest->assets.size(), 4u);
    EXPECT_EQ(manifest->assets[1].path, "SYSTEM/image/splash.png");
    EXPECT_EQ(manifest->assets[1].size, 10u);
    EXPECT_TRUE(manifest->assets[2].zip);
    EXPECT_FALSE(manifest->assets[3].zip) << "a \"zip\" of another type counts as missing";
    EXPECT_EQ(manifest->find("maps/pack.zip")->unpacked, std::vector<std::string>{"maps/a.tmx"});
    // An archive is represented by its unpacked files: `maps/pack.zip` is absent and `maps/a.tmx`
    // stands in its place, with the order otherwise kept.
    EXPECT_EQ(manifest->storageFiles(),
              (std::vector<std::string>{"main", "SYSTEM/image/splash.png", "maps/a.tmx", "sound/bgm/title.ogg"}));

    const std::optional<std::string> written = pf::writeManifest(*manifest);
    ASSERT_TRUE(written);
    const std::optional<pf::ContentManifest> again = pf::readManifest(*written, pf::ManifestKind::Local, error);
    ASSERT_TRUE(again) << error;
    EXPECT_TRUE(*again == *manifest);
    // Writing is stable: the manifest read back produces the same text again, byte for byte.
    EXPECT_EQ(pf::writeManifest(*again), written);
}

TEST(ContentManifestTest, ARemoteManifestNeedsNoLocationsButTheLocalOneDoes) {
    const std::string remote = R"({"version":"2","assets":{}})";
    std::string error;
    // The same text is read under both kinds, so the differing outcome comes from the kind alone.
    // The local reading names `versionUrl` as the missing location.
    EXPECT_TRUE(pf::readManifest(remote, pf::ManifestKind::Remote, error));
    EXPECT_FALSE(pf::readManifest(remote, pf::ManifestKind::Local, error));
    EXPECT_EQ(error, "manifest: \"versionUrl\" is missing or not a text");
}

TEST(ContentManifestTest, PlainRelativePathsPass) {
    // These come close to rules without breaking them: two dots inside a longer name are not a
    // parent folder, `_temp2` and `local.manifest.bak` merely extend other names, and letters
    // beyond ASCII are allowed.
    for (const char* path : {"main", "SYSTEM/image/a.png", "a.b/c..d", "..a", "画像/絵.png", "_temp2/x", "x/local.manifest.bak"})
        EXPECT_EQ(pf::assetPathProblem(path), "") << path;
}

// Seeded mutations of a valid manifest: each result is refused, or read with every path, size and
// digest within the rules.
TEST(ContentManifestTest, MutatedManifestsAreRefusedOrFollowTheRules) {
    const std::string base = validManifest();
    // The doubled escapes reach the JSON as escapes, an escaped backslash and an escaped zero
    // character, while `\xff` and `\xc3\x28` are raw bytes that are not valid UTF-8. Of the
    // numbers, 1e400 overflows a double and the long row of nines exceeds a signed 64-bit integer.
    const char* const tokens[] = {"..", "/", "\\\\", "\\u0000", "_temp", "local.manifest", "\"", "1e400", "-1",
                                  "[]", "{}", "null", "C:", "//", "\xff", "\xc3\x28", "9999999999999999999"};
    const char bytes[] = "/.\\\"{}[]:,0-e_a \x01\xff";
    // The standard fixes this generator's output, and the code takes plain remainders instead of
    // library distributions, whose results may differ between platforms. A failing round therefore
    // recurs everywhere.
    std::mt19937 random(20261227);
    int accepted = 0;
    int refused = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = base;
        // One to four small edits leave enough texts intact for the accepting branch to be tested
        // too.
        const int mutations = 1 + static_cast<int>(random() % 4);
        // The check for an empty text protects the remainder below from a division by zero.
        for (int m = 0; m < mutations && !text.empty(); ++m) {
            const size_t at = random() % text.size();
            switch (random() % 3) {
                case 0:
                    // Subtracting one keeps the literal's terminating zero out of the choice.
                    text[at] = bytes[random() % (sizeof bytes - 1)];
                    break;
                case 1:
                    text.insert(at, tokens[random() % std::size(tokens)]);
                    break;
                default:
                    text.erase(at, 1 + random() % 8);
            }
        }
        // Declared anew each round, so a message left from an earlier refusal cannot satisfy the
        // check below.
        std::string error;
        const std::optional<pf::ContentManifest> manifest = pf::readManifest(text, pf::ManifestKind::Local, error);
        if (!manifest) {
            EXPECT_FALSE(error.empty());
            ++refused;
            continue;
        }
        ++accepted;
        // Whatever the reader accepts the writer must accept too; a refusal here means that the
        // two disagree on a rule.
        const std::optional<std::string> written = pf::writeManifest(*manifest);
        ASSERT_TRUE(written) << text;
        const std::optional<pf::ContentManifest> back = pf::readManifest(*written, pf::ManifestKind::Local, error);
        EXPECT_TRUE(back && *back == *manifest) << text;
        std::set<std::string> paths;
        for (const pf::ManifestAsset& asset : manifest->assets) {
            EXPECT_EQ(pf::assetPathProblem(asset.path), "") << text;
            // Inserting fails on a path already seen, which shows that damage never yields a
            // manifest with duplicate assets.
            EXPECT_TRUE(paths.insert(asset.path).second) << text;
            EXPECT_LE(asset.size, pf::kMaxAssetBytes);
            EXPECT_EQ(asset.sha256.size(), 64u);
            EXPECT_EQ(asset.sha256.find_first_not_of("0123456789abcdef"), std::string::npos);
            for (const std::string& file : asset.unpacked) EXPECT_EQ(pf::assetPathProblem(file), "") << text;
        }
    }
    // Guards against an empty success: if nearly all texts went one way, the checks of the other
    // branch would hardly have run.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, 100);
}

// Every manifest the reader accepts is written in a form that reads back equal: escapes, letters
// beyond ASCII, control characters, quotes and archives alike.
TEST(ContentManifestTest, EveryAcceptedManifestIsWrittenSoThatItReadsBackEqual) {
    const std::string d = kDigest;
    // Relative locations without a scheme are accepted here, even for a local manifest.
    const std::string locations = R"("versionUrl":"update/v","manifestUrl":"update/p","packageUrl":"update/a/",)";
    const std::string manifests[] = {
        R"({"version":"1",)" + locations + R"("assets":{}})",
        R"({"version":"\u00e9\ud83d\ude00 \"q\" \\ \/ \t\n\u0001",)" + locations + R"("assets":{}})",
        R"({"version":"2",)" + locations + R"("assets":{"\u753b\u50cf/\u7d75.png":{"size":1,"sha256":")" + d + R"("}}})",
        R"({"version":"2",)" + locations + R"("assets":{"emoji/\ud83d\ude00 a'b.png":{"size":0,"sha256":")" + d + R"("}}})",
        R"({"version":"3",)" + locations + R"("assets":{"m/p.zip":{"size":9,"sha256":")" + d +
            R"(","zip":true,"unpacked":["m/\u00e4.tmx","m/b/c.png"]}}})",
        R"({"version":"4",)" + locations + R"("assets":{"a":{"size":1,"sha256":")" + d +
            R"(","unpacked":["b"]},"c":{"size":1073741824,"sha256":")" + d + R"("}}})",
        R"({"assets":{},"x":[1,{"y":null}],"version":"5",)" + locations + R"("version":"not this one"})",
    };
    for (const std::string& text : manifests) {
        std::string error;
        const std::optional<pf::ContentManifest> manifest = pf::readManifest(text, pf::ManifestKind::Local, error);
        ASSERT_TRUE(manifest) << text << ": " << error;
        const std::optional<std::string> written = pf::writeManifest(*manifest);
        ASSERT_TRUE(written) << text;
        const std::optional<pf::ContentManifest> back = pf::readManifest(*written, pf::ManifestKind::Local, error);
        ASSERT_TRUE(back) << *written << ": " << error;
        EXPECT_TRUE(*back == *manifest) << text << "\n" << *written;
    }
}

TEST(ContentManifestTest, AManifestThatWouldNotReadBackIsNotWritten) {
    // Starts from a manifest that can be written and applies one change, so a refusal can be
    // traced to that change.
    const auto withAsset = [](const std::function<void(pf::ContentManifest&)>& change) {
        pf::ContentManifest manifest;
        manifest.version = "1";
        manifest.versionUrl = manifest.manifestUrl = manifest.packageUrl = "u";
        manifest.assets.push_back({"maps/a.tmx", 1, kDigest, false, {}});
        change(manifest);
        return manifest;
    };
    const struct {
        const char* name;
        pf::ContentManifest manifest;
    } cases[] = {
        {"a version that is not UTF-8", withAsset([](pf::ContentManifest& m) { m.version = "\xed\xb0\x80"; })},
        {"a location that is not UTF-8", withAsset([](pf::ContentManifest& m) { m.packageUrl = "\xff"; })},
        {"a path that is not UTF-8", withAsset([](pf::ContentManifest& m) { m.assets[0].path = "maps/\xed\xa0\x80"; })},
        {"an unpacked file that is not UTF-8", withAsset([](pf::ContentManifest& m) {
             // The asset must be a zip here, or the writer would refuse it for having unpacked
             // files at all and the encoding would go untested.
             m.assets[0].zip = true;
             m.assets[0].unpacked = {"maps/\xc0\xaf"};
         })},
        {"a path that breaks a rule", withAsset([](pf::ContentManifest& m) { m.assets[0].path = "../a"; })},
        {"an uppercase digest", withAsset([](pf::ContentManifest& m) { m.assets[0].sha256 = std::string(64, 'A'); })},
        {"an asset listed twice", withAsset([](pf::ContentManifest& m) { m.assets.push_back(m.assets[0]); })},
        {"unpacked files of a plain asset", withAsset([](pf::ContentManifest& m) { m.assets[0].unpacked = {"b"}; })},
    };
    for (const auto& c : cases) EXPECT_EQ(pf::writeManifest(c.manifest), std::nullopt) << c.name;
    // The control: unchanged, the same manifest is written, so the refusals above do not come from
    // the base.
    EXPECT_NE(pf::writeManifest(withAsset([](pf::ContentManifest&) {})), std::nullopt);
}

TEST(ContentManifestTest, PathsAndTheirNamesAreBoundAsFileSystemsBoundThem) {
    const std::string name255(255, 'n');
    std::string path4096;
    // Fifteen names of 255 bytes with their slashes make 3840 bytes; "x/" and 254 more bring the
    // path to exactly 4096. The last name is one short of its limit, so adding a "z" breaks only
    // the limit on the whole path.
    for (int i = 0; i < 15; ++i) path4096 += name255 + "/";
    path4096 += "x/" + std::string(254, 'z');
    ASSERT_EQ(path4096.size(), 4096u);
    const struct {
        std::string path;
        std::string problem;
    } cases[] = {
        {path4096, ""},
        {path4096 + "z", "longer than 4096 bytes"},
        {name255, ""},
        {"maps/" + name255 + "n", "a name longer than 255 bytes"},
        {std::string(1 << 20, 'a'), "longer than 4096 bytes"},
        {"maps/\xed\xb0\x80.tmx", "not valid UTF-8"},
        {"maps/\xc0\xaf", "not valid UTF-8"},
        {"maps/\xf4\x90\x80\x80", "not valid UTF-8"},
        {"maps/\xe7\x94\xbb", ""},
        {"maps/\xf0\x9f\x98\x80", ""},
    };
    // The path is cut in the message, as one of them is a megabyte long.
    for (const auto& c : cases) EXPECT_EQ(pf::assetPathProblem(c.path), c.problem) << c.path.substr(0, 40);
}

TEST(ContentManifestTest, AFolderThatIsAlsoAnAssetIsFoundWhicheverComesFirst) {
    // Paths go into the JSON unescaped, so the cases must avoid quotes and backslashes.
    const auto manifestOf = [](const std::vector<std::string>& paths) {
        std::string assets;
        for (const std::string& path : paths)
            assets += (assets.empty() ? "" : ",") + ("\"" + path + "\":{\"size\":1,\"sha256\":\"" + kDigest + "\"}");
        return R"({"version":"1","assets":{)" + assets + "}}";
    };
    const struct {
        std::vector<std::string> paths;
        std::string error;
    } cases[] = {
        {{"a", "a/b/c"}, "manifest: asset \"a/b/c\": its folder \"a\" is an asset too"},
        {{"a/b/c", "a"}, "manifest: asset \"a/b/c\": its folder \"a\" is an asset too"},
        {{"a/b", "a/b/c/d"}, "manifest: asset \"a/b/c/d\": its folder \"a/b\" is an asset too"},
        {{"x/y", "a/b", "x/y"}, "manifest: asset \"x/y\": listed twice"},
        {{"a/b", "a/c", "a/b/c", "b"}, "manifest: asset \"a/b/c\": its folder \"a/b\" is an asset too"},
        {{"a/b", "a/c", "ab", "a.b/c", "a-b"}, ""},
    };
    for (const auto& c : cases) {
        std::string error;
        const bool read = pf::readManifest(manifestOf(c.paths), pf::ManifestKind::Remote, error).has_value();
        EXPECT_EQ(read, c.error.empty()) << ::testing::PrintToString(c.paths);
        EXPECT_EQ(error, c.error) << ::testing::PrintToString(c.paths);
    }
}

TEST(ContentManifestTest, TheSplashsTextsComeFromTheSameBoundedReader) {
    const struct {
        std::string json;
        // One text per requested key, in the order asked for, or nothing when the JSON as a whole
        // is refused.
        std::optional<std::vector<std::string>> texts;
    } cases[] = {
        {R"({"version":"2","totalSize":"12 KB","totalSizeF":"true"})", std::vector<std::string>{"12 KB", "true"}},
        {R"({"totalSize":12,"totalSizeF":"true","totalSize":"later"})", std::vector<std::string>{"", "true"}},
        {R"({"version":"2"})", std::vector<std::string>{"", ""}},
        {R"(["totalSize"])", std::nullopt},
        {R"({"totalSize":"\udc00"})", std::nullopt},
        {"{\"x\":" + std::string(100, '[') + std::string(100, ']') + "}", std::nullopt},
        {R"({"totalSize":"1")", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(pf::readManifestTexts(c.json, {"totalSize", "totalSizeF"}), c.texts) << c.json;
}

}  // namespace
