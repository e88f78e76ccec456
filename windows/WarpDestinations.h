// Where the warp items lead: the maps the working slot knows as warp destinations (the save
// table `table_warp`) with their arrival points (`map_warp` of the content's `table_map`, written
// "label:x,y").
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Types.h"

struct STRUCT_CURRENT_GAME_SET;

namespace warp {

struct Destination {
    std::string mapName;
    std::string label;    // as stored, placeholders not expanded
    pf::Vec2 position;    // tile coordinates
};

// The label before the first ":" (the whole text without one) and the point after it up to the
// line end; none when the label is empty.
std::optional<Destination> parseArrival(const std::string& mapName, const std::string& arrival);

// The working slot's destinations in the order the database gives them, only those marked as
// the nearest facility when asked; maps without a labelled arrival are left out. Empty when the
// databases cannot be read.
std::vector<Destination> readDestinations(bool nearestOnly);

// The running game heads for the destination, facing down.
void headFor(STRUCT_CURRENT_GAME_SET& game, const Destination& destination);

}  // namespace warp
