/*
 * Builds the talk window from plain layers and keeps its list, title bar, end button and touches
 * working together. Opening sets up the band, the talk area and the list, then scales the window
 * up; openTime stays above zero meanwhile, and popIn and the typing indicator take their delay
 * from it. A cell is made, laid out and animated here, but the caller pushes it into the list,
 * after calling removePadding so that spacers stay last. Taps go to onTap until onEnd is set,
 * after which the end button alone leads on. Both call-backs may remove the window, so they run
 * from copies while a reference keeps it alive.
 */
#include "present/TalkWindow.h"

#include <algorithm>
#include <new>
#include <utility>

#include "data/GC.h"
#include "data/RunningGame.h"
#include "platform/actions/Actions.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "platform/input/Touch.h"
#include "platform/widgets/ListView.h"
#include "present/WindowList.h"
#include "text/ShownTexts.h"
#include "toolkit/BackGround.h"
#include "toolkit/Labels.h"
#include "toolkit/SheetAnimation.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"
#include "windows/IconButton.h"
#include "windows/WindowFrame.h"

namespace {

constexpr int kBandOrder = 100;
constexpr float kBandLineHeight = 2;
constexpr float kBandLineY = 96;
constexpr float kEndButtonY = 75;
constexpr pf::Color3B kDisabledTint{128, 128, 128};
constexpr float kEndPopScale = 1.5f;
constexpr float kEndPopSeconds = 0.5f;

constexpr pf::Color3B kTalkAreaColor{199, 194, 171};
constexpr const char* kNetTile = "background/net_32x32.png";
constexpr pf::Color4B kNetColor{0, 0, 0, 16};
constexpr float kTitleLineHeight = 4;
constexpr pf::Color3B kTitleLineColor{71, 66, 39};
constexpr int kTitleOutline = 6;

const pf::Vec2 kScrollBarCorner{3, 0};

constexpr float kCellMargin = 10;   // above and below a cell's content
constexpr float kContentInset = 37;  // from the cell's side to its balloon or picture
constexpr float kReadMarkGap = 4;
constexpr float kReadMarkScale = 0.1875f;
const pf::Size kBalloonPadding{26, 12};
constexpr float kPointerInset = 6;
constexpr float kPointerDrop = 4;
constexpr float kPopDelayFactor = 1.5f;  // of the opening time
constexpr float kIconSlideFraction = 0.25f;

struct SideLook {
    pf::Color3B balloon;
    pf::Color3B text;
};
constexpr SideLook kLeftLook{{235, 231, 215}, CF::kDarkColor};
constexpr SideLook kRightLook{{72, 70, 58}, CF::kTextColor};

constexpr float kIndicatorGap = 20;  // under the typing indicator
constexpr pf::Color3B kIndicatorTint{0, 0, 0};
constexpr uint8_t kIndicatorOpacity = 180;
constexpr float kIndicatorStepSeconds = 0.1f;  // two pauses before it grows

// The content size alone ignores the node's scale, so layout goes through this. It gives zero for
// a node scaled to nothing, which is why popIn has to come after measuring.
pf::Size shownSize(const pf::Node& node) {
    const pf::Size& size = node.getContentSize();
    return {size.width * node.getScaleX(), size.height * node.getScaleY()};
}

pf::ColorLayer* solidLayer(const pf::Color3B& color, float width, float height, uint8_t opacity = 255) {
    return pf::ColorLayer::create(pf::Color4B(color, opacity), width, height);
}

// A sheet animation of the file, playing when its name says how; null when it cannot be loaded.
SheetAnimation* playingSheet(const std::string& file) {
    // A sheet that loads but is not ready is still returned; it just does not run.
    SheetAnimation* sheet = SheetAnimation::create(file);
    if (sheet && sheet->isReady) sheet->runAnimation();
    return sheet;
}

pf::FiniteAction* delayed(float seconds, pf::FiniteAction* action) {
    return pf::act::sequence({pf::act::delay(seconds), action});
}

}  // namespace

// The window comes back autoreleased, so the caller has to add it to a parent to keep it. The
// call-back is stored after init has succeeded.
TalkWindow* TalkWindow::create(std::function<void()> onTap) {
    TalkWindow* window =
        pf::autoreleasedIfInitialised(new (std::nothrow) TalkWindow(), [](TalkWindow& w) { return w.init(); });
    if (window) window->onTap = std::move(onTap);
    return window;
}

bool TalkWindow::init() {
    size = pf::Director::instance().getVisibleSize();
    if (!windowframe::coverScreenFor(*this, {0, 0, 0, 255})) return false;

    onEnd = nullptr;
    isBacklogAppend = true;
    addBottomBand();
    addTalkArea();
    addListView();

    // While this is above zero, new cells wait 1.5 × 0.1 = 0.15 s before they pop in, a little
    // longer than the window takes to grow. The call-back at the end of the action sets it to 0,
    // and later cells start without delay.
    openTime = kOpenSeconds;
    setScale(0);
    runAction(pf::act::sequence({pf::act::scaleTo(kOpenSeconds, 1), pf::act::callback([this] { openTime = 0; })}));
    return true;
}

void TalkWindow::addBottomBand() {
    const STRUCT_CURRENT_GAME_SET& game = runningGameOrNewGame();
    pf::ColorLayer* band = solidLayer(game.map_menu_color, size.width, kBandHeight);
    band->setPosition(0, 0);
    addChild(band, kBandOrder);
    pf::ColorLayer* line = solidLayer(game.map_frame_color, size.width, kBandLineHeight);
    line->setPosition(0, kBandLineY);
    band->addChild(line);

    endIcon = CF::createMenuIcon(GC::MENU_EXIT_PATH, GC::MENU_EXIT_NAME);
    // Without the icon there is no button: endLabel and endItem stay null too, and
    // setEnabledEndButton and runActionEndButton return early.
    if (!endIcon) return;
    endIcon->setPosition(CF::getMenuPositionX(1), kEndButtonY);
    band->addChild(endIcon, 1);
    // The caption is kept apart from the icon because setEnabledEndButton tints both.
    for (pf::Node* child : endIcon->getChildren()) {
        if (auto* caption = dynamic_cast<pf::Label*>(child)) endLabel = caption;
    }
    // The handler goes through runEndCallback, which looks up onEnd at the moment of the press, so
    // the call-back can be set or cleared long after the button was made.
    endItem = windowbar::createIconButton(*endIcon, [this](pf::MenuItem*) { runEndCallback(); });
    pf::Menu* menu = pf::Menu::create({endItem});
    menu->setPosition(0, 0);
    band->addChild(menu, 1);
    setEnabledEndButton(false);
}

void TalkWindow::runEndCallback() {
    if (!onEnd) return;
    // The call-back closes the window: both live until it has returned.
    pf::RefPtr<TalkWindow> keep(this);
    // The copy matters because the field's call-back reaches stopTalkWaiting, which sets onEnd to
    // null; run directly, the function would be destroyed while still executing.
    const std::function<void()> end = onEnd;
    end();
}

void TalkWindow::addTalkArea() {
    const float height = size.height - kBandHeight;
    pf::ColorLayer* area = solidLayer(kTalkAreaColor, size.width, height);
    area->setPosition(0, kBandHeight);
    addChild(area);
    BackGround* net = BackGround::createAtlas(pf::Rect(0, 0, size.width, height));
    area->addChild(net);
    net->drawTiles(kNetTile, 1, kNetColor);
    addTitleBar(*area);
}

// Makes the bar wider than the screen so that its side frames fall outside. If border and margin
// came to 8 on a screen 480 wide, the bar would be 496 wide and run from -8 to 488. If it cannot
// be made, titleBar stays null and setTitle does nothing.
void TalkWindow::addTitleBar(pf::Node& talkArea) {
    Window::PARAM frame;
    frame.setFrame(Window::FRAME_THIN, {});
    const float hidden = float(frame.border + frame.margin);  // each side frame lies off screen
    titleBar = Window::create(pf::Color4B(kTalkAreaColor, 255), size.width + 2 * hidden, kTitleBarHeight,
                              Window::FRAME_THIN);
    if (!titleBar) return;
    titleBar->setPosition(-hidden, talkArea.getContentSize().height - kTitleBarHeight);
    talkArea.addChild(titleBar, 1);

    pf::ColorLayer* background = titleBar->backgroundLayer;
    // Clears what the frame may already hold under this tag, so that the net added below is the
    // one child carrying it.
    background->removeChildByTag(Window::Tags::CUSTOM);
    const pf::Size inside = background->getContentSize();
    BackGround* net = BackGround::createAtlas(pf::Rect({0, 0}, inside));
    background->addChild(net, 0, Window::Tags::CUSTOM);
    net->drawTiles(kNetTile, 1, kNetColor);

    const float width = titleBar->getContentSize().width;
    pf::ColorLayer* line = solidLayer(kTitleLineColor, width, kTitleLineHeight);
    titleBar->contentLayer->addChild(line);
    line->addChild(solidLayer(pf::Color3B::black(), width, kTitleLineHeight, kNetColor.a));
}

void TalkWindow::addListView() {
    // The window claims every touch itself; the list only scrolls under it.
    listView = windowList::create({size.width, size.height - kBandHeight - kTitleBarHeight}, kScrollBarCorner);
    listView->setPosition(0, kBandHeight);
    addChild(listView);
}

// ---- cells ----

pf::Node* TalkWindow::createBalloon(const std::string& text, bool right) const {
    const SideLook& look = right ? kRightLook : kLeftLook;
    pf::Label* label = CF::createLabel(text, 64);
    label->setTextColor(pf::Color4B(look.text, 255));
    // Measured with the label's scale applied, because the balloon is sized around what is seen. A
    // text shown at 200 × 40 gets a balloon of 226 × 52, and the cross layer of 230 × 48 then
    // sticks out by 2 at either side.
    const pf::Size textSize = shownSize(*label);
    const pf::Size balloonSize(textSize.width + kBalloonPadding.width, textSize.height + kBalloonPadding.height);

    pf::ColorLayer* balloon = solidLayer(look.balloon, balloonSize.width, balloonSize.height);
    // Makes the anchor count when the balloon is placed; layOutCell positions it by a top corner.
    balloon->setIgnoreAnchorPointForPosition(false);
    // A second, wider and lower layer cuts the corners.
    pf::ColorLayer* cross = solidLayer(look.balloon, balloonSize.width + 4, balloonSize.height - 4);
    cross->setPosition(-2, 2);
    balloon->addChild(cross);
    // The pointer sticks out 6 points beyond the balloon's side. Like the cross layer it is a
    // child, so it does not change the content size used for layout. If the picture is missing,
    // the balloon goes without it.
    if (pf::Sprite* pointer = CF::createSprite(kBalloonPointer)) {
        pointer->setColor(look.balloon);
        const float y = balloonSize.height - kPointerDrop;
        if (right) {
            pointer->setFlippedX(true);
            pointer->setAnchorPoint({1, 1});
            pointer->setPosition(balloonSize.width + kPointerInset, y);
        } else {
            pointer->setAnchorPoint({0, 1});
            pointer->setPosition(-kPointerInset, y);
        }
        balloon->addChild(pointer);
    }
    label->setPosition(balloonSize.width / 2, balloonSize.height / 2 - 1);
    balloon->addChild(label);
    return balloon;
}

// The order of steps matters: sizes are read first, layOutCell places the parts, addReadMark
// relies on the content's final place, and popIn comes last because it scales the content to
// nothing.
pf::Node* TalkWindow::createCell(const CellContent& shown, Side side, bool asynchronous) {
    if (shown.text.empty() && shown.image.empty()) return nullptr;
    const bool right = side == Side::Right;
    SheetAnimation* icon = playingSheet(shown.icon);
    if (!icon) return nullptr;
    // Text wins over a picture: when both are given, the picture is not loaded.
    pf::Node* content = shown.text.empty() ? playingSheet(shown.image) : createBalloon(shown.text, right);
    if (!content) return nullptr;

    pf::Node* cell = pf::Node::create();
    cell->addChild(icon, 1);
    pf::Label* name = CF::createLabel(shown.name, 64);
    cell->addChild(name, 1);
    cell->addChild(content, 1);
    // The name stands on top of the content, with the icon beside them, so the taller of the two
    // stacks decides. Content 52 and name 14 against an icon of 64 give 66, and the cell becomes
    // 86 high with its margins.
    const float height = std::max(shownSize(*content).height + shownSize(*name).height, shownSize(*icon).height);
    layOutCell(*icon, *name, *content, right, height);
    if (right) addReadMark(*cell, *content);
    if (!asynchronous) popIn(*content, *icon, right);

    cell->setContentSize({listView->getViewSize().width, height + 2 * kCellMargin});
    // The tag becomes the node's name, which setRead compares with its own tag.
    cell->setName(shown.tag);
    return cell;
}

void TalkWindow::layOutCell(pf::Node& icon, pf::Node& name, pf::Node& content, bool right, float height) const {
    const float top = height + kCellMargin;
    // The right edge keeps clear of the scroll bar by its width and 2 points more.
    const float edge = right ? listView->getViewSize().width - (listView->getScrollBarWidth() + 2) : 0;
    const float inwards = right ? -1 : 1;
    // Each part is anchored at its top corner on the speaker's side, so one set of formulas serves
    // both sides, with only the sign of the inward offset changing.
    const pf::Vec2 anchor(right ? 1 : 0, 1);
    for (pf::Node* part : {&icon, &name, &content}) part->setAnchorPoint(anchor);
    icon.setPosition(edge, top);
    name.setPosition(edge + inwards * shownSize(icon).width, top);
    // The content is measured up from the bottom margin, not down from the name. Beside an icon
    // taller than name and content together, the spare height therefore opens between those two.
    content.setPosition(edge + inwards * kContentInset, shownSize(content).height + kCellMargin);
}

// Expects a right-hand cell that has been laid out: the content's x is then its right edge, and
// subtracting its width gives the left one. With the edge at 595 and a width of 226, the mark ends
// at 595 - 226 - 4 = 365. The label starts blank and setRead fills it in.
void TalkWindow::addReadMark(pf::Node& cell, const pf::Node& content) const {
    pf::Label* readMark = CF::createLabel(shownText::kFullWidthBlank, 64);
    readMark->setScale(kReadMarkScale);
    readMark->setAnchorPoint({1, 0});
    readMark->setPosition(content.getPositionX() - shownSize(content).width - kReadMarkGap, kCellMargin);
    cell.addChild(readMark, 0, TAG_READ_MARK);
}

void TalkWindow::popIn(pf::Node& content, pf::Node& icon, bool right) const {
    const float delay = kPopDelayFactor * openTime;
    content.setScale(0);
    content.runAction(delayed(delay, pf::act::scaleTo(kPopSeconds, 1)));
    // The place given by layOutCell is kept as the goal of the slide. A left-hand icon belongs at
    // 0, so it starts at -slide; an icon 64 wide travels 16 points.
    const pf::Vec2 place = icon.getPosition();
    const float slide = shownSize(icon).width * kIconSlideFraction;
    icon.setPosition(right ? place.x + slide : -slide, place.y);
    icon.runAction(delayed(delay, pf::act::moveTo(kPopSeconds, place)));
}

// ---- title and read marks ----

void TalkWindow::setTitle(const std::string& icon, const std::string& title) {
    if (!titleBar) return;
    pf::Layer* bar = titleBar->contentLayer;
    const pf::Size barSize = titleBar->getContentSize();
    // The title is handled before the icon, because the icon's place depends on the width of the
    // label now in the bar.
    if (!title.empty()) {
        bar->removeChildByTag(TAG_TITLE_LABEL);
        pf::Label* label = CF::createLabel(title, 64);
        label->setTextColor(pf::Color4B(CF::kDarkColor, 255));
        label->enableOutline(pf::Color4B(CF::kTextColor, 255), kTitleOutline);
        label->setPosition(barSize.width / 2, barSize.height / 2);
        bar->addChild(label, 0, TAG_TITLE_LABEL);
    }
    if (!icon.empty()) {
        // The old icon goes before the new one is loaded, so a picture that fails to load leaves
        // the bar without an icon.
        bar->removeChildByTag(TAG_TITLE_ICON);
        pf::Sprite* sprite = pf::Sprite::create(icon);
        if (!sprite) return;
        sprite->setNearestNeighbour(true);
        const pf::Node* label = bar->getChildByTag(TAG_TITLE_LABEL);
        const float labelWidth = label ? shownSize(*label).width : 0;
        sprite->setAnchorPoint({0, 0.5f});
        // Puts the icon directly left of the centred title. In a bar 496 wide with a title of 200
        // and an icon of 32, x is 248 - 100 - 32 = 116. Without a title the icon ends at the
        // middle.
        sprite->setPosition(barSize.width / 2 - labelWidth / 2 - sprite->getContentSize().width, barSize.height / 2);
        bar->addChild(sprite, 0, TAG_TITLE_ICON);
    }
}

void TalkWindow::setRead(const std::string& tag, const std::string& read) {
    // Cells made without a tag have an empty name, so an empty tag would otherwise match all of
    // them.
    if (tag.empty()) return;
    for (pf::Node* item : listView->getItems()) {
        if (item->getName() != tag) continue;
        // Left-hand cells have no such label and are passed over.
        if (auto* mark = dynamic_cast<pf::Label*>(item->getChildByTag(TAG_READ_MARK))) mark->setString(read);
    }
}

// ---- the end button ----

void TalkWindow::setEnabledEndButton(bool enabled) {
    if (!endIcon || !endLabel || !endItem) return;
    const pf::Color3B tint = enabled ? CF::kTextColor : kDisabledTint;
    endIcon->setColor(tint);
    endLabel->setColor(tint);
    endItem->setEnabled(enabled);
}

void TalkWindow::runActionEndButton() {
    if (!endIcon) return;
    endIcon->runAction(
        pf::act::sequence({pf::act::scaleTo(0, kEndPopScale), pf::act::scaleTo(kEndPopSeconds, 1)}));
}

// ---- spacers ----

void TalkWindow::pushSpacer(pf::Node* spacer) {
    spacer->setTag(TAG_SPACER);
    if (listView->pushBackItem(spacer)) ++spacerCount;
    listView->jumpToEnd();
}

void TalkWindow::setPaddingHeight(float height) {
    pf::Node* spacer = pf::Node::create();
    spacer->setContentSize({size.width, height});
    pushSpacer(spacer);
}

void TalkWindow::setPaddingWaiting() {
    pf::Node* spacer = pf::Node::create();
    pf::Size indicatorSize;
    // If the sheet does not load, a spacer is still pushed, so the end of the list stays padded.
    if (SheetAnimation* indicator = playingSheet(sysfile::kTalkWaitingSheet)) {
        indicator->setColor(kIndicatorTint);
        indicator->setOpacity(kIndicatorOpacity);
        indicatorSize = indicator->getContentSize();
        indicator->setAnchorPoint({0.5f, 0.5f});
        // Centred so that it grows from its middle, with its left side in line with the left-hand
        // balloons and its bottom on the gap.
        indicator->setPosition(indicatorSize.width / 2 + kContentInset, kIndicatorGap + indicatorSize.height / 2);
        indicator->setScale(0);
        // The pauses let the newest cell appear first. The indicator starts to grow after 0.2 s,
        // or after 0.15 + 0.2 = 0.35 s while the window is opening.
        indicator->runAction(pf::act::sequence({pf::act::delay(kPopDelayFactor * openTime),
                                                pf::act::delay(kIndicatorStepSeconds),
                                                pf::act::delay(kIndicatorStepSeconds),
                                                pf::act::scaleTo(kPopSeconds, 1)}));
        spacer->addChild(indicator);
    }
    spacer->setContentSize({size.width, indicatorSize.height + kIndicatorGap});
    pushSpacer(spacer);
}

// Builds the ordinary indicator spacer and hides its children, so the spacer has the same height
// whether or not the indicator shows.
void TalkWindow::setPaddingNoneImage() {
    setPaddingWaiting();
    const size_t count = listView->itemCount();
    // Guards the subtraction below, which would wrap round for an empty list.
    if (count == 0) return;
    for (pf::Node* child : listView->getItem(count - 1)->getChildren()) child->setVisible(false);
}

void TalkWindow::removePadding() {
    // Spacers are only ever pushed after the newest cell, so the walk ends where they do.
    for (size_t index = listView->itemCount(); index > 0 && spacerCount > 0; --index) {
        if (listView->getItem(index - 1)->getTag() != TAG_SPACER) continue;
        listView->removeItem(index - 1);
        --spacerCount;
    }
}

// ---- touch ----

bool TalkWindow::onTouchBegan(const pf::Touch&) {
    // Returning false lets the touch through. An unset isWaiting counts as waiting, and a set
    // onEnd claims the touch even when no line waits, so nothing below reacts during the closing.
    if (!onEnd && isWaiting && !isWaiting()) return false;
    isTapping = true;
    return true;
}

void TalkWindow::onTouchMoved(const pf::Touch& touch) {
    // Once cleared, the flag stays so until the next touch begins; a drag that returns to its
    // start is still no tap.
    if (touch.getLocation().distance(touch.getStartLocation()) > kTapSlop) isTapping = false;
}

void TalkWindow::onTouchEnded(const pf::Touch&) {
    if (!isTapping || onEnd || !onTap) return;
    // The tap may end the script and, with it, the window.
    pf::RefPtr<TalkWindow> keep(this);
    const std::function<void()> tap = onTap;
    tap();
}

// Nothing to undo: the tap runs from onTouchEnded, and the next onTouchBegan that claims a touch
// sets isTapping afresh.
void TalkWindow::onTouchCancelled(const pf::Touch&) {}
