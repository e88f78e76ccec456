// The menu screen. Over the dimmed field a panel slides up out of the bottom bar with the money
// counters, the party leader (sprite, name plate, attack and defence) and a 3 x 3 grid of the
// running game's menu-screen entries; the close icon sits where the field's menu button is, so
// the same spot opens and closes it, and a tap outside the panel closes it too. A grid entry
// closes the screen and opens its own window through the field scene; that window then reports
// in the screen's place. The screen changes no game state.
#pragma once

#include <vector>

#include "windows/GameWindow.h"

namespace pf {
class Label;
class Layer;
}  // namespace pf

class MenuWindow : public GameWindow {
public:
    // Children of the window, and the panel's band.
    struct Tags {
        static constexpr int BAND = 1;  // on the panel
        static constexpr int PANEL = 10;
        static constexpr int SECURITY_GAUGE = 11;
        static constexpr int BONUS_LINE = 12;
    };

    // The field scene that opens it; null when its set-up fails.
    static MenuWindow* create(pf::Node* fieldScene);

    // Shows the timer badges' texts anew; runs every 0.5 s.
    void tick(float dt);
    // Slides the panel back into the bar in 0.1 s, then reports and goes; later calls do nothing.
    void exitWindow() override;

    // A script opened the screen: its close continues the script, and its grid passes the script
    // on to the window it opens.
    bool openedByEvent = false;
    bool closing = false;
    // The badge labels that show a timer; they belong to the grid's icons.
    std::vector<pf::Label*> timerBadges;

protected:
    MenuWindow() = default;
    bool init(pf::Node* fieldScene);

private:
    void addBarSlots(pf::Node& bar);
    void addOutsideArea();
    pf::Layer* addPanel();
    // The band along the panel's top; whether the money counter shows.
    bool addBand(pf::Node& panel);
    void addLeader(pf::Node& panel);
    void addGrid(pf::Node& panel);
    void addGridEntries(pf::Node& grid);
    void addSecurityGauge();
    void addBonusLine();
    void openEntry(int type);

    bool moneyShown = false;
};
