#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/services/Log.h"
#include "tests/support/ContentFixture.h"
#include "toolkit/ScreenShots.h"

namespace {

class ScreenShotsTest : public ::testing::Test {
protected:
    void SetUp() override { pf::Log::setEcho(false); }
    testenv::ContentFixture content;
};

TEST_F(ScreenShotsTest, ScreenShotsLieInTheWritableFolder) {
    EXPECT_EQ(CF::getScreenShotPath("acv_3.png"), content.writableDir() + "acv_3.png");
}

TEST_F(ScreenShotsTest, RunningGamePicturesLieInTheFolderOfSlotZeroWhichIsMadeWhenMissing) {
    const std::string folder = content.writableDir() + ".img/0/";
    ASSERT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(CF::getCurrentImgDataPath("shot.png"), ".img/0/shot.png");
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    std::filesystem::remove_all(content.writableDir() + ".img/");
    EXPECT_EQ(CF::getCurrentImgDataFullPath("shot.png"), folder + "shot.png");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
