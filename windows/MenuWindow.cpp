/*
 * Builds the menu screen in one pass: life displays and a close icon on the bottom bar, a clear
 * item that closes on outside taps, then a sliding panel with band, leader and entry grid. Drawing
 * reads the running game through a const reference, so the pieces reflect its state at opening;
 * afterwards a timer refreshes the timer badges gathered while the grid was built. The band
 * decides whether the bonus line may appear, so it has to be built first. The screen leaves in one
 * of two ways: an entry hands over to its own window at once, while a normal close slides the
 * pieces out and then reports to the field.
 */
#include "windows/MenuWindow.h"

#include <string>

#include "data/GC.h"
#include "data/GameRecords.h"
#include "data/MapMenus.h"
#include "data/RunningGame.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Clipping.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "platform/services/NumberCast.h"
#include "text/ShownTexts.h"
#include "toolkit/BackGround.h"
#include "toolkit/Gauges.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"
#include "windows/IconBadges.h"
#include "windows/IconButton.h"
#include "windows/MenuLeader.h"
#include "windows/WindowFrame.h"

namespace {

using Part = STRUCT_CURRENT_GAME_SET::MenuWindowSetType;
using windowframe::kBottomBarHeight;

const windowframe::WindowLook& look() { return windowframe::lookOf(windowframe::WindowKind::Menu); }
// Const on purpose: the screen reads the game through this and cannot write to it.
const STRUCT_CURRENT_GAME_SET& game() { return runningGameOrNewGame(); }
bool shows(Part part) { return game().isVisibledMenuWindowSet(part); }

constexpr pf::Color3B kCloseIconTint{248, 225, 98};
// Shared by the panel, the security gauge and the bonus line, both coming in and going out, so
// that they move together.
constexpr float kSlideSeconds = 0.1f;
constexpr float kTickSeconds = 0.5f;
constexpr float kFieldHeight = 320;  // the field area above the bottom bar
constexpr float kGaugeGap = 2;

constexpr float kPanelHeight = 200;
constexpr float kBandHeight = 40;
constexpr float kBandFootHeight = 4;
const pf::Color4B kScanLines{0, 0, 0, 16};
constexpr const char* kNetTile = "background/net_32x32.png";
constexpr const char* kLineTile = "background/line_64x64.png";

constexpr pf::Color4B kMessageBoxColor{246, 248, 229, 255};
constexpr float kMessageBoxRightGap = 5;
constexpr float kMessageBoxRoom = 30;  // between the box and the leader's column
constexpr float kMessageBoxInset = 3;
const pf::Color4B kMessageBoxLines{0, 0, 0, 8};
constexpr uint8_t kGlintOpacity = 64;
constexpr float kGlintRiseSeconds = 3;
constexpr float kGlintPauseSeconds = 2;
constexpr float kGridStartScale = 0.8f;
// As long as kSlideSeconds, so the message box starts to grow when the panel has arrived.
constexpr float kGridGrowDelay = 0.1f;
constexpr float kGridGrowSeconds = 0.16f;
constexpr float kIconGap = 6;
constexpr int kGridColumns = 3;
constexpr int kFirstGridBarSlot = 3;  // the grid's columns stand over bar slots 3, 4 and 5

const pf::Color3B kBonusColor = CF::kTextColor;
constexpr float kBonusUnitScale = 0.275f;
constexpr float kBonusGap = 9;

// A node's content size leaves out its own scale, so a label 40 wide at scale 0.275 takes up 11
// here. Layout that places something beside a scaled node needs this figure.
pf::Size scaledSize(const pf::Node& node) {
    const pf::Size& size = node.getContentSize();
    return {size.width * node.getScaleX(), size.height * node.getScaleY()};
}

pf::Layer* plainLayer(const pf::Size& size) {
    pf::Layer* layer = pf::Layer::create();
    layer->setContentSize(size);
    return layer;
}

// An item that covers `size` at `origin` in its parent, clear, doing `onTap`.
pf::Menu* addCoveringItem(pf::Node& parent, const pf::Size& size, const pf::Vec2& origin,
                          const pf::MenuItem::Callback& onTap) {
    // The callback sits on a fully transparent layer, so the area reacts to taps without being
    // seen.
    pf::MenuItem* item = pf::ImageMenuItem::create(pf::ColorLayer::create({0, 0, 0, 0}, size.width, size.height),
                                                   nullptr, onTap);
    // Items are placed by their centre, hence half the size on top of the origin.
    item->setPosition(origin.x + size.width / 2, origin.y + size.height / 2);
    pf::Menu* menu = pf::Menu::create({item});
    // With the menu at zero, the item's position counts directly in the parent's coordinates.
    menu->setPosition(0, 0);
    parent.addChild(menu);
    return menu;
}

// Null when the atlas cannot be made; the parent then simply goes without tiles. Pass a tag when
// the tiles must be found again, as the band does for its background.
BackGround* addTiles(pf::Node& parent, const pf::Rect& area, const char* tile, const pf::Color4B& color, int tag = pf::Node::kNoTag) {
    BackGround* tiles = BackGround::createAtlas(area);
    if (!tiles) return nullptr;
    tiles->setPosition(0, 0);
    parent.addChild(tiles, 0, tag);
    tiles->drawTiles(tile, 1, color);
    return tiles;
}

// Moves to an absolute position, so the caller gives the end point and the node's present place is
// the start.
pf::FiniteAction* slideTo(const pf::Vec2& at) { return pf::act::moveTo(kSlideSeconds, at); }

// The rate as a whole percentage; 1.0 is 100.
int bonusPercent(float rate) { return pf::saturatedCast<int>((double(rate) + 0.001) * 100); }

}  // namespace

// The allocation gives null instead of throwing, and a false result from init counts as a failed
// set-up.
MenuWindow* MenuWindow::create(pf::Node* fieldScene) {
    return make(new (std::nothrow) MenuWindow(), [fieldScene](MenuWindow& w) { return w.init(fieldScene); });
}

// The order matters: the bar and panel must exist before they are filled, and addBand must set
// moneyShown before addBonusLine reads it. When the frame fails, nothing else is built.
bool MenuWindow::init(pf::Node* fieldScene) {
    delegate = fieldScene;
    if (!initFrame(look().fill())) return false;
    pf::ColorLayer* bar = windowframe::addBottomBar(*this, look().hasBarLine);
    addBarSlots(*bar);
    addOutsideArea();
    pf::Layer* panel = addPanel();
    moneyShown = addBand(*panel);
    addLeader(*panel);
    addGrid(*panel);
    // The panel was placed 160 lower by addPanel; this brings its foot to the top of the bar.
    panel->runAction(slideTo({0, kBottomBarHeight}));
    addSecurityGauge();
    addBonusLine();
    // The badges are refreshed on this timer rather than every frame.
    schedule("tick", [this](float dt) { tick(dt); }, kTickSeconds);
    return true;
}

// Life displays where the menu bar shows them, and the close icon on the menu button's slot.
void MenuWindow::addBarSlots(pf::Node& bar) {
    // Without a MENU entry among the map's slots, the close icon falls back to the last slot. With
    // several, the last one found wins.
    int closeSlot = STRUCT_CURRENT_GAME_SET::MAP_MENU_SLOTS;
    for (int slot = 1; slot <= STRUCT_CURRENT_GAME_SET::MAP_MENU_SLOTS; ++slot) {
        const GC::MenuType type = CF::getMapMenu(slot).first;
        if (type == GC::MenuType::MENU) closeSlot = slot;
        // An HP slot needs a first party member to show; an empty party leaves the slot blank.
        if (type != GC::MenuType::HP || game().party_nos.empty()) continue;
        pf::Node* life = CF::createLifeLayer(game().party_nos.front());
        if (!life) continue;
        // Positions are taken relative to slot 1, so a display on slot 1 starts at x = 0. Its top
        // edge lines up with the top of the bar.
        life->setPosition(CF::getMenuPositionX(slot) - CF::getMenuPositionX(1),
                          kBottomBarHeight - life->getContentSize().height);
        bar.addChild(life, windowframe::kBarIconOrder, slot);
    }
    const windowframe::BarIcon close = windowframe::addBarIcon(bar, closeSlot, GC::MENU_MENU_PATH, GC::MENU_EXIT_NAME,
                                                               [this](pf::MenuItem*) { exitWindow(); });
    if (close.icon) close.icon->setColor(kCloseIconTint);
}

void MenuWindow::addOutsideArea() {
    // Covers everything above the bar, the panel's area included, which is why addPanel lays an
    // item of its own over itself. The bar stays free for its icons.
    const pf::Size size = getContentSize();
    addCoveringItem(*this, {size.width, size.height - kBottomBarHeight}, {0, kBottomBarHeight},
                    [this](pf::MenuItem*) { exitWindow(); });
}

// Starts with only its band above the bar.
pf::Layer* MenuWindow::addPanel() {
    const pf::Size size(getContentSize().width, kPanelHeight);
    pf::ColorLayer* panel = pf::ColorLayer::create({199, 194, 171, 255}, size.width, size.height);
    addChild(panel, 0, Tags::PANEL);
    // Taps on the panel do not close the screen.
    addCoveringItem(*panel, size, {0, 0}, [](pf::MenuItem*) {});
    addTiles(*panel, pf::Rect({0, 0}, size), kNetTile, kScanLines);
    // The panel is 200 high and its band 40, so it starts 160 below its final place: the top 40
    // stand above the bar and the rest lies lower. exitWindow moves it back by the same 160.
    panel->setPosition(0, kBottomBarHeight - kPanelHeight + kBandHeight);
    return panel;
}

// The result speaks for the money counter alone. It is false when the band cannot be made or the
// counter is off, even if the rare money shows, and addBonusLine then stays away.
bool MenuWindow::addBand(pf::Node& panel) {
    const pf::Color4B color{199, 194, 171, 255};
    const float panelWidth = panel.getContentSize().width;
    Window::PARAM frame;
    frame.setFrame(Window::FRAME_THIN, {});
    // The frame's sides stand just outside the screen.
    const float m = float(frame.border + frame.margin);
    // Widened by m on both sides and placed at -m. With a screen 320 wide and m = 5, the band is
    // 330 wide and runs from -5 to 325.
    Window* band = Window::create(color, panelWidth + 2 * m, kBandHeight, Window::FRAME_THIN);
    if (!band) return false;
    band->setFrameColor(game().map_frame_color);
    band->setPosition(-m, kPanelHeight - kBandHeight);
    panel.addChild(band, 1, Tags::BAND);

    pf::ColorLayer* background = band->backgroundLayer;
    // Whatever already carries this tag is taken out first, so the tiles added next do not stack
    // on older ones.
    background->removeChildByTag(Window::Tags::CUSTOM);
    addTiles(*background, pf::Rect({0, 0}, background->getContentSize()), kNetTile, kScanLines, Window::Tags::CUSTOM);
    // The band's foot runs on into the panel.
    const float bandWidth = band->getContentSize().width;
    pf::ColorLayer* foot = pf::ColorLayer::create(color, bandWidth, kBandFootHeight);
    foot->setPosition(0, 0);
    band->contentLayer->addChild(foot);
    // The foot is a plain colour layer, so the scan line colour is laid over it separately.
    pf::ColorLayer* footLines = pf::ColorLayer::create(kScanLines, bandWidth, kBandFootHeight);
    footLines->setPosition(0, 0);
    band->contentLayer->addChild(footLines);

    const float contentWidth = band->contentLayer->getContentSize().width;
    bool moneyOn = false;
    // Two switches must agree: the game's fixed setting and the running game's visibility for this
    // part.
    if (GC::IS_MONEY_VISIBLE_MENU && shows(Part::MONEY)) {
        pf::Layer* money = CF::createMoneyLayer(game().money, CF::kDarkColor, GC::IS_MONEY_UNIT_FRONT,
                                                GC::MONEY_UNIT_PATH, GC::MONEY_UNIT_STR);
        // Set from the right edge by its own width, so a longer amount grows leftwards; the rare
        // money starts at the left edge and grows rightwards.
        money->setPosition(contentWidth - money->getContentSize().width - 2 * m, m);
        band->contentLayer->addChild(money);
        moneyOn = true;
    }
    if (GC::IS_RARE_MONEY_VISIBLE_MENU && shows(Part::RARE_MONEY)) {
        pf::Layer* rare = CF::createMoneyLayer(game().rare_money, CF::kDarkColor, GC::IS_RARE_MONEY_UNIT_FRONT,
                                               GC::RARE_MONEY_UNIT_PATH, GC::RARE_MONEY_UNIT_STR);
        rare->setPosition(2 * m, m);
        band->contentLayer->addChild(rare);
    }
    return moneyOn;
}

void MenuWindow::addLeader(pf::Node& panel) {
    // The leader gets the panel's height without the band, 160, and one flag for each part the
    // running game may hide.
    menuleader::addLeader(panel, kPanelHeight - kBandHeight, {shows(Part::CHARACTER), shows(Part::NAME), shows(Part::STATUS)});
}

// The message box with its rising glint, and the entries over it.
void MenuWindow::addGrid(pf::Node& panel) {
    const float width = getContentSize().width;
    pf::Layer* grid = plainLayer({width, kPanelHeight - kBandHeight});
    grid->setPosition(0, 0);
    panel.addChild(grid);

    // The box starts to the right of the leader's column and is 156 high, which leaves 2 free
    // above and below in the 160 of the grid.
    const pf::Size box(width - CF::getMenuPositionX(2) - kMessageBoxRoom, grid->getContentSize().height - 4);
    pf::ColorLayer* message = pf::ColorLayer::create(kMessageBoxColor, box.width, box.height);
    message->setPosition(width - box.width - kMessageBoxRightGap, 2);
    grid->addChild(message);
    const float i = kMessageBoxInset;
    // Same colour, but 3 wider on each side and 3 shorter at top and bottom. The two layers
    // together form a box with its corners notched by 3.
    pf::ColorLayer* inner = pf::ColorLayer::create(kMessageBoxColor, box.width + 2 * i, box.height - 2 * i);
    inner->setPosition(-i, i);
    message->addChild(inner);
    addTiles(*inner, pf::Rect({i, -i}, {box.width, box.height + i}), kLineTile, kMessageBoxLines);
    // In the inner layer's coordinates this rectangle is exactly the message box, since the inner
    // layer sits at (-3, 3). It hides the glint while it is outside the box.
    pf::ClippingRectNode* clip = pf::ClippingRectNode::create(pf::Rect({i, -i}, box));
    inner->addChild(clip);
    if (pf::Sprite* glint = CF::createSprite(sysfile::kMenuGlintPicture)) {
        glint->setOpacity(kGlintOpacity);
        const float glintHeight = glint->getContentSize().height;
        // Starts below the box by its own height, so that it comes into view gradually.
        const pf::Vec2 start(inner->getContentSize().width * 0.5f, -glintHeight);
        glint->setPosition(start);
        clip->addChild(glint);
        // One round takes 5 seconds: 3 rising past the top, an instant jump back to the start,
        // then 2 of rest.
        glint->runAction(pf::act::repeatForever(pf::act::sequence({
            pf::act::moveTo(kGlintRiseSeconds, {start.x, box.height + glintHeight}),
            pf::act::moveTo(0, start),
            pf::act::delay(kGlintPauseSeconds),
        })));
    }
    message->setScale(kGridStartScale);
    message->runAction(pf::act::sequence({pf::act::delay(kGridGrowDelay), pf::act::scaleTo(kGridGrowSeconds, 1)}));

    // The box is drawn in any case; this flag decides about the entries alone. They go on the grid
    // rather than on the box, so they do not grow with it.
    if (shows(Part::CHILD_MENUS)) addGridEntries(*grid);
}

void MenuWindow::addGridEntries(pf::Node& grid) {
    // One menu holds the tap areas of all entries, while the icons are added to the grid itself.
    // Both use the slot as tag.
    pf::Menu* buttons = pf::Menu::create();
    buttons->setPosition(0, 0);
    grid.addChild(buttons, windowframe::kBarIconOrder);
    for (int slot = 1; slot <= STRUCT_CURRENT_GAME_SET::MENU_WINDOW_SLOTS; ++slot) {
        const auto [type, state] = CF::getMapMenuInMenu(slot);
        const auto& [enabled, rawText] = state;
        const std::string path = GC::getMenuPath(type);
        // A skipped slot keeps its place empty, because column and row come from the slot number
        // and not from a running count.
        if (type == GC::MenuType::NONE || path.empty()) continue;
        pf::Sprite* icon = CF::createMenuIcon(path, GC::getMenuName(type));
        if (!icon) continue;
        // Slot 5 gives column 1 and row 1, so it stands over bar slot 4 in the second row. Rows
        // count upwards: with icons 40 high, row 0 is centred at y = 26 and row 1 at y = 72.
        const int column = (slot - 1) % kGridColumns;
        const int row = (slot - 1) / kGridColumns;
        const float height = icon->getContentSize().height;
        icon->setPosition(CF::getMenuPositionX(column + kFirstGridBarSlot),
                          height * 0.5f + kIconGap + (height + kIconGap) * float(row));
        windowbar::paintIcon(*icon, enabled, CF::kDarkColor);
        grid.addChild(icon, windowframe::kBarIconOrder, slot);

        // A plain copy, because a structured binding cannot be captured by a lambda before C++20.
        const GC::MenuType opens = type;
        pf::MenuItem* button = windowbar::createIconButton(*icon, [this, opens](pf::MenuItem*) { openEntry(int(opens)); });
        // A disabled entry keeps its icon, painted for that state, but does not take taps.
        button->setEnabled(enabled);
        buttons->addChild(button, 0, slot);
        // A label comes back just for badges that need refreshing. The list does not own these
        // labels, so it is usable only as long as the grid's icons live.
        if (pf::Label* timer = windowbar::addBadge(*icon, type, enabled, rawText)) timerBadges.push_back(timer);
    }
}

void MenuWindow::addSecurityGauge() {
    if (!game().is_visible_security_gauge) return;
    pf::Layer* gauge = CF::createSecurityGauge();
    if (!gauge) return;
    const pf::Size size = gauge->getContentSize();
    // Measured from the top of the field area: the gauge's upper edge lies 2 below it.
    const float y = kBottomBarHeight + kFieldHeight - size.height - kGaugeGap;
    const float width = getContentSize().width;
    // Starts just beyond the right edge and slides in by its own width; exitWindow finds it by its
    // tag and sends it back.
    gauge->setPosition(width, y);
    addChild(gauge, 0, Tags::SECURITY_GAUGE);
    gauge->runAction(slideTo({width - size.width, y}));
}

// The money-up rate above 100 %, beside the panel's top, while the money counter shows.
void MenuWindow::addBonusLine() {
    // The small addition inside bonusPercent keeps float error from losing a point: 1.15f is
    // slightly less than 1.15, yet gives 115. A rate of 1.5 gives 150 and is shown as a bonus of
    // 50; 1.0 gives 100 and shows nothing.
    const int percent = bonusPercent(game().money_up_rate);
    if (percent <= 100 || !moneyShown) return;
    pf::Layer* line = plainLayer({});
    float x = 0;
    // The unit's text goes before its picture. With neither, x stays 0 and the line begins with
    // the gap.
    if (!GC::MONEY_UNIT_STR.empty()) {
        pf::Label* unit = CF::createLabelBold(GC::MONEY_UNIT_STR, 64);
        unit->setAnchorPoint({0, 0});
        unit->setPosition(0, -1);
        unit->setScale(kBonusUnitScale);
        unit->setColor(kBonusColor);
        line->addChild(unit);
        x = scaledSize(*unit).width;
    } else if (!GC::MONEY_UNIT_PATH.empty()) {
        if (pf::Sprite* unit = CF::createSprite(GC::MONEY_UNIT_PATH)) {
            unit->setAnchorPoint({0, 0});
            unit->setPosition(0, 0);
            line->addChild(unit);
            x = scaledSize(*unit).width;
        }
    }
    pf::Label* bonus = CF::createLabelBold(shownText::kBonusWord + std::to_string(percent - 100) + shownText::kPercentSign, 64);
    bonus->setAnchorPoint({0, 0});
    bonus->setColor(kBonusColor);
    bonus->setPosition(x + kBonusGap, 0);
    line->addChild(bonus);
    // The width must be set by hand, since the layer was made with no size and the slide below
    // depends on it to bring the whole line into view.
    line->setContentSize({bonus->getPositionX() + scaledSize(*bonus).width, 0});

    const float width = getContentSize().width;
    const float y = kBottomBarHeight + kPanelHeight - 1;
    line->setPosition(width, y);
    addChild(line, 0, Tags::BONUS_LINE);
    line->runAction(slideTo({width - line->getContentSize().width, y}));
}

void MenuWindow::tick(float) { windowbar::refreshTimerBadges(timerBadges); }

// The entry's window takes the screen's place: the screen drops its modal tag first so that the
// field lets the window in, and goes without a report of its own. A script that opened the
// screen goes on waiting for the new window.
void MenuWindow::openEntry(int type) {
    // Removal from the parent may drop the last reference while a callback of this window is still
    // running, so one is held until the end.
    pf::RefPtr<MenuWindow> keep(this);
    setTag(0);
    if (Dungeon* field = windowframe::fieldSceneOf(delegate)) {
        // Passing openedByEvent on lets the new window continue a waiting script when it closes.
        field->popUpMenu(GC::MenuType(type), openedByEvent, GC::MENU_MENU_NAME);
    }
    removeFromParent();
}

// The field scene hears of the close before the screen leaves it.
void MenuWindow::exitWindow() {
    // The slide out takes time, so further taps can arrive meanwhile; without this guard they
    // would repeat the sound and the report.
    if (closing) return;
    closing = true;
    CF::playSystemEffect(look().closingSound);
    const float width = getContentSize().width;
    for (int tag : {Tags::SECURITY_GAUGE, Tags::BONUS_LINE}) {
        // Either node may be absent, as both are added under conditions. They leave sideways at
        // their own height while the panel goes down.
        if (pf::Node* extra = getChildByTag(tag)) extra->runAction(slideTo({width, extra->getPositionY()}));
    }
    // Runs after the slide. The report goes out while the window is still in the tree and may
    // itself cause its removal, hence the extra reference.
    const auto leave = [this] {
        pf::RefPtr<MenuWindow> keep(this);
        windowframe::reportClosing(look(), delegate, openedByEvent);
        removeFromParent();
    };
    pf::Node* panel = getChildByTag(Tags::PANEL);
    // With no panel there is no action to wait for, so the report and removal happen at once.
    if (!panel) {
        leave();
        return;
    }
    panel->runAction(pf::act::sequence({pf::act::moveBy(kSlideSeconds, {0, -(kPanelHeight - kBandHeight)}),
                                        pf::act::callback(leave)}));
}
