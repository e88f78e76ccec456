// Every file the sample content database names is in the built package: the pictures of
// characters, items, equipment, skills, achievements and map events, the skills' sounds, the
// equipment's footsteps, the maps and their music. A name holding a placeholder is a pattern
// filled in at play time and is left out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ContentFixture.h"
#include "tests/support/TestEnv.h"

namespace {

struct Named {
    const char* folder;  // in the package
    const char* select;  // one file name a row
};

std::vector<std::string> missingFiles() {
    const Named named[] = {
        {"image/", "SELECT file_source FROM table_character"},
        {"image/", "SELECT file_source FROM table_item"},
        {"image/", "SELECT file_source FROM table_equip"},
        {"image/", "SELECT animation_file_source FROM table_skill"},
        {"image/", "SELECT icon_file_source FROM table_skill"},
        {"image/", "SELECT file_source FROM table_achievement"},
        {"image/", "SELECT file_source FROM table_event"},
        {"sound/effect/", "SELECT se FROM table_skill"},
        {"sound/effect/", "SELECT substr(special, instr(special, '#足音:') + 4) FROM table_equip "
                          "WHERE instr(special, '#足音:') > 0"},
        {"maps/", "SELECT map_file FROM table_map"},
        {"sound/bgm/", "SELECT map_bgm FROM table_map WHERE map_bgm <> ''"},
    };
    const std::string package = testenv::binaryDir() + "/package/";
    std::vector<std::string> missing;
    for (const Named& files : named) {
        for (std::string name : testenv::ContentFixture::queryRows(package + "main", files.select)) {
            name = name.substr(0, name.find('\n'));
            if (name.empty() || name == "NULL" || name.find('%') != std::string::npos) continue;
            if (!std::filesystem::is_regular_file(package + files.folder + name)) missing.push_back(files.folder + name);
        }
    }
    return missing;
}

}  // namespace

TEST(SampleFiles, EveryFileTheContentNamesIsInThePackage) {
    EXPECT_EQ(missingFiles(), std::vector<std::string>{});
}
