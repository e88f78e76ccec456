// The title's save-slot icons: a grid of two rows of four cells (the numbered saves in their
// slots' cells, "NEW DATA" in the first free one, the automatic save in the eighth), and the touch
// machine over it. A tap continues or starts a game; half a second's hold lifts the icon, which
// can then be dragged onto another cell to reorder the games or onto the delete bar.
#include <algorithm>

#include "field/CEvent.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Clipping.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Touch.h"
#include "text/ShownTexts.h"
#include "text/TagString.h"
#include "title/SaveSummaries.h"
#include "title/SmartTitle.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"

namespace {

using savesummary::kAutomaticSlot;

constexpr const char* kIconBack = "smart_title_icon_back.png";
constexpr const char* kIconFrame = "smart_title_icon_frame.png";
constexpr const char* kIconBadge = "smart_title_icon_badge.png";
constexpr const char* kEndingStar = "menu_rare_star2.png";
constexpr const char* kTrashPicture = "menu_trash.png";
constexpr const char* kBadgeName = "badge";

constexpr int kHighestSlot = 7;
constexpr int kCellsPerRow = 4;
constexpr float kCellExtraHeight = 32;
constexpr float kCellDrop = 10;  // the drop rectangle reaches below the cell to take the name

// Doubles as the mark by which iconsOf tells icons from the move area, which lies at order 0.
constexpr int kSlotIconOrder = 1;
constexpr int kMoveAreaOrder = 0;
constexpr int kDarkeningOrder = 105;
constexpr int kDarkeningTag = 10;
constexpr int kBadgeTag = 1;
constexpr int kHighlightTag = 1;

constexpr pf::Color3B kIconColor{235, 231, 215};
constexpr uint8_t kIconFaceOpacity = 220;
constexpr float kStencilAlphaThreshold = 0.01f;
constexpr float kCharacterScale = 3;
constexpr uint8_t kAutomaticCharacterOpacity = 64;
constexpr float kAutoLabelScale = 0.75f;
constexpr pf::Color4B kAutoLabelColor{166, 166, 166, 255};
constexpr int kAutoLabelOutline = 4;
constexpr float kAutoLabelRaise = 3;
constexpr float kBadgeInset = 4;
constexpr float kStarScale = 1.5f;
constexpr pf::Vec2 kStarPosition{-2, -1};
constexpr pf::Color3B kStarColor{255, 255, 0};
constexpr float kNameDrop = 6;
constexpr float kNameScale = 0.2f;
constexpr uint8_t kDarkOpacity = 128;
constexpr uint8_t kLiftedOpacity = 128;
constexpr uint8_t kMoveAreaOpacity = 64;

constexpr float kEntryScale = 3;
constexpr float kEntryFadeSeconds = 0.3f;
constexpr float kEntryScaleSeconds = 1.0f;
constexpr float kHoldSeconds = 0.5f;
constexpr float kIconMoveSeconds = 0.1f;

constexpr pf::Color4B kDeleteBarColor{246, 46, 0, 200};
constexpr float kDeleteBarHeight = 50;
constexpr float kDeleteBarSeconds = 0.3f;
constexpr pf::Color4B kDeleteHighlightColor{255, 255, 255, 96};
constexpr pf::Color3B kDeleteConfirmColor{197, 50, 16};
constexpr int kConfirmButtonTag = 0;

constexpr int kNoTouch = -1;

pf::Size iconBackSize() {
    pf::Sprite* back = CF::createSprite(kIconBack);
    return back ? back->getContentSize() : pf::Size{};
}

pf::Vec2 centreOf(const pf::Size& size) { return {size.width / 2, size.height / 2}; }

bool isEmpty(const pf::Rect& rect) { return rect.size.width <= 0 || rect.size.height <= 0; }

std::string deleteQuestion(const std::string& playerName) {
    std::string question = shownText::kDeleteQuestion;
    CF::replaceFirstStr(question, "%s", playerName);
    return question;
}

// The icons of the icon layer, the children at the icons' drawing order.
std::vector<pf::Node*> iconsOf(const pf::Node* layer) {
    std::vector<pf::Node*> icons;
    if (!layer) return icons;
    for (pf::Node* child : layer->getChildren()) {
        if (child->getLocalZOrder() == kSlotIconOrder) icons.push_back(child);
    }
    return icons;
}

}  // namespace

// ---- the grid ----

void SmartTitle::addIcons(bool animate) {
    // Existing icons are thrown away and built anew, so a node pointer kept from before must not
    // be used afterwards. The move area is a child of the same layer and goes with them, hence its
    // pointer is cleared.
    if (!iconLayer_) return;
    iconLayer_->removeAllChildren();
    moveArea_ = nullptr;
    touchable_ = !animate;

    const pf::Size back = iconBackSize();
    const float cellWidth = visibleSize_.width * 0.25f;
    const float cellHeight = back.height + kCellExtraHeight;
    const auto placeInCell = [&](STRUCT_SMART_DATA& record, int cell) {
        // Cells count from 1, row by row, with the upper row centred at half the screen's height.
        // Cell 6 gives 5 % 4 = 1 and 5 / 4 = 1: second column, centre at one and a half cell
        // widths, and one cell height below the upper row.
        record.position = {cellWidth / 2 + cellWidth * ((cell - 1) % kCellsPerRow),
                           visibleSize_.height / 2 - cellHeight * ((cell - 1) / kCellsPerRow)};
        // The rectangle keeps the cell's height but sits 10 lower. With a cell 132 high it runs
        // from 76 below the centre to 56 above it, and the row beneath ends just where it starts.
        record.rect = pf::Rect(record.position.x - cellWidth / 2, record.position.y - cellHeight / 2 - kCellDrop,
                               cellWidth, cellHeight);
        addIcon(record);
    };
    // "NEW DATA" follows the numbered saves while its number has a cell.
    slots_.push_back(newData_);
    for (STRUCT_SMART_DATA& record : slots_) {
        // Stops at the first number above 7, so the list has to be in ascending order: a record
        // behind that one would get no icon. With "NEW DATA" numbered 8 the loop ends there and
        // the eighth cell stays free.
        if (record.game_no > kHighestSlot) break;
        placeInCell(record, record.game_no);
    }
    // The loop wrote position and rectangle into the list's copy; taking it back gives newData_
    // the cell to which onTouchEnded returns a dragged "NEW DATA".
    newData_ = slots_.back();
    slots_.pop_back();
    if (autoData_.tmp_game_no > 0) placeInCell(autoData_, 2 * kCellsPerRow);

    if (!animate) return;
    // An opacity set on the layer reaches the icons only through cascading, so it is on during the
    // fade and off afterwards, when touches change single icons.
    setCascadeOpacityEnabled(iconLayer_, true);
    iconLayer_->setOpacity(0);
    iconLayer_->setScale(kEntryScale);
    pf::Node* layer = iconLayer_;
    iconLayer_->runAction(pf::act::sequence({
        pf::act::fadeTo(kEntryFadeSeconds, 255),
        pf::act::callback([layer] { setCascadeOpacityEnabled(layer, false); }),
    }));
    // Fade and scaling run side by side, but touches wait the full second for the scaling: getIcon
    // compares a touch with unscaled icon positions, which match the screen only at scale 1.
    iconLayer_->runAction(pf::act::sequence({
        pf::act::scaleTo(kEntryScaleSeconds, 1.0f),
        pf::act::callback([this] { touchable_ = true; }),
    }));
}

void SmartTitle::addIcon(const STRUCT_SMART_DATA& record) {
    const pf::Size back = iconBackSize();
    pf::Layer* icon = pf::Layer::create();
    icon->setContentSize(back);
    icon->setIgnoreAnchorPointForPosition(false);
    icon->setAnchorPoint({0.5f, 0.5f});
    icon->setPosition(record.position);
    icon->setColor(kIconColor);
    // The slot number as tag ties the node to its record: the touch code passes it to getSaveData,
    // loadGame and the delete window.
    iconLayer_->addChild(icon, kSlotIconOrder, record.game_no);

    pf::Sprite* stencil = CF::createSprite(kIconBack);
    if (stencil) stencil->setPosition(centreOf(back));
    // What hangs on the face is cut to the shape of the back picture. Badge, star and name are
    // added to the icon itself, so they can reach past its edge.
    pf::ClippingNode* clip = pf::ClippingNode::create(stencil);
    clip->setAlphaThreshold(kStencilAlphaThreshold);
    clip->setPosition(0, 0);
    icon->addChild(clip);
    pf::ColorLayer* face = pf::ColorLayer::create(pf::Color4B(kIconColor, 255), back.width, back.height);
    face->setOpacity(kIconFaceOpacity);
    clip->addChild(face);

    if (pf::Sprite* frame = CF::createSprite(kIconFrame)) {
        frame->setPosition(centreOf(back));
        frame->setColor(kIconColor);
        face->addChild(frame, 2);
    }
    const bool automatic = record.game_no == kAutomaticSlot;
    // "NEW DATA" has no character; a sprite that does not load leaves the icon without one.
    CEvent* character = record.player_path.empty() ? nullptr : CEvent::create(record.player_path, 0);
    if (character) {
        face->addChild(character, 1);
        character->setScale(kCharacterScale);
        const float shownHeight = character->getTextureRect().size.height * kCharacterScale;
        character->setPosition(back.width / 2, back.height / 2 - shownHeight / 2);
        if (pf::Sprite* shadow = character->createShadow()) face->addChild(shadow);
        if (automatic) character->setOpacity(kAutomaticCharacterOpacity);
    }
    if (automatic) {
        pf::Label* label = CF::createLabelBold(shownText::kAutoDataCaption, 64);
        label->setAnchorPoint({0.5f, 0});
        label->setScale(label->getScale() * kAutoLabelScale);
        label->setTextColor(kAutoLabelColor);
        label->enableOutline(pf::Color4B(kIconColor, 255), kAutoLabelOutline);
        label->setPosition(back.width / 2, kAutoLabelRaise);
        face->addChild(label, 2);
    }
    if (record.badge) {
        if (pf::Sprite* badge = CF::createSprite(kIconBadge)) {
            badge->setName(kBadgeName);
            badge->setPosition(back.width - kBadgeInset, back.height - kBadgeInset);
            icon->addChild(badge, 1, kBadgeTag);
        }
    }
    if (record.ending_count > 0) {
        if (pf::Sprite* star = CF::createSprite(kEndingStar)) {
            star->setScale(kStarScale);
            star->setPosition(kStarPosition);
            star->setColor(kStarColor);
            icon->addChild(star);
        }
    }
    pf::Label* name = CF::createLabel(record.date.empty() ? shownText::kNewDataName : record.player_name, 64);
    name->setAnchorPoint({0.5f, 1});
    name->setPosition(back.width / 2, -kNameDrop);
    name->setScale(kNameScale);
    icon->addChild(name);
}

void SmartTitle::setCascadeOpacityEnabled(pf::Node* node, bool on) {
    if (!node) return;
    node->setCascadeOpacityEnabled(on);
    for (pf::Node* child : node->getChildren()) setCascadeOpacityEnabled(child, on);
}

pf::Node* SmartTitle::getIcon(const pf::Vec2& point) const {
    // Positions are icon centres, and the point is compared with them unconverted; that holds
    // while the icon layer lies at 0, 0 without scaling. Overlapping icons give the first in child
    // order.
    for (pf::Node* icon : iconsOf(iconLayer_)) {
        const pf::Size& size = icon->getContentSize();
        const pf::Vec2& at = icon->getPosition();
        if (pf::Rect(at.x - size.width / 2, at.y - size.height / 2, size.width, size.height).contains(point)) return icon;
    }
    return nullptr;
}

pf::Rect SmartTitle::getIconRect(const pf::Vec2& point) const {
    // The list holds neither "NEW DATA" nor the automatic save, so their cells are no targets for
    // a reorder.
    const auto found = std::find_if(slots_.begin(), slots_.end(),
                                    [&point](const STRUCT_SMART_DATA& record) { return record.rect.contains(point); });
    return found != slots_.end() ? found->rect : pf::Rect{};
}

// ---- the touch machine ----

bool SmartTitle::onTouchBegan(const pf::Touch& touch) {
    // One finger at a time: a second one would take over the first one's icon half-way.
    if (!touchable_ || touchId_ != kNoTouch) return false;
    holdTime_ = 0;
    moveArea_ = nullptr;
    holding_ = moveMode_ = heldIsNewData_ = heldIsAuto_ = false;
    heldIcon_ = getIcon(touch.getLocation());
    holding_ = heldIcon_ != nullptr;
    if (!heldIcon_) return false;
    touchId_ = touch.getId();
    heldIsNewData_ = newData_.game_no == heldIcon_->getTag();
    heldIsAuto_ = autoData_.game_no == heldIcon_->getTag();
    touchBeginIcon(heldIcon_);
    return true;
}

void SmartTitle::tick(float dt) {
    if (!holding_) return;
    // holding_ stays set during a drag, so setIconMove(true) is called again with each frame past
    // the half second; its wasOn check makes the later calls do nothing more.
    holdTime_ += dt;
    if (holdTime_ >= kHoldSeconds) setIconMove(true);
}

void SmartTitle::setIconMove(bool on) {
    const bool wasOn = moveMode_;
    moveMode_ = on;
    if (wasOn || !on) return;
    CF::playSystemEffect(sysfile::kIconMoveSound);
    if (!heldIcon_) return;
    touchMoveIcon(heldIcon_);
    // "NEW DATA" can be dragged but never reorders or deletes; the automatic save cannot reorder.
    if (moveArea_ || heldIsNewData_) return;
    // The three kinds part here: a numbered save gets both move area and delete bar, the automatic
    // save just the bar, "NEW DATA" neither.
    if (!heldIsAuto_) createMoveArea(getSaveData(heldIcon_->getTag()).rect);
    viewDeleteArea();
}

void SmartTitle::onTouchMoved(const pf::Touch& touch) {
    const pf::Vec2& point = touch.getLocation();
    if (moveMode_) {
        if (heldIcon_) heldIcon_->setPosition(point);
        if (moveArea_) followWithMoveArea(point);
        setDeleteAreaHighlight(isDeleteArea(point));
        return;
    }
    // Before the lift, leaving the icon ends the hold, so the touch neither starts a game nor
    // lifts anything. touchId_ is kept until the finger goes, which holds off other fingers
    // meanwhile.
    if (holding_ && getIcon(point) != heldIcon_) {
        touchEndIcon(heldIcon_);
        holding_ = false;
        heldIcon_ = nullptr;
    }
}

// The move area shows the cell under the finger; entering another record's cell moves the held
// record there in the list.
void SmartTitle::followWithMoveArea(const pf::Vec2& point) {
    // Between cells the target is empty and the area shrinks to size zero at 0, 0. That position
    // then means "no cell": on the way back in, the held record's present cell is looked up as the
    // source. Dragging from cell 2 over a gap into cell 3 thus still calls swapData with cells 2
    // and 3.
    const pf::Rect target = getIconRect(point);
    if (!isEmpty(target) && target.origin != moveArea_->getPosition()) {
        const pf::Rect from = moveArea_->getPosition() == pf::Vec2{0, 0}
                                  ? getSaveData(heldIcon_->getTag()).rect
                                  : pf::Rect(moveArea_->getPosition(), moveArea_->getContentSize());
        swapData(from, target);
        CF::playSystemEffect(sysfile::kIconMoveSound);
        runMoveIcons();
    }
    moveArea_->setPosition(target.origin);
    moveArea_->setContentSize(target.size);
}

void SmartTitle::onTouchEnded(const pf::Touch& touch) {
    if (touch.getId() != touchId_) return;
    if (pf::Node* icon = heldIcon_) {
        touchEndIcon(icon);
        removeMoveArea();
        // Read before addIcons runs below, which removes this node.
        const int n = icon->getTag();
        if (moveMode_) {
            if (isDeleteArea(touch.getLocation()) && !heldIsNewData_) {
                removeChildByTag(kDeleteBarTag);
                CF::playSystemEffect(sysfile::kDecisionSound);
                // The list is read again, so that a cancelled delete leaves list and slots in step.
                setData();
                addIcons(false);
                popUpConfirmDeleteWindow(n);
            } else {
                hiddenDeleteArea(false);
                // runMoveIcons left the held icon out, so it is put into its record's cell here. n
                // is the number from before the drag, so the look-up comes before updateData
                // renumbers the slots.
                icon->setPosition(getSaveData(n).position);
                updateData();
            }
        } else {
            loadGame(n);
        }
        const std::vector<pf::Node*> shown = iconsOf(iconLayer_);
        // The list does not hold newData_, so the look-up by number above does not find the cell
        // of "NEW DATA"; it is set here. The node is first looked for among the shown icons, as it
        // may have been removed by then.
        if (heldIsNewData_ && std::find(shown.begin(), shown.end(), icon) != shown.end()) {
            icon->setPosition(newData_.position);
        }
    }
    resetTouch();
}

// A touch the system takes away ends as a drop that changes nothing: the icons are read again and
// stand in their cells.
void SmartTitle::onTouchCancelled(const pf::Touch& touch) {
    if (touch.getId() != touchId_) return;
    if (heldIcon_) touchEndIcon(heldIcon_);
    // Without a lift the order was not touched and nothing needs reading again. After addIcons
    // heldIcon_ points to a removed node, so it is not used again before resetTouch clears it.
    if (moveMode_) {
        hiddenDeleteArea(true);
        setData();
        addIcons(false);
    }
    removeMoveArea();
    resetTouch();
}

void SmartTitle::resetTouch() {
    // Clears the pointers without removing nodes, so the move area has to be taken off first.
    // Freeing touchId_ lets the next touch begin.
    holding_ = moveMode_ = heldIsNewData_ = heldIsAuto_ = false;
    holdTime_ = 0;
    heldIcon_ = nullptr;
    moveArea_ = nullptr;
    touchId_ = kNoTouch;
}

void SmartTitle::removeMoveArea() {
    if (moveArea_) moveArea_->removeFromParent();
    moveArea_ = nullptr;
}

// ---- the held icon's looks ----

void SmartTitle::touchBeginIcon(pf::Node* icon) {
    // Lays a half-black sheet over the icon, cut by a stencil made of the back picture and, where
    // there is one, the badge. The name under the icon stays bright.
    icon->removeChildByTag(kDarkeningTag);
    const pf::Size& size = icon->getContentSize();
    pf::Node* stencil = pf::Node::create();
    if (pf::Sprite* back = CF::createSprite(kIconBack)) {
        back->setPosition(centreOf(size));
        stencil->addChild(back);
    }
    if (pf::Node* badge = icon->getChildByName(kBadgeName)) {
        if (pf::Sprite* shape = CF::createSprite(kIconBadge)) {
            shape->setPosition(badge->getPosition());
            shape->setColor(pf::Color3B::black());
            shape->setOpacity(kDarkOpacity);
            stencil->addChild(shape, kDarkeningOrder, kDarkeningTag);
        }
    }
    pf::ClippingNode* darkening = pf::ClippingNode::create(stencil);
    darkening->setAlphaThreshold(kStencilAlphaThreshold);
    darkening->setPosition(0, 0);
    // Twice the icon's size, because the badge is centred 4 inside the upper right corner and may
    // reach past it.
    pf::ColorLayer* dark = pf::ColorLayer::create({0, 0, 0, 255}, size.width * 2, size.height * 2);
    dark->setOpacity(kDarkOpacity);
    darkening->addChild(dark);
    icon->addChild(darkening, kDarkeningOrder, kDarkeningTag);
}

void SmartTitle::touchEndIcon(pf::Node* icon) {
    if (!icon) return;
    icon->removeChildByTag(kDarkeningTag);
    icon->setOpacity(255);
    setCascadeOpacityEnabled(icon, false);
}

void SmartTitle::touchMoveIcon(pf::Node* icon) {
    icon->removeChildByTag(kDarkeningTag);
    setCascadeOpacityEnabled(icon, true);
    icon->setOpacity(kLiftedOpacity);
}

void SmartTitle::createMoveArea(const pf::Rect& rect) {
    // Its position is the cell's lower left corner and its size the cell's, so followWithMoveArea
    // can read the present cell back from the node.
    moveArea_ = pf::ColorLayer::create(pf::Color4B(kIconColor, 255), rect.size.width, rect.size.height);
    moveArea_->setPosition(rect.origin);
    moveArea_->setOpacity(kMoveAreaOpacity);
    iconLayer_->addChild(moveArea_, kMoveAreaOrder);
}

// ---- reordering ----

void SmartTitle::swapData(const pf::Rect& from, const pf::Rect& to) {
    // Takes the record out and inserts it at the target, rather than exchanging two. A, B, C with
    // A dragged to the third cell: the target index is 2, erasing leaves B, C, and inserting at 2
    // gives B, C, A. C dragged to the first cell gives C, A, B.
    std::vector<std::pair<pf::Vec2, pf::Rect>> cells;
    for (const STRUCT_SMART_DATA& record : slots_) cells.emplace_back(record.position, record.rect);
    const auto target = std::find_if(slots_.begin(), slots_.end(), [&to](const STRUCT_SMART_DATA& r) { return r.rect == to; });
    // Kept as an index, since the erase below makes iterators into the vector invalid. An unknown
    // target counts as the first place.
    const size_t targetIndex = target != slots_.end() ? size_t(target - slots_.begin()) : 0;
    STRUCT_SMART_DATA moved;
    const auto source = std::find_if(slots_.begin(), slots_.end(), [&from](const STRUCT_SMART_DATA& r) { return r.rect == from; });
    if (source != slots_.end()) {
        moved = *source;
        slots_.erase(source);
    }
    // moved keeps its default number of -10 when no record has the source cell; then nothing was
    // erased and nothing is inserted.
    if (moved.game_no > 0) slots_.insert(slots_.begin() + std::min(targetIndex, slots_.size()), moved);
    if (slots_.size() != cells.size()) return;
    // The saved cells are dealt out by index, so the cells stay and the records change places. The
    // numbers are left alone, which keeps the icons' tags valid until updateData renumbers.
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].position = cells[i].first;
        slots_[i].rect = cells[i].second;
    }
}

void SmartTitle::runMoveIcons() {
    for (pf::Node* icon : iconsOf(iconLayer_)) {
        if (icon == heldIcon_) continue;
        const auto record = std::find_if(slots_.begin(), slots_.end(),
                                         [icon](const STRUCT_SMART_DATA& r) { return r.game_no == icon->getTag(); });
        // The automatic save and "NEW DATA" are not in the list and keep their places.
        if (record == slots_.end()) continue;
        // A move still running from an earlier swap would pull the icon towards its old cell.
        icon->stopAllActions();
        icon->runAction(pf::act::moveTo(kIconMoveSeconds, record->position));
    }
}

// ---- the delete bar ----

void SmartTitle::viewDeleteArea() {
    // An old bar may still be on its way out for 0.3 s; removing it keeps a single node under this
    // tag.
    removeChildByTag(kDeleteBarTag);
    pf::ColorLayer* bar = pf::ColorLayer::create(kDeleteBarColor, visibleSize_.width, kDeleteBarHeight);
    bar->setPosition(0, visibleSize_.height);
    addChild(bar, kDeleteBarOrder, kDeleteBarTag);
    pf::Label* caption = CF::createLabel(shownText::kDeleteBarCaption, 64);
    caption->setPosition(visibleSize_.width / 2, kDeleteBarHeight / 2 - 1);
    bar->addChild(caption);
    if (pf::Sprite* trash = CF::createSprite(kTrashPicture)) {
        trash->setColor(kIconColor);
        trash->setPosition(trash->getContentSize().width / 2, kDeleteBarHeight / 2 + 2);
        bar->addChild(trash);
    }
    bar->runAction(pf::act::moveTo(kDeleteBarSeconds, {0, visibleSize_.height - kDeleteBarHeight}));
}

void SmartTitle::hiddenDeleteArea(bool now) {
    pf::Node* bar = getChildByTag(kDeleteBarTag);
    if (!bar) return;
    if (now) {
        removeChild(bar);
        return;
    }
    bar->runAction(pf::act::sequence({pf::act::moveTo(kDeleteBarSeconds, {0, visibleSize_.height}), pf::act::removeSelf()}));
}

void SmartTitle::setDeleteAreaHighlight(bool on) {
    pf::Node* bar = getChildByTag(kDeleteBarTag);
    if (!bar) return;
    if (!on) {
        bar->removeChildByTag(kHighlightTag);
    } else if (!bar->getChildByTag(kHighlightTag)) {
        const pf::Size& size = bar->getContentSize();
        pf::ColorLayer* highlight = pf::ColorLayer::create(kDeleteHighlightColor, size.width, size.height);
        highlight->setPosition(0, 0);
        bar->addChild(highlight, 2, kHighlightTag);
    }
}

bool SmartTitle::isDeleteArea(const pf::Vec2& point) const {
    const pf::Node* bar = getChildByTag(kDeleteBarTag);
    // The bar's present lower edge counts, at any x: on a screen 640 high the area begins at 640
    // as the slide starts and at 590 once the bar is in. Without a bar, as with "NEW DATA", there
    // is no delete area.
    return bar && point.y >= bar->getPositionY();
}

void SmartTitle::popUpConfirmDeleteWindow(int n) {
    // n is captured by value because the held icon is already reset when a button is tapped.
    // onTouchEnded has read the list again beforehand, so cancelling just closes the window.
    pf::Layer* confirm = CF::createConfirmWindow(
        kDeleteConfirmColor, deleteQuestion(getSaveData(n).player_name), [](pf::MenuItem*) {},
        [this, n](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kDataDeleteSound);
            removeChildByTag(kDeleteConfirmTag);
            deleteData(n);
        },
        [this](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kCancelSound);
            removeChildByTag(kDeleteConfirmTag);
        },
        kConfirmButtonTag);
    confirm->setPosition(0, 0);
    // The icon layer has order 100 as well; the window is added later and is thus drawn over it.
    addChild(confirm, kBandOrder, kDeleteConfirmTag);
}
