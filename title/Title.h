// The second title scene: the title look with two text items instead of the save-slot icons.
// One starts a new game that belongs to no numbered slot, the other opens the thirty-slot save
// window in load mode; under them the row of achievements, notice and soundtrack icons. Nothing
// in the game opens it.
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Scene.h"

namespace pf {
class Touch;
class TouchListener;
}  // namespace pf

class Title : public pf::Layer {
public:
    struct Tags {
        static constexpr int COVER = 1;
        static constexpr int MENU = 2;
        static constexpr int CHILD_WINDOW = 10;
    };
    static constexpr int kTopOrder = 105;  // cover, overlay, child windows, new-game blocker
    static constexpr float kMenuFadeSeconds = 0.5f;
    static constexpr float kRowDelaySeconds = 0.5f;

    static pf::Scene* createScene();
    // Null when the layer cannot be initialised.
    static Title* create();
    ~Title() override;

    // The menu layer (tag 2) with the divider lines and the two items; nothing a second time.
    void addMenu();
    // The icon row in the menu layer; nothing without it.
    void addOhterMenu();
    // The blocker fades in over half the scene fade time; then the automatic save goes, a new
    // game is set up on the first map, and the field fades in.
    void startNewGame();
    void setDebugInit() {}

    bool onTouchBegan(const pf::Touch&) { return true; }
    void onTouchMoved(const pf::Touch&) {}
    void onTouchEnded(const pf::Touch&) {}
    void onTouchCancelled(const pf::Touch&) {}

protected:
    Title() = default;
    bool init();

private:
    void openSaveWindow();
    void enterNewGame();

    pf::RefPtr<pf::TouchListener> touchListener;
};
