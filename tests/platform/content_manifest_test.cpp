#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "platform/services/ContentManifest.h"
#include "platform/services/Sha256.h"

namespace {

const std::string kDigest = pf::Sha256::hexOf("abc");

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
    EXPECT_EQ(manifest->storageFiles(),
              (std::vector<std::string>{"main", "SYSTEM/image/splash.png", "maps/a.tmx", "sound/bgm/title.ogg"}));

    const std::optional<pf::ContentManifest> again = pf::readManifest(pf::writeManifest(*manifest), pf::ManifestKind::Local, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(pf::writeManifest(*again), pf::writeManifest(*manifest));
}

TEST(ContentManifestTest, ARemoteManifestNeedsNoLocationsButTheLocalOneDoes) {
    const std::string remote = R"({"version":"2","assets":{}})";
    std::string error;
    EXPECT_TRUE(pf::readManifest(remote, pf::ManifestKind::Remote, error));
    EXPECT_FALSE(pf::readManifest(remote, pf::ManifestKind::Local, error));
    EXPECT_EQ(error, "manifest: \"versionUrl\" is missing or not a text");
}

TEST(ContentManifestTest, PlainRelativePathsPass) {
    for (const char* path : {"main", "SYSTEM/image/a.png", "a.b/c..d", "..a", "画像/絵.png", "_temp2/x", "x/local.manifest.bak"})
        EXPECT_EQ(pf::assetPathProblem(path), "") << path;
}

// Seeded mutations of a valid manifest: each result is refused, or read with every path, size and
// digest within the rules.
TEST(ContentManifestTest, MutatedManifestsAreRefusedOrFollowTheRules) {
    const std::string base = validManifest();
    const char* const tokens[] = {"..", "/", "\\\\", "\\u0000", "_temp", "local.manifest", "\"", "1e400", "-1",
                                  "[]", "{}", "null", "C:", "//", "\xff", "\xc3\x28", "9999999999999999999"};
    const char bytes[] = "/.\\\"{}[]:,0-e_a \x01\xff";
    std::mt19937 random(20261227);
    int accepted = 0;
    int refused = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = base;
        const int mutations = 1 + static_cast<int>(random() % 4);
        for (int m = 0; m < mutations && !text.empty(); ++m) {
            const size_t at = random() % text.size();
            switch (random() % 3) {
                case 0:
                    text[at] = bytes[random() % (sizeof bytes - 1)];
                    break;
                case 1:
                    text.insert(at, tokens[random() % std::size(tokens)]);
                    break;
                default:
                    text.erase(at, 1 + random() % 8);
            }
        }
        std::string error;
        const std::optional<pf::ContentManifest> manifest = pf::readManifest(text, pf::ManifestKind::Local, error);
        if (!manifest) {
            EXPECT_FALSE(error.empty());
            ++refused;
            continue;
        }
        ++accepted;
        std::set<std::string> paths;
        for (const pf::ManifestAsset& asset : manifest->assets) {
            EXPECT_EQ(pf::assetPathProblem(asset.path), "") << text;
            EXPECT_TRUE(paths.insert(asset.path).second) << text;
            EXPECT_LE(asset.size, pf::kMaxAssetBytes);
            EXPECT_EQ(asset.sha256.size(), 64u);
            EXPECT_EQ(asset.sha256.find_first_not_of("0123456789abcdef"), std::string::npos);
            for (const std::string& file : asset.unpacked) EXPECT_EQ(pf::assetPathProblem(file), "") << text;
        }
    }
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, 100);
}

}  // namespace
