/*
 * Splits a text at its bracket commands and types the parts one after another into a label.
 * `runMessage` has to be called after `create`; it prepares the text and enters `nextMessage`,
 * which hands a part to `effectText`. A schedule then feeds `typeLetter` until the part is done
 * and `effectTextEnd` shows the tap cursor or starts a delay; a tap or that delay leads back to
 * `nextMessage`, which closes the window once no text is left. `messageSet` and `textPosition`
 * carry the state between these calls.
 */
#include "present/NovelTelopWindow.h"

#include <new>

#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Touch.h"
#include "present/TapCursor.h"
#include "text/Letters.h"
#include "text/TagString.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "windows/WindowFrame.h"

namespace {

constexpr const char* kIdeographicSpace = "　";
// In the content layer's units, outside the label's scale.
constexpr float kTextInset = 15;
constexpr float kCursorGap = 2;
// A font without the probe letter never inks it: the probe gives up after this many.
constexpr int kProbeTries = 8;
constexpr const char* kProbeLetter = "■";

// Asked only about the leading letters of a part; the same letters further on wait their turn in
// the typewriter.
bool showsAtOnce(const std::string& letter) { return letter == kIdeographicSpace || letter == "\n"; }

}  // namespace

NovelTelopWindow* NovelTelopWindow::create(pf::Node* delegate, const std::string& text) {
    auto* window = pf::autoreleasedIfInitialised(new (std::nothrow) NovelTelopWindow(),
                                                 [](NovelTelopWindow& w) { return w.init(); });
    if (!window) return nullptr;
    window->delegate = delegate;
    window->text = text;
    return window;
}

NovelTelopWindow::~NovelTelopWindow() = default;

bool NovelTelopWindow::init() {
    visibleSize = pf::Director::instance().getVisibleSize();
    // Swallows every tap while the window is in the scene.
    if (!windowframe::coverScreenFor(*this, {0, 0, 0, 0})) return false;
    // Holds the label and the cursor, so a new page can drop both at once without touching the
    // window's own children.
    contentLayer = pf::Layer::create();
    contentLayer->setContentSize({0, 0});
    contentLayer->setPosition(0, 0);
    addChild(contentLayer, 1);
    return true;
}

void NovelTelopWindow::runMessage() {
    // Has to come before the text is split, or `takePart` would cut at "[sp]" as at a command.
    CF::replaceStr(text, "[sp]", kIdeographicSpace);
    CF::conversionString(text);
    messageSet.letters.clear();
    // Keeps the label's tag apart from the cursor's, so removing the cursor by tag leaves the text
    // standing.
    messageSet.textTag = messageSet.cursorTag + 1;
    textPosition = 0;
    messageSet.cursorPosition = {0, 0};
    messageSet.isEffecting = messageSet.isAppend = messageSet.isUntouchable = messageSet.isNewPagePending = false;
    messageSet.isRunning = true;
    nextMessage();
}

// With "ab[p]cd" the first call gives "ab" and "[p" and moves the position to 5; the second gives
// "cd" with no command and moves it to 7, the end.
void NovelTelopWindow::takePart(std::string& part, std::string& command) {
    const size_t open = text.find('[', textPosition);
    // Leading line breaks shrink to one, and a part that is nothing but line breaks becomes empty,
    // so it does not ask for a tap of its own.
    part = text.substr(textPosition, open == std::string::npos ? std::string::npos : open - textPosition);
    while (part.starts_with("\n\n")) part.erase(0, 1);
    if (part == "\n") part.clear();
    command.clear();
    if (open == std::string::npos) {
        textPosition = text.size();
        return;
    }
    const size_t close = text.find(']', open);
    if (close == std::string::npos) {
        // An unclosed bracket is no command: "ab[cd" gives "ab" and then "cd", the bracket itself
        // dropped.
        textPosition = open + 1;
    } else {
        command = text.substr(open, close - open);
        textPosition = close + 1;
    }
}

void NovelTelopWindow::nextMessage() {
    // Commands without text between them follow one another at once.
    while (textPosition < text.size()) {
        contentLayer->removeChildByTag(messageSet.cursorTag);
        std::string part;
        std::string command;
        takePart(part, command);
        // Runs before the part in front of the command is typed, so a new page is only noted here;
        // the clearing waits for the tap.
        doCommand(command);
        if (!part.empty()) {
            effectText(part);
            return;
        }
        if (command.empty()) break;
    }
    exitWindow();
}

void NovelTelopWindow::doCommand(const std::string& command) {
    // The search matches anywhere in the command, so "[i" wins over "[p", and "[page]" counts as
    // "[p".
    if (command.find("[i") != std::string::npos) return;
    if (command.find("[p") != std::string::npos) messageSet.isNewPagePending = true;
}

void NovelTelopWindow::effectText(const std::string& part) {
    if (messageSet.isAppend) ++messageSet.textTag;
    messageSet.isEffecting = true;
    messageSet.letters.clear();
    // A label still on the page is typed on; after a page was cleared there is none, and a fresh
    // one starts at the top.
    if (!contentLayer->getChildByTag(messageSet.textTag)) {
        pf::Label* label = CF::createLabel(kIdeographicSpace, 64);
        // Anchored at its top left, the label grows downwards as lines are added;
        // `probeCursorPosition` relies on this corner.
        label->setAnchorPoint({0, 1});
        label->setHorizontalAlignment(pf::TextAlign::Left);
        label->setPosition(kTextInset, visibleSize.height - kTextInset);
        // Lines wrap at the screen's width less the insets, as the label is shown.
        if (messageSet.scale > 0) label->setDimensions((visibleSize.width - 2 * kTextInset) / messageSet.scale, 0);
        label->setColor(messageSet.textColor);
        contentLayer->addChild(label, 0, messageSet.textTag);
        // The wrap width was divided by this scale: on a screen 480 wide, 450 / 0.25 gives 1800
        // label units, shown as 450.
        label->setScale(messageSet.scale);
        label->setString("");
    }
    const std::vector<std::string> letters = CF::toVectorLetter(part);
    // Reversed so that the next letter can be popped off the back: "abc" is held as c, b, a.
    messageSet.letters.assign(letters.rbegin(), letters.rend());
    while (!messageSet.letters.empty() && showsAtOnce(messageSet.letters.back())) {
        if (!typeLetter()) break;
    }
    // A part of blanks alone has already ended inside `typeLetter`; a schedule now would end it a
    // second time.
    if (!messageSet.letters.empty()) {
        schedule(kTypewriterKey, [this](float dt) { effectTextTick(dt); }, messageSet.letterInterval);
    }
}

// The next letter is there to type.
bool NovelTelopWindow::typeLetter() {
    auto* label = dynamic_cast<pf::Label*>(contentLayer->getChildByTag(messageSet.textTag));
    if (label) {
        label->setString(label->getString() + messageSet.letters.back());
        messageSet.letters.pop_back();
        probeCursorPosition(*label);
    }
    // The last letter ends the part here, for the tick and the skip alike, so callers end it
    // themselves only when false comes back.
    if (messageSet.letters.empty()) {
        unschedule(kTypewriterKey);
        effectTextEnd();
    }
    return label != nullptr;
}

void NovelTelopWindow::effectTextTick(float) {
    if (messageSet.letters.empty() || !typeLetter()) {
        // Nothing left to type on: the part ends here.
        unschedule(kTypewriterKey);
        effectTextEnd();
    }
}

// Appends a visible letter, reads where it lands and puts the text back, so line wrapping is taken
// into account. If no try yields a letter, the cursor position stays as it was.
void NovelTelopWindow::probeCursorPosition(pf::Label& label) {
    const std::string shown = label.getString();
    std::string probe = shown;
    for (int tries = 0; tries < kProbeTries; ++tries) {
        probe += kProbeLetter;
        label.setString(probe);
        if (const pf::Node* letter = label.getLetter(label.getStringLength() - 1)) {
            const float scale = label.getScaleX();
            const pf::Vec2 at = letter->getPosition();
            // Letter positions count from the label's lower left corner. With the label at (15,
            // 305), scale 0.25, height 64 and the letter at (100, 32), the cursor goes to x 15 +
            // 25 + 2 = 42 and y 305 - 16 + 8 = 297. The height is read while the probe is still
            // in, so a line it wrapped onto counts.
            messageSet.cursorPosition = {label.getPositionX() + scale * at.x + kCursorGap,
                                         label.getPositionY() - scale * label.getContentSize().height + scale * at.y};
            break;
        }
    }
    // The letter nodes are no children of the label: its text is all the probe changed.
    label.setString(shown);
}

void NovelTelopWindow::effectTextEnd() {
    messageSet.isEffecting = messageSet.isAppend = false;
    messageSet.letters.clear();
    // The auto page time takes precedence over the page lock time, and no cursor is shown for it.
    if (messageSet.autoPageTime > 0) {
        runAction(pf::act::sequence({pf::act::delay(messageSet.autoPageTime), pf::act::callback([this] { nextMessage(); })}));
    } else if (messageSet.pageLockTime == 0) {
        setIsInputWaitMessageWindow(true);
    }
}

// Types the rest through `typeLetter` instead of setting it in one go, so the cursor position and
// the end of the part come out as in normal typing.
void NovelTelopWindow::effectTextSkip() {
    unschedule(kTypewriterKey);
    // One step per letter left: the loop ends even when a step types nothing.
    for (size_t steps = messageSet.letters.size(); steps > 0 && !messageSet.letters.empty(); --steps) {
        if (!typeLetter()) {
            effectTextEnd();
            return;
        }
    }
}

void NovelTelopWindow::setIsInputWaitMessageWindow(bool show) {
    // Removed in either case, so showing it twice never leaves two cursors.
    contentLayer->removeChildByTag(messageSet.cursorTag);
    if (!show) return;
    pf::Sprite* cursor = CF::createSprite(tapCursor::kFrame);
    // Without the picture the window still takes taps, as they depend on the flags and not on the
    // cursor.
    if (!cursor) return;
    contentLayer->addChild(cursor, 0, messageSet.cursorTag);
    cursor->setPosition(messageSet.cursorPosition);
    tapCursor::bob(*cursor);
}

// Call it after `runMessage`, which resets the flag. With an auto page time nothing here lifts the
// refusal again; with neither time set it does nothing.
void NovelTelopWindow::setUntouchable() {
    if (messageSet.autoPageTime > 0) {
        messageSet.isUntouchable = true;
    } else if (messageSet.pageLockTime > 0) {
        messageSet.isUntouchable = true;
        runAction(pf::act::sequence({pf::act::delay(messageSet.pageLockTime), pf::act::callback([this] {
                                         messageSet.isUntouchable = false;
                                         if (!messageSet.isEffecting) setIsInputWaitMessageWindow(true);
                                     })}));
    }
}

void NovelTelopWindow::endMessage() {
    // Both flags make `onTouchBegan` swallow a tap that still arrives without acting on it.
    messageSet.isRunning = false;
    messageSet.isUntouchable = true;
    exitWindow();
}

void NovelTelopWindow::exitWindow() {
    // A null delegate or one of another type fails the cast, and the window just closes.
    if (auto* field = dynamic_cast<Dungeon*>(delegate)) field->feedBackEvent();
    removeFromParent();
}

bool NovelTelopWindow::onTouchBegan(const pf::Touch&) {
    if (messageSet.isUntouchable || !messageSet.isRunning) return true;
    // A tap during typing only completes the part; it takes another to go on.
    if (messageSet.isEffecting) {
        effectTextSkip();
        return true;
    }
    CF::playSystemEffect(sysfile::kDecisionSound);
    // Cleared before `nextMessage`, so that `effectText` finds no label and starts a new one.
    if (messageSet.isNewPagePending) {
        messageSet.isNewPagePending = false;
        contentLayer->removeAllChildren();
    }
    nextMessage();
    return true;
}

void NovelTelopWindow::onTouchMoved(const pf::Touch&) {}
void NovelTelopWindow::onTouchEnded(const pf::Touch&) {}
void NovelTelopWindow::onTouchCancelled(const pf::Touch&) {}
