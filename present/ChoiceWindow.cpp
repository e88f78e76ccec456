// The small panels that steer a running script: choice panels stacked above the bottom band,
// and the jump button at the right screen edge, whose tap cuts whatever the script shows or
// waits for and runs a fixed line at once.
#include <string>

#include "data/Variables.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "platform/tiled/TiledMap.h"
#include "present/BackLogWindow.h"
#include "text/TagString.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SheetAnimation.h"
#include "toolkit/SystemFiles.h"

namespace {

const pf::Color4B kPanelColor(CF::kDarkColor, 240);
constexpr float kChoiceInset = 32;
constexpr float kPanelHeight = 44;
constexpr float kTextButtonPadding = 40;
constexpr float kPictureButtonPadding = 6;
constexpr float kSlideSeconds = 0.07f;
constexpr float kUnfoldSeconds = 0.07f;
// 166 of 255 leaves about 65 percent of the picture's brightness.
constexpr pf::Color3B kPressedPictureTint{166, 166, 166};
constexpr const char* kJumpButtonKey = "#ジャンプボタン:\n";

// A picture button's two looks, the second dimmed for the pressed state; null when the
// picture cannot be loaded.
pf::MenuItem* createPictureItem(const std::string& file) {
    // Two separate nodes are needed, since a node can have only one parent and only the pressed
    // look is tinted.
    SheetAnimation* normal = SheetAnimation::create(file);
    SheetAnimation* pressed = SheetAnimation::create(file);
    if (!normal || !pressed) return nullptr;
    pressed->setColor(kPressedPictureTint);
    for (SheetAnimation* look : {normal, pressed}) {
        if (look->isReady) look->runAnimation();
    }
    return pf::ImageMenuItem::create(normal, pressed);
}

}  // namespace

// Without a menu layer the band has no height, and panels stand directly at mapMenuHomePos.y.
float Dungeon::bottomBandTop() const {
    return mapMenuHomePos.y + (mapMenuLayer ? mapMenuLayer->getContentSize().height : 0);
}

// Lays a see-through button over the panel's inner area, so the panel's own text stays visible;
// while pressed, a half-opaque white covers it. The position is in the panel's coordinates, so the
// menu holding the item must sit at (0, 0).
pf::MenuItem* Dungeon::createPanelItem(const Window& panel, std::function<void(pf::MenuItem*)> callback) {
    const pf::Rect inner = panel.getInnerRect();
    pf::MenuItem* item = pf::ImageMenuItem::create(
        pf::ColorLayer::create({255, 255, 255, 0}, inner.size.width, inner.size.height),
        pf::ColorLayer::create({255, 255, 255, 128}, inner.size.width, inner.size.height), std::move(callback));
    item->setPosition(inner.origin);
    return item;
}

// Builds a panel that only carries data for addBacklogOfRecord: the text travels as its name and
// the text colour as its node colour. The other colours are copied from the shown panel now, so
// the entry can be written at the tap. Its size of 10 by 10 is never read.
Window* Dungeon::createRecordPanel(const std::string& text, const pf::Color3B& textColor, const Window& shown) {
    Window* record = Window::create(kPanelColor, 10, 10, Window::FRAME_THICK);
    if (!record) return nullptr;
    record->setName(text);
    record->setColor(textColor);
    record->backgroundLayer->setColor(shown.backgroundLayer->getColor());
    record->setFrameColor(shown.getFrameColor());
    return record;
}

void Dungeon::addBacklogOfRecord(const pf::MenuItem& item, int type) const {
    // The cast gives null for an item without a record as well, and then no entry is written.
    const auto* record = dynamic_cast<const Window*>(item.getUserObject());
    if (!record) return;
    BackLogWindow::addBacklog(record->getName(), type, messageSet.font, messageSet.baseScale, record->getColor(),
                              record->backgroundLayer->getColor(), record->getFrameColor(), STRUCT_BACKLOG::CENTER);
}

// ---- choice panels ----

Window* Dungeon::popUpChoiceWindow() {
    if (!hudLayer) return nullptr;
    const float width = visibleSize.width - kChoiceInset;
    Window* panel = Window::create(kPanelColor, width, kPanelHeight, messageSet.frame);
    if (!panel) return nullptr;
    hudLayer->addChild(panel, 0, TAG_CHOICE_WINDOW);
    // Each panel gets this same place directly above the band; panels already there are not moved
    // here.
    panel->setPosition(visibleSize.width / 2 - width / 2, bottomBandTop());
    panel->backgroundLayer->setColor(messageSet.windowColor);
    panel->setFrameColor(messageSet.frameColor);
    panel->setScaleY(0);
    panel->runAction(pf::act::scaleTo(kUnfoldSeconds, 1, 1));
    return panel;
}

void Dungeon::popDownChoiceWindow() {
    if (!hudLayer) return;
    // A message window goes along with the choices. The loop below is needed because all choice
    // panels share one tag and a lookup by tag returns one node at a time.
    hudLayer->removeChildByTag(TAG_MESSAGE_WINDOW);
    while (pf::Node* panel = hudLayer->getChildByTag(TAG_CHOICE_WINDOW)) panel->removeFromParent();
}

// ---- the jump button ----

bool Dungeon::doJumpButton(const std::string& entry) {
    // The label runs from the key to the next colon, the line number from there to the line's end:
    // "Shop:12" after the key gives "Shop" and 12. False means that one of them is missing; a
    // panel that could not be made still returns true.
    const std::string label = CF::getTagValue(entry, kJumpButtonKey, ":");
    const std::string line = label.empty() ? "" : CF::getTagValue(entry, label + ":", "\n");
    if (label.empty() || line.empty()) return false;
    Window* panel = popUpJumpButtonWindow(label, CF::toInt(line), currentEventNo);
    if (!panel) return true;
    jumpButtonStartX = visibleSize.width;
    // The right frame ends up off screen: with a screen of 320, a panel of 140 and a frame and
    // margin of 4, x is 184 and the panel ends at 324.
    jumpButtonX = visibleSize.width - panel->getContentSize().width + float(panel->param.border + panel->param.margin);
    const float y = bottomBandTop();
    // Set before the action starts, because moveTo slides from wherever the node stands; only one
    // unit shows at first.
    panel->setPosition(visibleSize.width - 1, y);
    panel->runAction(pf::act::moveTo(kSlideSeconds, {jumpButtonX, y}));
    return true;
}

Window* Dungeon::popUpJumpButtonWindow(const std::string& text, int line, int eventNo) {
    if (!hudLayer) return nullptr;
    // There is one jump button at a time; a new one replaces the last.
    hudLayer->removeChildByTag(TAG_JUMP_BUTTONS);
    std::string shown = text;
    CF::conversionString(shown);

    // A picture that cannot be loaded shows its name on a text button instead.
    pf::MenuItem* pictureItem = shown.find(".png") != std::string::npos ? createPictureItem(shown) : nullptr;
    pf::Label* caption = pictureItem ? nullptr : CF::createLabel(shown, 64);
    // Exactly one of pictureItem and caption is set. A caption shown 100 wide gives a panel of 140
    // by 44; a picture gets 6 more than its shown size each way.
    const pf::Size size = pictureItem
                              ? pf::Size(pictureItem->getContentSize().width * pictureItem->getScaleX() + kPictureButtonPadding,
                                         pictureItem->getContentSize().height * pictureItem->getScaleY() + kPictureButtonPadding)
                              : pf::Size(caption->getContentSize().width * caption->getScaleX() + kTextButtonPadding,
                                         kPanelHeight);
    Window* panel = Window::create(kPanelColor, size.width, size.height, messageSet.frame);
    if (!panel) return nullptr;
    hudLayer->addChild(panel, 0, TAG_JUMP_BUTTONS);

    pf::MenuItem* item = pictureItem;
    const auto onTap = [this](pf::MenuItem* tapped) { onJumpButtonTapped(tapped); };
    if (pictureItem) {
        pictureItem->setCallback(onTap);
        pictureItem->setPosition(panel->getInnerRect().origin);
    } else {
        panel->contentLayer->addChild(caption);
        caption->setColor(messageSet.textColor);
        caption->setPosition(size.width / 2, size.height / 2);
        item = createPanelItem(*panel, onTap);
    }
    // The target travels on the item, the line as tag and the event number as name, and
    // onJumpButtonTapped reads both back.
    item->setTag(line);
    item->setName(std::to_string(eventNo));
    item->setUserObject(createRecordPanel(shown, messageSet.textColor, *panel));

    pf::Menu* menu = pf::Menu::create({item});
    menu->setPosition(0, 0);
    if (pictureItem) {
        // The menu goes into the content layer here, since hiding the background layer would hide
        // a menu inside it too.
        panel->backgroundLayer->setVisible(false);
        panel->contentLayer->addChild(menu);
    } else {
        panel->backgroundLayer->addChild(menu);
    }
    return panel;
}

void Dungeon::onJumpButtonTapped(pf::MenuItem* item) {
    const bool hasTarget = item->getTag() != 0 && CF::toInt(item->getName()) != -1;
    if (hasTarget) {
        // Has to come before cutScriptShort, which resets the messageSet whose font and scale the
        // entry uses and removes the button itself.
        addBacklogOfRecord(*item, STRUCT_BACKLOG::JUMP_BUTTON);
        CF::playSystemEffect(sysfile::kDecisionSound);
        currentEventNo = CF::toInt(item->getName());
        currentLine = item->getTag() - 1;
    }
    cutScriptShort();
    // A button without a target only goes on; every wait it cut stays cut.
    if (hasTarget) {
        runEvent();
    } else {
        feedBackEvent();
    }
}

// Clears both what the script shows and the flags and actions it waits on; a flag left set would
// keep the script waiting for something that is no longer there.
void Dungeon::cutScriptShort() {
    removeChildByTag(TAG_TAP_CATCHER);
    messageSet.reset();
    backLogSet.reset();
    telopSet.reset();
    isTouchLocked = false;
    popDownJumpButtonWindow();
    // The routes are emptied first, because this list is how the walkers are reached here.
    for (CEvent* walker : movingEvents) walker->moveData.route.clear();
    movingEvents.clear();
    isWaitingMove = isWaitingTap = false;
    // Also takes away a balloon that setBalloon put up to wait for a tap; one attached to an event
    // does not carry this tag and stays.
    if (tiledMap) tiledMap->removeChildByTag(TAG_TAP_MARK);
    stopAllActionsByTag(ACTION_TAG_SCRIPT_WAIT);
    cancelWaits();
    stopTalkWaiting();
}

// Takes down more than the button: choices, message window, telop and text input go too. The input
// window hangs on the dungeon itself, so it is removed even without a hudLayer.
void Dungeon::popDownJumpButtonWindow() {
    popDownChoiceWindow();
    removeTelopMessage();
    if (hudLayer) {
        hudLayer->removeChildByTag(TAG_TELOP_LAYER);
        hudLayer->removeChildByTag(TAG_JUMP_BUTTONS);
    }
    removeChildByTag(TAG_TEXT_INPUT_WINDOW);
}
