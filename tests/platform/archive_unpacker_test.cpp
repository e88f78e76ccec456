/*
 * Builds small zip archives in memory, unpacks them with pf::unpackArchive and checks the file
 * list, the files on disk and the exact error text. The fixture gives each test its own temporary
 * root for the archive and the storage folder. Its unpack() resets the shared results before
 * filling them, so files and error belong to the latest call. Refusals are provoked with small
 * limits, a repeated name and patched size fields.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/services/ArchiveUnpacker.h"
#include "platform/services/StorageFolder.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ZipWriter.h"

namespace fs = std::filesystem;

namespace {

class ArchiveUnpackerTest : public ::testing::Test {
protected:
    // storage is built from root, so root has to stay declared before it.
    ArchiveUnpackerTest() : root(testenv::makeTempDir("unpack")), storage(root + "storage") {}
    ~ArchiveUnpackerTest() override { fs::remove_all(root); }

    bool unpack(const std::string& archiveBytes, const pf::UnpackLimits& limits = {}) {
        const std::string archive = root + "archive.zip";
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before unpackArchive reads them.
        std::ofstream(archive, std::ios::binary) << archiveBytes;
        files.clear();
        error.clear();
        return pf::unpackArchive(archive, storage, "_temp/unpacked/0", "maps", files, error, limits);
    }

    std::string root;
    pf::StorageFolder storage;
    std::vector<std::string> files;
    std::string error;
};

TEST_F(ArchiveUnpackerTest, UnpacksFilesAndFoldersIntoTheStagingFolder) {
    ASSERT_TRUE(unpack(testenv::zipBytes({{"empty/", ""}, {"a.tmx", "A"}, {"sub/b.tmx", "BB"}}))) << error;
    EXPECT_EQ(files, (std::vector<std::string>{"a.tmx", "sub/b.tmx"}));
    EXPECT_TRUE(fs::is_directory(storage.fullPath("_temp/unpacked/0/empty")));
    std::ifstream b(storage.fullPath("_temp/unpacked/0/sub/b.tmx"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(b), {}), "BB");
}

TEST_F(ArchiveUnpackerTest, SizesAndCountsAreBounded) {
    struct Case {
        const char* name;
        std::vector<testenv::ZipEntry> entries;
        pf::UnpackLimits limits;
        std::string expected;
    };
    // Limits are bytes per entry, bytes in total and number of entries. In the second case each
    // 800-byte entry passes the 1000 limit, but "b" brings the total to 1600.
    const Case cases[] = {
        {"one large entry", {{"big", std::string(2000, 'x')}}, {1000, 10000, 10}, "entry \"big\": larger than the entry limit"},
        {"entries too large together", {{"a", std::string(800, 'x')}, {"b", std::string(800, 'y')}}, {1000, 1000, 10},
         "entry \"b\": the archive unpacks beyond its limit"},
        {"too many entries", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, {1000, 1000, 2}, "more than 2 entries"},
        {"listed twice", {{"a", "1"}, {"a", "2"}}, {}, "entry \"a\": listed twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(unpack(testenv::zipBytes(c.entries), c.limits));
        EXPECT_EQ(error, c.expected);
    }
}

// The archive claims fewer bytes than the entry holds: no more than the claim comes out, and the
// entry is refused whether the claim is in one header or in both.
TEST_F(ArchiveUnpackerTest, AnEntryThatHoldsMoreThanItsHeadersSayIsRefused) {
    const std::string honest = testenv::zipBytes({{"bomb", std::string(100000, 'z')}});
    const std::uint32_t claimed = 10;
    // Offsets 22 and 24 are the uncompressed size fields of the local and the central header. The
    // archive is taken by value, so honest stays intact for the next claim.
    const auto claim = [&](std::string archive, bool local, bool central) {
        if (local) std::memcpy(archive.data() + archive.find("PK\x03\x04") + 22, &claimed, sizeof claimed);
        if (central) std::memcpy(archive.data() + archive.find("PK\x01\x02") + 24, &claimed, sizeof claimed);
        return archive;
    };
    EXPECT_FALSE(unpack(claim(honest, false, true)));
    EXPECT_EQ(error, "entry \"bomb\": cannot be opened");
    // With both headers agreeing the entry opens, but the CRC of the bytes taken out is not that
    // of all 100000.
    EXPECT_FALSE(unpack(claim(honest, true, true)));
    EXPECT_EQ(error, "entry \"bomb\": CRC mismatch");
    const std::string out = storage.fullPath("_temp/unpacked/0/bomb");
    // A refused entry may leave no file or a short one; both pass.
    EXPECT_LE(fs::exists(out) ? fs::file_size(out) : 0, claimed);
}

}  // namespace
