/*
 * Runs a one-line text field: touches or openKeyboard() start editing, insertText(),
 * deleteBackward() and pressReturn() carry the typing, and a delegate hears of the results. One
 * file-wide pointer says which box is being edited, so starting in a second box first ends editing
 * in the other. Changes to the text, the fonts or the size end in refresh(), which lays out labels
 * and caret afresh from the stored strings. The labels and the caret sit inside a clipping node,
 * so long text is cut at the box's edges.
 */
#include "platform/widgets/EditBox.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Clipping.h"
#include "platform/graphics/Label.h"
#include "platform/input/EventDispatcher.h"
#include "platform/services/Utf8.h"

namespace pf {

namespace {

const char* const kCaretBlinkKey = "EditBox.caretBlink";

// Not an owning pointer: the destructor and endEditing() clear it, so it doesn't outlive the box
// it names.
EditBox* editingBox = nullptr;

// Counts UTF-8 letters, not bytes, so that the length limit treats "é" as one. The loop ends only
// if utf8LetterLength() gives at least 1.
int letterCount(const std::string& text) {
    int count = 0;
    for (size_t at = 0; at < text.size(); at += utf8LetterLength(text, at)) ++count;
    return count;
}

// Judges one letter by itself, without the text it will join. The size test in Decimal turns away
// multi-byte letters, and the cast keeps std::isdigit() from getting a negative value.
bool keepsLetter(EditBox::InputMode mode, const std::string& letter) {
    switch (mode) {
        case EditBox::InputMode::Any:
            return true;
        case EditBox::InputMode::SingleLine:
            return letter != "\n" && letter != "\r";
        case EditBox::InputMode::Decimal:
            return letter.size() == 1 && (std::isdigit(static_cast<unsigned char>(letter[0])) ||
                                          letter == "." || letter == "-" || letter == "+");
    }
    return true;
}

// The new label takes over the old one's colour, or white if there was none, but starts with an
// empty string; callers must run refresh() to fill and place it.
Label* replaceLabel(Node& parent, RefPtr<Label>& label, const std::string& fontFile, float fontSize) {
    const Color4B color = label ? label->getTextColor() : Color4B(255, 255, 255, 255);
    if (label) parent.removeChild(label.get());
    label = Label::createWithTTF("", fontFile, fontSize);
    label->setAnchorPoint({0, 0.5f});
    label->setTextColor(color);
    parent.addChild(label.get());
    return label.get();
}

}  // namespace

EditBox* EditBox::create(const Size& size, Node* background) {
    return autoreleasedIfInitialised(new EditBox(), [&](EditBox& box) { return box.init(size, background); });
}

bool EditBox::init(const Size& size, Node* background) {
    setAnchorPoint({0.5f, 0.5f});
    background_ = background;
    if (background) {
        background->setAnchorPoint({0, 0});
        background->setPosition(0, 0);
        addChild(background, -1);
    }
    clipper_ = ClippingRectNode::create(Rect(0, 0, size.width, size.height));
    addChild(clipper_.get());
    caret_ = ColorLayer::create(Color4B(255, 255, 255, 255), kCaretWidth, 0);
    caret_->setVisible(false);
    clipper_->addChild(caret_.get(), 1);

    listener_ = TouchListener::create();
    listener_->setSwallowTouches(true);
    listener_->onBegan = [this](const Touch& touch) { return onTouchBegan(touch); };
    listener_->onEnded = [this](const Touch& touch) { onTouchEnded(touch); };
    Director::instance().getEventDispatcher().addTouchListener(listener_.get(), this);

    // Comes last because it leads to refresh(), which needs the clipper and the caret.
    setContentSize(size);
    return true;
}

EditBox::~EditBox() {
    if (editingBox == this) editingBox = nullptr;
}

EditBox* EditBox::getEditingBox() { return editingBox; }

void EditBox::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (background_) background_->setContentSize(size);
    if (clipper_) {
        clipper_->setClippingRegion(Rect(0, 0, size.width, size.height));
        refresh();
    }
}

// Text set by code skips the input mode and the length limit, and the delegate isn't told.
void EditBox::setText(const std::string& text) {
    text_ = text;
    refresh();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refresh();
}

void EditBox::setFont(const std::string& fontFile, float fontSize) {
    replaceLabel(*clipper_, textLabel_, fontFile, fontSize);
    refresh();
}

void EditBox::setFontColor(const Color3B& color) {
    if (textLabel_) textLabel_->setTextColor(Color4B(color, 255));
    caret_->setColor(color);
}

void EditBox::setPlaceholderFont(const std::string& fontFile, float fontSize) {
    replaceLabel(*clipper_, placeholderLabel_, fontFile, fontSize);
    refresh();
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    if (placeholderLabel_) placeholderLabel_->setTextColor(Color4B(color, 255));
}

const Node* EditBox::getCaret() const { return caret_.get(); }

void EditBox::openKeyboard() {
    if (!isRunning() || isEditing()) return;
    if (editingBox) editingBox->endEditing(true);
    editingBox = this;
    schedule(kCaretBlinkKey, [this](float) { caret_->setVisible(!caret_->isVisible()); }, kCaretBlinkSeconds);
    refresh();
    // Holds the box until the delegate returns, since the callback may drop the last other
    // reference to it.
    RefPtr<EditBox> keep(this);
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard() {
    if (isEditing()) endEditing(true);
}

// The pointer is cleared before refresh() so that the caret is hidden. With report false the
// delegate hears nothing, as when the box leaves the scene.
void EditBox::endEditing(bool report) {
    editingBox = nullptr;
    unschedule(kCaretBlinkKey);
    refresh();
    RefPtr<EditBox> keep(this);
    if (report && delegate_) delegate_->editBoxEditingDidEnd(this);
}

// Letters the mode refuses are skipped and don't count towards the limit; a limit of 0 or less
// means none. With "abc", a limit of 5 and SingleLine, inserting "d\nef" gives "abcde": the
// newline is dropped and "f" stops the loop. The delegate gets one call for the whole insertion.
void EditBox::insertText(const std::string& letters) {
    if (!isEditing()) return;
    std::string text = text_;
    int count = letterCount(text);
    for (size_t at = 0; at < letters.size();) {
        const size_t length = utf8LetterLength(letters, at);
        const std::string letter = letters.substr(at, length);
        at += length;
        if (!keepsLetter(inputMode_, letter)) continue;
        if (maxLength_ > 0 && count >= maxLength_) break;
        text += letter;
        ++count;
    }
    changeTextByKeyboard(text);
}

void EditBox::deleteBackward() {
    if (!isEditing() || text_.empty()) return;
    size_t last = 0;
    // Walks from the start to find where the last letter begins, so a multi-byte letter goes as a
    // whole: in "aé" last ends at 1, leaving "a".
    for (size_t at = 0; at < text_.size(); at += utf8LetterLength(text_, at)) last = at;
    changeTextByKeyboard(text_.substr(0, last));
}

void EditBox::changeTextByKeyboard(const std::string& text) {
    // Input that leaves the text as it was, such as letters all refused, isn't reported.
    if (text == text_) return;
    text_ = text;
    refresh();
    RefPtr<EditBox> keep(this);
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::pressReturn() {
    if (!isEditing()) return;
    // Needed across both callbacks: the delegate hears that editing ended, then of the return, and
    // may release the box in the first.
    RefPtr<EditBox> keep(this);
    endEditing(true);
    if (delegate_) delegate_->editBoxReturn(this);
}

void EditBox::onExit() {
    if (isEditing()) endEditing(false);
    Node::onExit();
}

bool EditBox::holdsPoint(const Vec2& worldPoint) const {
    const Vec2 point = convertToNodeSpace(worldPoint);
    const Size& size = getContentSize();
    return point.x >= 0 && point.y >= 0 && point.x <= size.width && point.y <= size.height;
}

bool EditBox::onTouchBegan(const Touch& touch) { return isVisibleInTree() && holdsPoint(touch.getLocation()); }

// A touch that began on the box but is lifted outside it doesn't start editing.
void EditBox::onTouchEnded(const Touch& touch) {
    if (holdsPoint(touch.getLocation())) openKeyboard();
}

void EditBox::refresh() {
    const Size& size = getContentSize();
    const bool empty = text_.empty();
    if (placeholderLabel_) {
        placeholderLabel_->setString(placeholder_);
        placeholderLabel_->setVisible(empty);
        placeholderLabel_->setPosition(kTextInset, size.height / 2);
    }
    float textEnd = kTextInset;
    if (textLabel_) {
        textLabel_->setString(text_);
        textLabel_->setVisible(!empty);
        // A text wider than the box slides left, so that its end and the caret show.
        const float width = textLabel_->getContentSize().width;
        const float room = std::max(0.0f, size.width - 2 * kTextInset - kCaretWidth);
        // For example, a width of 100, an inset of 5 and a caret of 2 leave room for 88; text 120
        // wide starts at 5 - 32 = -27 and ends at 93, so the caret fills 93 to 95, just before the
        // right inset.
        const float x = kTextInset - std::max(0.0f, width - room);
        textLabel_->setPosition(x, size.height / 2);
        textEnd = x + width;
    }
    const float caretHeight = textLabel_ ? textLabel_->getFontSize() : size.height / 2;
    caret_->setContentSize({kCaretWidth, caretHeight});
    caret_->setPosition(textEnd, size.height / 2 - caretHeight / 2);
    // Also shows a caret that was in the dark half of its blink, so it is visible right after a
    // keystroke.
    caret_->setVisible(isEditing());
}

}  // namespace pf
