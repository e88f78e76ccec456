// How script text is shown: the message style records the field scene keeps for messages, the
// backlog and telops (`Dungeon::STRUCT_MESSAGE_SET`), with their standing portraits.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/Types.h"
#include "platform/graphics/Sprite.h"
#include "toolkit/Window.h"

namespace fieldscene {

// The standing portraits of a message style: children of the field scene. Records are
// copied by value, so each copy retains the nodes it names and none can dangle once a node
// has left the scene; only the current message record moves or removes them.
struct STRUCT_MESSAGE_TACHIE_DATA {
    pf::RefPtr<pf::Sprite> left;
    pf::RefPtr<pf::Sprite> center;
    pf::RefPtr<pf::Sprite> right;
    std::string source;     // "立ち絵:"
    std::string direction;  // "立ち絵向き:"
    std::string position;   // "立ち絵位置:"
    std::string moves;      // "既存立ち絵:"
    pf::RefPtr<pf::ColorLayer> backgroundLayer;
    pf::Color4B backgroundColor{0, 0, 0, 128};

    STRUCT_MESSAGE_TACHIE_DATA() { reset(); }
    // Takes the portraits and their background off the screen and forgets them.
    void reset();
    void set(const std::string& source, const std::string& direction, const std::string& position,
             const std::string& moves);
};

// How one kind of script text is shown (messages, backlog entries, telops), together with the
// running state of the text shown with it.
struct STRUCT_MESSAGE_SET {
    Window::Frame frame = Window::FRAME_THIN;  // of the message window; kept by reset
    float baseScale = 0.25f;  // label scale of text size 1; kept by reset
    float letterInterval = 0;
    std::string font;
    float fadeUnit = 0;  // telop time unit: fades and waits take half of it
    float scale = 0;
    pf::Color3B textColor;
    int alignment = 0;  // 0 left, 1 centre, 2 right
    pf::Color3B windowColor;
    int windowOpacity = 0;  // used modulo 256 where applied
    pf::Color3B frameColor;
    float backgroundTime = 0;
    float autoPageTime = 0;  // above 0: pages turn by themselves and taps are refused
    float pageLockTime = 0;  // above 0: taps are refused this long after the text starts
    int cursorTag = 1;       // kept by reset
    std::vector<std::string> pages;
    std::vector<std::string> letters;  // still to type, the next one last
    int pageIndex = 0;
    bool isRunning = false;       // a message is on screen
    bool isTelopRunning = false;  // a telop is on screen
    bool isEffecting = false;     // typing (message) or fading (telop)
    bool isSkipped = false;       // a tap asked for the rest of the page at once
    bool isAppend = false;        // kept by reset
    bool isLeadingNewLine = false;
    bool isKeepLayer = false;  // the next line adds to this telop
    int textTag = 0;
    STRUCT_MESSAGE_TACHIE_DATA tachie;

    STRUCT_MESSAGE_SET() { reset(); }
    // The default style; frame, baseScale, cursorTag and isAppend stay as they are.
    void reset();
};

}  // namespace fieldscene
