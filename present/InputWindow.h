// The full-screen window in which the player types a short text for a script: a title, an edit
// field with the keyboard and a note that special letters cannot be used. When the player is
// done typing, the text is normalised (half-width signs, letters and katakana become full-width
// ones), cut to the maximum number of letters and checked: only three-byte letters are usable.
// A usable text (or an empty one where that is allowed, or else the default text) is shown in a
// confirmation panel with "是" and "否"; any other brings up an error panel. "是" stores the
// text in the script variable and lets the script go on; "否" opens the keyboard again.
//
// The window claims no touches itself: its edit box and panels take theirs. It is added by its
// opener and removes itself once the answer is stored; a script that ends or a jump button
// removes it from outside, leaving the variable as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Scene.h"
#include "platform/core/Types.h"
#include "platform/widgets/EditBox.h"

class Window;

class InputWindow : public pf::ColorLayer, public pf::EditBoxDelegate {
public:
    static constexpr int TAG_EDIT_BOX = 1;
    static constexpr int TAG_CONFIRM_PANEL = 10;
    static constexpr int TAG_ERROR_LAYER = 20;
    static constexpr int Z_PANEL = 100;
    static constexpr float kEditBoxWidth = 280;
    static constexpr float kEditBoxHeight = 50;
    static constexpr float kEditBoxRaise = 75;  // the box's centre above the screen's
    static constexpr float kStepSeconds = 0.01f;  // before the keyboard opens, before a panel shows
    static constexpr float kPanelSeconds = 0.1f;

    // What the window asks and how it looks.
    struct STRUCT_INPUT_SET {
        std::string variableName;  // with its "%" delimiters
        int maxLength = 18;        // letters
        std::string defaultText;   // the answer when the text comes out empty
        pf::Color3B textColor = pf::Color3B::white();
        std::string placeholder;
        pf::Color3B placeholderColor{166, 166, 166};
        std::string title;  // "　" shows when it is empty
        pf::Color3B titleColor = pf::Color3B::white();
        pf::Color3B backdropColor = pf::Color3B::black();
        uint8_t backdropOpacity = 255;
        pf::Color3B windowColor = pf::Color3B::black();
        uint8_t windowOpacity = 255;
        bool allowEmpty = false;
    };

    // Null when the window cannot be made. The delegate, the opener, is not owned.
    static InputWindow* create(pf::Node* delegate, const pf::Size& size, const STRUCT_INPUT_SET& set);
    ~InputWindow() override;
    bool init();
    void initInputWindow(pf::Node* opener, const pf::Size& windowSize, const STRUCT_INPUT_SET& set);

    // Opens the keyboard a moment later.
    void reInput();
    // The text half- to full-width, cut to the maximum number of letters; empty unless every
    // letter left is a whole three-byte letter.
    std::string getDecentString(const std::string& text) const;
    // The three-byte letters of the text that a fixed list of signs, Latin letters and kana holds;
    // empty for a text whose length is no multiple of three bytes.
    static std::string exclusionKanji(const std::string& text);
    void popUpRedoWindow();
    void popUpConfirmWindow();
    // The confirmation panel shrinks away; nothing without one.
    void popDownConfirmWindow();
    // Stores the answer, lets the script go on and closes the window.
    void decision();
    // Lets the script go on and closes the window, storing nothing.
    void exitWindow();

    void editBoxEditingDidBegin(pf::EditBox* box) override;
    void editBoxEditingDidEnd(pf::EditBox* box) override;
    void editBoxTextChanged(pf::EditBox* box, const std::string& text) override;
    void editBoxReturn(pf::EditBox* box) override;

    pf::Node* delegate = nullptr;
    std::string variableName;
    int maxLength = 0;
    std::string defaultText;
    std::string inputText;
    pf::Color3B textColor;
    pf::Color3B titleColor;
    pf::Color4B windowColor;
    bool allowEmpty = false;

protected:
    InputWindow() = default;

private:
    pf::EditBox* getEditBox() const;
    // Runs the step on the window after kStepSeconds.
    void runAfterStep(std::function<void()> step);
    // The "是" and "否" bar straddling the panel's lower edge.
    void addButtonBar(Window& panel);
};
