// A single-line text field that the system keyboard types into.
//
// The box is a node of its content size (anchor at its centre) showing a background node
// stretched to that size, the text in its font, size and colour, or the placeholder in its own
// while the text is empty, cut to the box and scrolled so that the end of the text shows. While
// the keyboard types into the box a caret blinks after the text.
//
// There is one keyboard: opening it for a box (a tap on the box, or `openKeyboard` from code)
// ends the editing of the box it typed into before. Headless, the keyboard is played through
// the box that has it: `insertText` types letters at the end, `deleteBackward` takes the last
// one away and `pressReturn` presses the return key, which closes the keyboard. A host with a
// real keyboard (the desktop window) hands its key presses to `getEditingBox()`.
//
// The delegate hears the editing begin and end, every change the keyboard makes, and the
// return key (after the end). Texts set by code (`setText`) are not reported, and the maximum
// length bounds only what the keyboard types. A box that leaves the scene closes the keyboard
// without a report. The box stays alive while it calls its delegate, so a delegate may remove
// it (or the window around it) from inside a report; the delegate is not retained.
#pragma once

#include <string>

#include "platform/core/Node.h"
#include "platform/core/Ref.h"
#include "platform/input/Touch.h"

namespace pf {

class ClippingRectNode;
class ColorLayer;
class EditBox;
class Label;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    virtual void editBoxEditingDidEnd(EditBox*) {}
    virtual void editBoxTextChanged(EditBox*, const std::string&) {}
    virtual void editBoxReturn(EditBox* box) = 0;
};

class EditBox : public Node {
public:
    // The caption of the keyboard's return key.
    enum class ReturnType { Default, Done };
    // What the keyboard types: line breaks too (Any), none (SingleLine), or only digits, a sign
    // and a decimal point (Decimal).
    enum class InputMode { Any, SingleLine, Decimal };

    static constexpr float kTextInset = 8;  // between the box's side edges and the text
    static constexpr float kCaretBlinkSeconds = 0.5f;
    static constexpr float kCaretWidth = 2;

    // A box of that size on the background (a nine slice, or any node; none for a bare box).
    static EditBox* create(const Size& size, Node* background);
    ~EditBox() override;

    // The box the keyboard types into; null while the keyboard is closed.
    static EditBox* getEditingBox();

    void setContentSize(const Size& size) override;

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setFont(const std::string& fontFile, float fontSize);
    void setFontColor(const Color3B& color);
    void setPlaceholderFont(const std::string& fontFile, float fontSize);
    void setPlaceholderFontColor(const Color3B& color);
    // Letters (UTF-8 characters) the keyboard may type; 0 or less for any number.
    void setMaxLength(int letters) { maxLength_ = letters; }
    int getMaxLength() const { return maxLength_; }
    void setReturnType(ReturnType type) { returnType_ = type; }
    ReturnType getReturnType() const { return returnType_; }
    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    // Opens the keyboard for this box, as a tap on it does; nothing while the box is not in the
    // running scene or already has the keyboard.
    void openKeyboard();
    // Closes the keyboard without the return key; nothing when the box does not have it.
    void closeKeyboard();
    bool isEditing() const { return getEditingBox() == this; }

    // ---- the keyboard's side; nothing while the box does not have the keyboard ----
    // Types the letters at the end, within the input mode and the maximum length.
    void insertText(const std::string& letters);
    // Takes the last letter away.
    void deleteBackward();
    // The return key: the keyboard closes, then the delegate hears the return.
    void pressReturn();

    // What shows, for tests and hosts: the text's label and the placeholder's.
    const Label* getTextLabel() const { return textLabel_.get(); }
    const Label* getPlaceholderLabel() const { return placeholderLabel_.get(); }
    const Node* getCaret() const;

    void onExit() override;

protected:
    EditBox() = default;
    bool init(const Size& size, Node* background);

private:
    bool onTouchBegan(const Touch& touch);
    void onTouchEnded(const Touch& touch);
    bool holdsPoint(const Vec2& worldPoint) const;
    // The keyboard closes; `report` tells the delegate.
    void endEditing(bool report);
    void changeTextByKeyboard(const std::string& text);
    // Shows the text or the placeholder, with the caret after the text while editing.
    void refresh();

    std::string text_;
    std::string placeholder_;
    int maxLength_ = 0;
    ReturnType returnType_ = ReturnType::Default;
    InputMode inputMode_ = InputMode::SingleLine;
    EditBoxDelegate* delegate_ = nullptr;
    RefPtr<Node> background_;
    RefPtr<ClippingRectNode> clipper_;
    RefPtr<Label> textLabel_;
    RefPtr<Label> placeholderLabel_;
    RefPtr<ColorLayer> caret_;
    RefPtr<TouchListener> listener_;
};

}  // namespace pf
