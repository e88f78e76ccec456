#include "toolkit/ScreenShots.h"

#include "data/DataBase.h"
#include "platform/services/FileUtils.h"

namespace {

// Save slot 0 holds the running game.
constexpr int kRunningGameSlot = 0;

}  // namespace

namespace CF {

std::string getScreenShotPath(const std::string& name) { return pf::FileUtils::instance().getWritablePath() + name; }

std::string getCurrentImgDataPath(const std::string& name) {
    DataBase::createImgDataDir(kRunningGameSlot);
    return DataBase::getImgDataDirPath(kRunningGameSlot) + name;
}

std::string getCurrentImgDataFullPath(const std::string& name) {
    DataBase::createImgDataDir(kRunningGameSlot);
    return DataBase::getImgDataDirFullPath(kRunningGameSlot) + name;
}

}  // namespace CF
