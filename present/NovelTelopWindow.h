// A full-screen text window in the manner of a novel: the text is typed letter by letter over
// the game, goes on across taps, and bracket commands inside it mark new pages: "[sp]" is a
// full-width blank, a command beginning with "[p" clears the window before the text after it,
// any other command does nothing. Closing it continues the script of a field scene delegate.
//
// No script command opens it yet: "#ノベルテロップ:" only goes on.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/Types.h"

namespace pf {
class Label;
class Touch;
}  // namespace pf

class NovelTelopWindow : public pf::ColorLayer {
public:
    // How the text is shown and where its typing stands. No key reader fills it; callers may
    // change it before `runMessage`.
    struct STRUCT_MESSAGE_SET {
        float letterInterval = 0.03f;
        float scale = 0.25f;
        pf::Color3B textColor = pf::Color3B::white();
        float autoPageTime = 0;  // above 0: each part goes on by itself after this long
        float pageLockTime = 0;  // above 0: `setUntouchable` refuses taps this long
        int cursorTag = 1;
        std::vector<std::string> letters;  // still to type, the next one last
        bool isRunning = false;
        bool isEffecting = false;  // typing
        bool isAppend = false;     // the next part gets a label of its own
        int textTag = 2;
        pf::Vec2 cursorPosition;  // just after the last typed letter
        bool isUntouchable = false;
        bool isNewPagePending = false;
    };

    // Null when the window cannot be made. The delegate is not owned.
    static NovelTelopWindow* create(pf::Node* delegate, const std::string& text);
    ~NovelTelopWindow() override;

    void runMessage();
    // The next part of the text, or the end of the window.
    void nextMessage();
    void effectText(const std::string& part);
    void effectTextTick(float dt);
    void effectTextEnd();
    void effectTextSkip();
    void setIsInputWaitMessageWindow(bool show);
    void setUntouchable();
    void doCommand(const std::string& command);
    void endMessage();
    void exitWindow();

    bool onTouchBegan(const pf::Touch& touch);
    void onTouchMoved(const pf::Touch& touch);
    void onTouchEnded(const pf::Touch& touch);
    void onTouchCancelled(const pf::Touch& touch);

    pf::Node* delegate = nullptr;
    std::string text;
    size_t textPosition = 0;  // byte where the next part starts
    pf::Layer* contentLayer = nullptr;
    STRUCT_MESSAGE_SET messageSet;

protected:
    NovelTelopWindow() = default;
    bool init();

private:
    // The typewriter's schedule on this window.
    static constexpr const char* kTypewriterKey = "effectTextTick";

    // The next part and its bracket command from the text position on; the position moves past
    // both.
    void takePart(std::string& part, std::string& command);
    // One letter onto the label; false when there is no label to type on.
    bool typeLetter();
    // Where the letter after the label's text would stand, for the cursor.
    void probeCursorPosition(pf::Label& label);

    pf::Size visibleSize;
};
