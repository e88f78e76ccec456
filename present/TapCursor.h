// The tap cursor of the script's text windows bobs a point down and up until it is removed.
#pragma once

namespace pf {
class Node;
}

namespace tapCursor {

// The atlas frame of the cursor.
inline constexpr const char* kFrame = "message_next.png";

// Starts the endless bob: down a point, 0.2 s, up again, 0.2 s.
void bob(pf::Node& cursor);

}  // namespace tapCursor
