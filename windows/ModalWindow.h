// The stand-in of a game window until its own contents come, on the window frame
// (windows/WindowFrame.h): a colour layer over the whole screen that claims every touch, so
// nothing below it can be tapped, and a bottom bar whose exit icon closes it. A window closes
// only through `exitWindow`: the closing sound, the report to its opener, then it removes itself
// from its parent.
#pragma once

#include <new>
#include <utility>

#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "toolkit/SystemFiles.h"

class Dungeon;

namespace pf {
class Touch;
}

class ModalWindow : public pf::ColorLayer {
public:
    void exitWindow();

    // Set-up fails for the next `count` windows made. The engine's colour layer never fails
    // here, so this is how tests see what openers do with a window that could not be made.
    static void failNextSetUps(int count);

protected:
    ModalWindow() = default;

    // Allocates a W and runs its init(args...); null when either fails. W names ModalWindow
    // its friend, so that its constructor and init can stay protected.
    template <class W, class... Args>
    static W* make(Args&&... args) {
        W* window = new (std::nothrow) W();
        if (!window) return nullptr;
        return pf::autoreleasedIfInitialised(window, [&](W& w) { return w.init(std::forward<Args>(args)...); });
    }

    // The bottom bar in the running game's menu colours with its frame line, or plain black.
    enum class BottomBar { GameColours, Black };

    // The window's colour layer, touch listener and bottom bar; false when set-up fails.
    bool initWindow(const pf::Color4B& color, BottomBar bar = BottomBar::GameColours);
    // The node when it is exactly the field scene (not some other node or a subclass).
    static Dungeon* asFieldScene(pf::Node* node);
    // Continues the script waiting in the field scene, when the delegate is one.
    void continueScriptOfDelegate();

    // The window's report to its opener; runs after the closing sound, while the window is
    // still in the tree.
    virtual void reportClosing() {}
    virtual const char* closingSound() const { return sysfile::kCancelSound; }

    pf::Node* delegate = nullptr;  // the opener; not owned, it is the window's parent
};
