// The gacha window on the field: gachas and pieces in the content, the gacha's pictures and
// sounds from the sample package, field music playing, and the window opened from the menu bar.
#pragma once

#include <string>
#include <vector>

#include "data/RunningGame.h"
#include "platform/widgets/ListView.h"
#include "tests/support/WindowHarness.h"
#include "toolkit/CAudioManager.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "windows/GachaWindow.h"

class Dungeon;

namespace gachatest {

// Pieces 1 to 4 of rarities 3 to 6 (3 wears a picture that does not exist); 9 takes no part.
inline constexpr const char* kPieces =
    "INSERT INTO table_equip (no, visible_character_nos, extra_level, name, rare, gacha, file_source, hp, atk, def,"
    " special, description) VALUES"
    " (1, '1', 0, '妖精之衣', 3, 1, 'gacha_cape.png', 1, 2, 3, '', '一'),"
    " (2, '1', 0, '长老之衣', 4, 1, 'gacha_robe.png', 0, 0, 0, '', '二'),"
    " (3, '1', 1, '%名%之衣', 5, 1, 'missing.png', 0, 0, 0, '', '三'),"
    " (4, '1', 1, '旅人之衣', 6, 2, 'gacha_coat.png', 0, 0, 0, '', '四'),"
    " (9, '1', 0, '木剑', 6, 0, 'fairy.png', 0, 0, 0, '', '五');";

// Builds one complete statement ending in a semicolon, so several rows can be joined and the
// pieces put after them. `cost` goes in without quotes and may be a number or NULL; `rate` and
// `more` stand between single quotes and must not contain one themselves.
inline std::string gachaRow(int no, const std::string& cost, const std::string& rate, const std::string& more = "") {
    return "INSERT INTO table_gacha (no, cost, rate_setting, banner_file, desc_file, call_back) VALUES (" +
           std::to_string(no) + ", " + cost + ", '" + rate + "', 'gacha_banner.png', 'gacha_page.png', '" + more +
           "');";
}

// The list is built on the first call and kept for the rest of the program, so the returned
// reference stays valid.
inline const std::vector<std::string>& sampleFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> all = {
            sysfile::kGachaStandbyPicture, sysfile::kGachaMascotSheet, sysfile::kGachaJumpSheet,
            sysfile::kGachaStagePicture,   sysfile::kNowLoadingPicture,   sysfile::kGachaStandbyMusic,
            sysfile::kGachaActionMusic,    "image/gacha_banner.png",   "image/gacha_page.png",
            "image/gacha_cape.png", "image/gacha_robe.png", "image/gacha_coat.png",          "sound/bgm/field.ogg"};
        // The background's pictures are numbered from 1, and 23 is included.
        for (int frame = 1; frame <= 23; ++frame)
            all.push_back("SYSTEM/image/anim/gacha/gacha_background/" + std::to_string(frame) + ".png");
        // These constants are given without a folder, unlike the music ones above, so the folder
        // is put in front here.
        for (const char* sound : {sysfile::kGachaJumpSound, sysfile::kGachaVanishSound, sysfile::kGachaLightSound,
                                  sysfile::kGachaGrowSound, sysfile::kGachaQuestionSound, sysfile::kGachaFallSound,
                                  sysfile::kGachaSurpriseSound, sysfile::kGachaRiseSound, sysfile::kGachaResultSound})
            all.push_back(std::string("SYSTEM/sound/") + sound);
        return all;
    }();
    return files;
}

// Owns the harness and brings the game to the point where the gacha window can be opened.
// Constructing it enters the field but opens no window; a test calls open() when it has made its
// own changes to the game.
struct GachaScene {
    testenv::WindowHarness h;
    Dungeon* field = nullptr;

    // The texts of `gachas` and `pieces` are joined into one script, so the first must end with a
    // semicolon. Files, rows and money are in place before enter(), while the music state is set
    // after it, on the field that is then running.
    explicit GachaScene(const std::string& gachas, const std::string& pieces = kPieces, int rareMoney = 100) {
        for (const std::string& file : sampleFiles()) h.fixture().copySampleFile(file);
        h.fixture().addRows(gachas + pieces);
        h.game().rare_money = rareMoney;
        field = h.enter();
        h.game().current_bgms = "field.ogg";
        // Puts field music under the window, so that a test can tell whether it is replaced, faded
        // or brought back.
        CF::playBackgroundMusic("field.ogg", -1);
    }

    GachaWindow* open() {
        // The cast gives null when no gacha window came up, so a test has to check the result
        // before using it.
        auto* window = dynamic_cast<GachaWindow*>(h.openFromMenuBar(GC::MenuType::GACHA));
        // Throws away the sounds of opening, so that the next takeSounds returns only what the
        // test itself set off.
        h.takeSounds();
        return window;
    }
    GachaWindow* window() const { return h.windowAs<GachaWindow>(); }
    STRUCT_CURRENT_GAME_SET& game() { return h.game(); }

    // The music records left once every fade has had its time.
    std::vector<std::string> musicAfterFades() {
        // This moves the whole game's clock by 0.6 s and not only the music's, so anything in the
        // window that depends on time has to be checked before the call.
        h.advance(0.6);
        std::vector<std::string> names;
        for (const auto& record : CAudioManager::getInstance()->bgmSounds) names.push_back(record.name);
        return names;
    }

    // Gives 0 for a piece that is not in the list, which cannot be told from an entry with
    // quantity 0. If a number occurred twice, the first entry would count.
    int ownedQty(int no) const {
        for (const auto& piece : runningGameOrNewGame().equips)
            if (piece.no == no) return piece.qty;
        return 0;
    }
};

// Full paths for comparing with the names from musicAfterFades. The constructor passes the bare
// file name of the same field music instead.
inline const std::string kFieldMusic = "sound/bgm/field.ogg";
inline const std::string kStandbyMusic = sysfile::kGachaStandbyMusic;
inline const std::string kActionMusic = sysfile::kGachaActionMusic;

}  // namespace gachatest
