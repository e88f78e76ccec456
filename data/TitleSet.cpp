// The title looks, parsed from the setting text GC::TITLE_SET.
//
// The text is a run of blocks, each opened by "実績:<number>" and followed by key:value lines.
// Every key is looked up in the rest of the text from its block on, so a block that leaves a key
// out takes it from the next block that has it.
#include <algorithm>
#include <string>
#include <vector>

#include "data/GC.h"
#include "data/RunningGame.h"
#include "data/TitleSet.h"
#include "text/TagString.h"

namespace {

const std::string kBlockKey = "実績:";

std::string valueOf(const std::string& text, const std::string& key) {
    return CF::getTagValue(text, key, "\n");
}

// Appends the points of "[x,y],[x,y]"; a space after a separating comma hides the points after it.
void toVectorVec2(std::vector<pf::Vec2>& points, const std::string& text) {
    for (std::string piece : CF::toVectorString(text, "],[")) {
        CF::replaceStr(piece, "[", "");
        points.emplace_back(CF::toFloat(CF::eraseTagRight(piece, ",")),
                            CF::toFloat(CF::getTagValue(piece, ",", "]")));
    }
}

// The look of the block whose achievement number is `number`; `rest` runs from that block on.
STRUCT_TITLE_SET_DATA readLook(const std::string& number, const std::string& rest) {
    STRUCT_TITLE_SET_DATA look;
    look.achievement_no = CF::toInt(number);
    look.bgm = valueOf(rest, "BGM:");
    look.image_file = valueOf(rest, "画像ファイル:");
    look.background_color = CF::toColor(valueOf(rest, "背景色:"));
    look.fade_color = CF::toColor(valueOf(rest, "フェード色:"));
    look.text_color = CF::toColor(valueOf(rest, "文字色:"));
    look.particles_back = CF::toVectorString(valueOf(rest, "パーティクル[最奥]:"), ",");
    toVectorVec2(look.particle_positions_back, valueOf(rest, "パーティクル位置[最奥]:"));
    look.particles_over_image = CF::toVectorString(valueOf(rest, "パーティクル[画像より前]:"), ",");
    toVectorVec2(look.particle_positions_over_image, valueOf(rest, "パーティクル位置[画像より前]:"));
    look.particles_over_menu = CF::toVectorString(valueOf(rest, "パーティクル[メニューより前]:"), ",");
    toVectorVec2(look.particle_positions_over_menu, valueOf(rest, "パーティクル位置[メニューより前]:"));
    return look;
}

}  // namespace

void CF::setTitleSet() {
    const RunningState& state = runningState();
    if (!state.titleSets || !state.currentTitleSet) return;
    std::vector<STRUCT_TITLE_SET_DATA>& looks = *state.titleSets;
    if (!looks.empty()) return;

    std::string rest = GC::TITLE_SET;
    std::string number = valueOf(rest, kBlockKey);
    rest = eraseTagLeft(rest, kBlockKey);
    // An empty achievement number ends the looks; blocks after it are never read.
    while (!number.empty()) {
        looks.push_back(readLook(number, rest));
        number = valueOf(rest, kBlockKey);
        rest = eraseTagLeft(rest, kBlockKey);
    }
    if (looks.empty()) looks.emplace_back();

    std::reverse(looks.begin(), looks.end());
    *state.currentTitleSet = looks.back();
}
