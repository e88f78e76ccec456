// One look of the title screen, unlocked by an achievement.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Types.h"

struct STRUCT_TITLE_SET_DATA {
    int achievement_no = 0;
    std::string bgm;
    std::string image_file;
    pf::Color3B background_color = pf::Color3B::black();
    pf::Color3B fade_color = pf::Color3B::white();
    pf::Color3B text_color = pf::Color3B::white();
    // Particle files of the three layers, each with its positions (the n-th file at the n-th).
    std::vector<std::string> particles_back;  // behind the title image
    std::vector<pf::Vec2> particle_positions_back;
    std::vector<std::string> particles_over_image;
    std::vector<pf::Vec2> particle_positions_over_image;
    std::vector<std::string> particles_over_menu;
    std::vector<pf::Vec2> particle_positions_over_menu;

    void reset() { *this = STRUCT_TITLE_SET_DATA(); }

    bool operator==(const STRUCT_TITLE_SET_DATA&) const = default;
};

namespace CF {

// Parses the title looks of GC::TITLE_SET into the running state's title looks, the last block
// of the text first, and makes the first block's look current. Does nothing while the list is
// filled.
void setTitleSet();

}  // namespace CF
