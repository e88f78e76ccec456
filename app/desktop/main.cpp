// Runs the game library on the sample content the way the phone's host does: loads the library,
// starts the audio kit, launches the application and runs frames until the splash screen shows.
//
// The package folder is the one the build assembles next to this program; the game writes into
// userdata/ beside it.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/LibraryEntry.h"
#include "data/DataBase.h"
#include "data/GC.h"
#include "platform/core/Director.h"
#include "platform/services/FileUtils.h"
#include "platform/core/Scene.h"
#include "title/Splash.h"
#include "toolkit/AppPlatform.h"

namespace {

constexpr int kMaxFrames = 600;

std::string folderOfThisProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
    return error ? std::filesystem::current_path().string() : self.parent_path().string();
}

bool splashIsShowing() {
    const pf::Scene* scene = pf::Director::instance().getRunningScene();
    if (!scene || pf::Director::instance().isTransitioning()) return false;
    for (const pf::Node* child : scene->getChildren())
        if (dynamic_cast<const Splash*>(child)) return true;
    return false;
}

std::vector<int> savedSlots() {
    std::vector<int> slots;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (DataBase::openDb(&db) &&
        DataBase::runSql(db, &statement, "SELECT game_no FROM save.table_save ORDER BY game_no")) {
        while (sqlite3_step(statement) == SQLITE_ROW) slots.push_back(sqlite3_column_int(statement, 0));
    }
    DataBase::closeDb(db, &statement);
    return slots;
}

void printWhatWasLoaded(const GameApp& app, int frames) {
    std::printf("quenda: splash scene showing after %d frame(s)\n", frames);
    std::printf("settings: app name \"%s\", first map \"%s\" at %g,%g, first character %d\n",
                GC::APP_NAME.c_str(), GC::FIRST_MAP_NAME.c_str(), GC::FIRST_MAP_POS.x, GC::FIRST_MAP_POS.y,
                GC::FIRST_CHARA_NO);
    std::printf("title looks: %zu\n", app.titleSets.size());
    const std::vector<int> slots = savedSlots();
    std::printf("save slots present: %zu", slots.size());
    for (size_t i = 0; i < slots.size(); ++i) std::printf("%s%d", i == 0 ? " (" : ", ", slots[i]);
    std::printf("%s\n", slots.empty() ? "" : ")");
}

}  // namespace

int main() {
    const std::string root = folderOfThisProgram() + "/";
    pf::FileUtils& files = pf::FileUtils::instance();
    files.setResourceRoot(root);
    files.setWritablePath(root + "userdata/");
    files.createDirectory(files.getWritablePath());

    libraryEntryPoint(nullptr);
    GameApp* app = GameApp::getInstance();
    int hostActivity = 0;  // stands in for the activity object the host passes
    Java_org_quenda_app_GameActivity_initCricket(nullptr, nullptr, &hostActivity);
    app->drawingSurfaceAttributes();
    app->launch();

    int frames = 0;
    do {
        pf::Director::instance().stepFrame();
        ++frames;
    } while (!splashIsShowing() && frames < kMaxFrames);
    if (!splashIsShowing()) {
        std::fprintf(stderr, "quenda: the splash scene did not show within %d frames\n", kMaxFrames);
        return 1;
    }
    printWhatWasLoaded(*app, frames);
    return 0;
}
