// Condition lines: whether a line such as "フラグ:door==1" holds for the running game.
#pragma once

#include <string>

namespace pf {
class Node;
}

namespace CF {

// A condition line reads kind ":" left side, operator, right side, e.g. "フラグ:door==1" or
// "アイテム:3>=2". Placeholders are expanded before the line is parsed.

// The operators in the order they are searched for: "==", "!=", ">=", "<=", ">", "<". Of a
// condition only these texts (with "=" standing for "==" and "!=") ever reach SQL.
extern const std::string opStr[6];
// Whether the line holds for the running game. `node` matters only to the kinds "座標" and
// "向き", which read it as an event sprite (false for any other node). An empty line holds;
// a malformed line, an unknown kind and unusable databases make it false.
bool isIf(const std::string& condition, pf::Node* node);

}  // namespace CF
