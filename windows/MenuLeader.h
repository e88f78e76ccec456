// The party leader on the menu screen's panel: the sprite in the costume it shows (with the mark
// "E" for a look piece), the name plate in the colour of its sex, and the attack and defence
// lines, which slide in from the left one after the other.
#pragma once

namespace pf {
class Node;
}

namespace menuleader {

// The parts the running game lets the screen show.
struct Shown {
    bool sprite = true;
    bool name = true;
    bool status = true;  // attack and defence
};

// `bandY` is where the panel's band begins, counted from the panel's foot.
void addLeader(pf::Node& panel, float bandY, const Shown& shown);

}  // namespace menuleader
