// A game window that says itself what closing reports, rather than through a row of the table of
// looks: the backlog window's base. On the frame (windows/WindowFrame.h) it is a colour layer
// over the whole screen that claims every touch and a bottom bar whose exit icon closes it.
// `exitWindow` plays the closing sound, makes the report, then the window removes itself from its
// parent.
#pragma once

#include "toolkit/SystemFiles.h"
#include "windows/GameWindow.h"

class Dungeon;

class ModalWindow : public GameWindow {
public:
    void exitWindow() override;

    // Set-up fails for the next `count` windows made. The engine's colour layer never fails
    // here, so this is how tests see what openers do with a window that could not be made.
    static void failNextSetUps(int count);

protected:
    ModalWindow() = default;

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
};
