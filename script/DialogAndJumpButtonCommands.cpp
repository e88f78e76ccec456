// "#確認ダイアログ:", the modal question whose buttons jump or go on, and "#ジャンプボタン:",
// which shows the skip button and goes on, or slides it out first.
#include <string>

#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/input/Menu.h"
#include "text/TagString.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"

namespace {

// Puts a question to the player or manages the skip button, and decides when the script moves on.
// A dialog line does not step the script itself: the tapped button closes the window, then jumps
// through setCurrentEventFromWhoStr and runEvent or continues through feedBackEvent. The skip
// button's line continues at once, except when a shown panel has to slide out first; then the end
// of the slide continues it.
constexpr const char* kDialogKeyword = "#確認ダイアログ:";
constexpr const char* kTextMarker = "\nテキスト:\n";
constexpr float kSlideSeconds = 0.07f;

// The dialog text: everything after the marker line, without trailing line breaks.
std::string dialogText(const std::string& line) {
    // The marker counts only as a line of its own with a line break before and after it; otherwise
    // the dialog text is empty.
    const size_t marker = line.find(kTextMarker);
    if (marker == std::string::npos) return "";
    std::string text = line.substr(marker + std::char_traits<char>::length(kTextMarker));
    while (!text.empty() && text.back() == '\n') text.pop_back();
    CF::conversionString(text);
    return text;
}

// Reaches direct children only; a menu nested deeper stays enabled.
void disableMenus(const pf::Node& layer) {
    for (pf::Node* child : layer.getChildren()) {
        if (auto* menu = dynamic_cast<pf::Menu*>(child)) menu->setEnabled(false);
    }
}

}  // namespace

void Dungeon::runEventConfirmWindow(const std::string& line) {
    const std::string colorText = CF::getTagValue(line, "背景色:", "\n");
    const pf::Color3B color = colorText.empty() ? CF::kDarkColor : CF::toColor(colorText);

    // The target is cut out and stored by value now, because the line is only a reference and the
    // tap comes later.
    const auto button = [this, &line](const char* key, const char* sound) -> pf::MenuItem::Callback {
        return [this, target = CF::getTagValue(line, key, "\n"), sound](pf::MenuItem*) {
            // For "12,3" the line is "12" and the who is "3": with no targetChanged hook, row 3
            // becomes current at line index 11.
            const auto [jumpLine, who] = splitJumpTarget(target);
            CF::playSystemEffect(sound);
            removeChildByTag(TAG_MODAL_WINDOW);
            if (jumpLine.empty()) {
                feedBackEvent();
                return;
            }
            setCurrentEventFromWhoStr(who, jumpLine);
            runEvent();
        };
    };
    // Tests for the key, not its value, so "はい:" with nothing behind it still gives a button, one
    // that simply goes on.
    const auto names = [&line](const char* key) { return line.find(key) != std::string::npos; };
    pf::MenuItem::Callback yes;
    pf::MenuItem::Callback no;
    if (names("はい:")) yes = button("はい:", sysfile::kDecisionSound);
    if (names("いいえ:")) no = button("いいえ:", sysfile::kCancelSound);
    // Overrides the other two: the dialog then has a single button.
    if (names("ＯＫ:")) {
        yes = button("ＯＫ:", sysfile::kDecisionSound);
        no = nullptr;
    }
    // A dialog without buttons would hold the field for good: one "ＯＫ" goes on.
    if (!yes && !no) yes = button("ＯＫ:", sysfile::kDecisionSound);

    pf::Layer* dialog = CF::createConfirmWindow(color, dialogText(line), [](pf::MenuItem*) {}, yes, no, 0);
    addChild(dialog, Z_WINDOW, TAG_MODAL_WINDOW);
    dialog->setPosition(0, 0);
    // The value behind the keyword is the block's length in seconds; an empty one means 0.25.
    addInputBlock(CF::getTagValue(line, kDialogKeyword, "\n"));
}

void Dungeon::runEventJumpButton(const std::string& line) {
    if (CF::getTagValue(line, "#ジャンプボタン:", "\n") != "削除") {
        doJumpButton(line);
        feedBackEvent();
        return;
    }
    auto* panel = hudLayer ? dynamic_cast<Window*>(hudLayer->getChildByTag(TAG_JUMP_BUTTONS)) : nullptr;
    if (!panel) {
        feedBackEvent();
        return;
    }
    // It takes no tap while it leaves.
    disableMenus(*panel->backgroundLayer);
    disableMenus(*panel->contentLayer);
    panel->runAction(pf::act::sequence({
        pf::act::moveTo(kSlideSeconds, {jumpButtonStartX, panel->getPositionY()}),
        pf::act::callback([this] {
            // Ends the script wait running on the field before the script is stepped on from here.
            stopActionByTag(ACTION_TAG_SCRIPT_WAIT);
            if (hudLayer) hudLayer->removeChildByTag(TAG_JUMP_BUTTONS);
            feedBackEvent();
        }),
    }));
}
