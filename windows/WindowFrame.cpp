/*
 * Holds what the game's windows share: a table of looks, the building blocks for frames, bars,
 * lists and pop-ups, and the steps of closing. A window takes its look by kind, sets up its frame
 * first and then adds the parts it wants, each of which becomes a child of the window or of one of
 * its bars. Colours and amounts come from the running game at the moment a part is built. On
 * closing, the look decides what the field scene hears, and it hears it before the window leaves
 * its parent.
 */
#include "windows/WindowFrame.h"

#include <typeinfo>

#include "data/GC.h"
#include "data/RunningGame.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/EventDispatcher.h"
#include "platform/input/Menu.h"
#include "platform/input/Touch.h"
#include "text/ShownTexts.h"
#include "toolkit/BackGround.h"
#include "toolkit/CTableView.h"
#include "toolkit/Labels.h"
#include "toolkit/MenuAtlas.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"
#include "windows/IconButton.h"

namespace windowframe {

namespace {

constexpr pf::Color3B kEngineGrey{166, 166, 166};
constexpr uint8_t kDetailDim = 200;
constexpr float kCaptionRise = 2;  // the caption stands this far above the caption bar's line

constexpr pf::Color4B kDetailPanelColor{CF::kDarkColor, 240};
constexpr float kDetailHeight = 144;
constexpr float kDetailHeader = 44;
constexpr float kDetailTextRoom = 30;
// The switch is seamless: a text 70 high makes exactly 100 with its room and keeps the panel at
// 144, and one 71 high gives 71 + 44 + 30 = 145.
constexpr float kDetailShortText = 100;  // a description up to this much (with its room) keeps the panel's height

// How many of the coming initFrame calls are still to fail; shared by all windows.
int setUpFailures = 0;

pf::ColorLayer* solidLayer(const pf::Color3B& color, float width, float height) {
    return pf::ColorLayer::create(pf::Color4B(color, 255), width, height);
}

const STRUCT_CURRENT_GAME_SET& game() { return runningGameOrNewGame(); }

// Like the look functions after it, sets only what departs from WindowLook's defaults, so a
// changed default reaches each look that does not name the field.
WindowLook menuLook() {
    WindowLook look;
    look.name = "MenuWindow";
    look.opacity = 128;
    look.hasExitIcon = false;
    look.closingSound = sysfile::kMenuCloseSound;
    look.report = ClosingReport::WhenOpenedByEvent;
    return look;
}

WindowLook statusLook() {
    WindowLook look;
    look.name = "StatusWindow";
    // Looks keep the setting's address, not its value. They are built once, so a copy would miss
    // later changes of the setting.
    look.colorSetting = &GC::BACKGROUND_COLOR_STATUS;
    look.backdrop = {"background/line_64x64.png", 1, {0, 0, 0, 16}};
    look.caption = Caption::Setting;
    look.captionSetting = &GC::MENU_STATUS_NAME;
    return look;
}

WindowLook equipLook() {
    WindowLook look;
    look.name = "EquipWindow";
    look.caption = Caption::Setting;
    look.captionSetting = &GC::MENU_EQUIP_NAME;
    look.barIcons = {{3}, {4}, {5}};
    look.confirmOrder = 105;
    look.confirmTag = 6;
    look.report = ClosingReport::WhenOpenedByEvent;
    return look;
}

WindowLook itemLook() {
    WindowLook look;
    look.name = "ItemWindow";
    look.colorSetting = &GC::BACKGROUND_COLOR_ITEM;
    look.caption = Caption::Setting;
    look.captionSetting = &GC::MENU_ITEM_NAME;
    look.barIcons = {{5, "menu_all_check.png"}};
    look.confirmOrder = 100;
    look.confirmTag = 40;
    // Makes reportClosing call feedBackItem on the field scene however the window was opened; the
    // report below governs only whether the event goes on.
    look.refresh = FieldRefresh::ItemSlots;
    look.report = ClosingReport::WhenOpenedByEvent;
    return look;
}

// The warp list is a framed panel over the item window, without bars, and never reports.
WindowLook mapListLook() {
    WindowLook look;
    look.name = "MapListWindow";
    look.opacity = 220;
    look.hasBottomBar = false;
    look.hasBarLine = false;
    look.hasExitIcon = false;
    look.report = ClosingReport::Never;
    return look;
}

WindowLook questLook() {
    WindowLook look;
    look.name = "QuestWindow";
    look.color = {78, 74, 65};
    look.backdrop = {"background/net_64x64.png", 1, pf::Color4B(CF::kTextColor, 8)};
    look.twinkle = {{0, 0, 0, 32}, 5, 10};
    look.caption = Caption::Setting;
    look.captionSetting = &GC::MENU_QUEST_NAME;
    return look;
}

// Its one confirm window lies inside its detail pop-up.
WindowLook achievementLook() {
    WindowLook look;
    look.name = "AchievementWindow";
    look.colorSetting = &GC::BACKGROUND_COLOR_ACHIEVEMENT;
    look.caption = Caption::Setting;
    look.captionSetting = &GC::MENU_ACHIEVEMENT_NAME;
    return look;
}

WindowLook gachaLook() {
    WindowLook look;
    look.name = "GachaWindow";
    look.confirmOrder = 106;
    look.confirmTag = 10;
    // The counterpart of the item window's refresh: closing calls feedBackGacha on the field
    // scene.
    look.refresh = FieldRefresh::LifeSlot;
    look.report = ClosingReport::WhenOpenedByEvent;
    return look;
}

// Its slot 5 shows only while newer content is in use.
WindowLook infoLook() {
    WindowLook look;
    look.name = "InfoWindow";
    look.opacity = 236;
    look.caption = Caption::Fixed;
    look.captionText = shownText::kInfoCaption;
    look.barIcons = {{5}};
    look.confirmOrder = 105;
    look.confirmTag = 10;
    return look;
}

WindowLook overallMapLook() {
    WindowLook look;
    look.name = "OverallMapWindow";
    look.colorSetting = &GC::BACKGROUND_COLOR_OVERALLMAP;
    // The window brings its own caption, so captionOf returns an empty string for this look.
    look.caption = Caption::Given;
    look.barIcons = {{5, "menu_reset_location.png"}};
    look.report = ClosingReport::WhenOpenedByEvent;
    return look;
}

WindowLook simpleSaveLook() {
    WindowLook look;
    look.name = "SimpleSaveWindow";
    look.color = CF::kDarkColor;
    look.opacity = 220;
    look.backdrop = {"background/tile_32x32.png", 0.5f, {255, 255, 255, 16}};
    look.twinkle = {pf::Color4B(kEngineGrey, 64), 3, 10};
    look.hasBarLine = false;
    look.barIcons = {{5, "menu_title.png"}};
    look.confirmOrder = 100;
    look.confirmTag = 11;
    return look;
}

pf::Size visibleSize() { return pf::Director::instance().getVisibleSize(); }

}  // namespace

// The setting wins over the fixed colour when both are there, and it is read at each call; the
// opacity always comes from the look.
pf::Color4B WindowLook::fill() const { return {colorSetting ? *colorSetting : color, opacity}; }

// A look whose kind of caption lacks its pointer gives an empty string, the same as a look without
// a caption from here.
std::string WindowLook::captionOf() const {
    if (caption == Caption::Setting && captionSetting) return *captionSetting;
    if (caption == Caption::Fixed && captionText) return captionText;
    return {};
}

// The kind's number is the index, so the entries must stand in the order of WindowKind. A new kind
// needs its look at the same place, or later kinds get the wrong look or read past the end. The
// table is built at the first call and lives until the program ends, so callers may keep the
// reference.
const WindowLook& lookOf(WindowKind kind) {
    static const WindowLook looks[] = {
        menuLook(),  statusLook(), equipLook(), itemLook(),      mapListLook(),    questLook(),
        achievementLook(), gachaLook(), infoLook(), overallMapLook(), simpleSaveLook(),
    };
    return looks[static_cast<int>(kind)];
}

// ---- building ----

void failNextSetUps(int count) { setUpFailures = count; }

// Gives the window its fill and a touch listener over the visible screen. Null means the layer
// could not be set up, and then no listener is registered. The failure count is not consulted
// here, only in initFrame.
pf::TouchListener* coverScreen(pf::ColorLayer& window, const pf::Color4B& fill,
                               const std::function<void(pf::TouchListener&)>& listen) {
    const pf::Size size = visibleSize();
    if (!window.initWithColor(fill, size.width, size.height)) return nullptr;
    pf::TouchListener* listener = pf::TouchListener::create();
    // Keeps touches the window accepts from going on to whatever lies below it.
    listener->setSwallowTouches(true);
    // The handlers are put in before the listener is registered, so it never runs half filled.
    listen(*listener);
    pf::Director::instance().getEventDispatcher().addTouchListener(listener, &window);
    menuAtlas::load();
    return listener;
}

// After failNextSetUps(2) the next two calls return null without touching the window, and the
// third goes ahead.
pf::TouchListener* initFrame(pf::ColorLayer& window, const pf::Color4B& fill, TouchHandlers handlers) {
    if (setUpFailures > 0) {
        --setUpFailures;
        return nullptr;
    }
    // Capturing by reference holds because coverScreen calls this before it returns. What outlives
    // the call, the handlers themselves, is moved into the listener.
    return coverScreen(window, fill, [&handlers](pf::TouchListener& listener) {
        // Answers true even without a handler of the window's own, so each touch is claimed and
        // does not reach what lies below.
        listener.onBegan = [began = std::move(handlers.began)](const pf::Touch& touch) {
            if (began) began(touch);
            return true;
        };
        listener.onMoved = std::move(handlers.moved);
        listener.onEnded = std::move(handlers.ended);
        listener.onCancelled = std::move(handlers.cancelled);
    });
}

void addBackdrop(pf::Node& window, const WindowLook& look) {
    if (!look.backdrop.tile) return;
    BackGround* backdrop = BackGround::createAtlas(pf::Rect({0, 0}, window.getContentSize()));
    if (!backdrop) return;
    backdrop->setPosition(0, 0);
    window.addChild(backdrop);
    backdrop->drawTiles(look.backdrop.tile, look.backdrop.scale, look.backdrop.color);
    // A look without a twinkle has a count of 0 and keeps a still backdrop.
    if (look.twinkle.perCycle > 0) backdrop->runToRandom(look.twinkle.color, look.twinkle.seconds, look.twinkle.perCycle);
}

pf::ColorLayer* addBottomBar(pf::Node& window, bool withLine) {
    const float width = window.getContentSize().width;
    pf::ColorLayer* bar = solidLayer(game().map_menu_color, width, kBottomBarHeight);
    bar->setPosition(0, 0);
    window.addChild(bar, kBarOrder);
    if (withLine) {
        pf::ColorLayer* line = solidLayer(game().map_frame_color, width, kBarLineHeight);
        // Leaves 2 between the line's top and the bar's upper edge, mirroring the caption bar,
        // whose line stands 2 above its lower edge.
        line->setPosition(0, kBottomBarHeight - kBarLineHeight - 2);
        bar->addChild(line);
    }
    return bar;
}

// Both pointers of the result are null when the icon cannot be created, and then the bar gets
// nothing. Otherwise the icon and the menu that holds its button are added side by side to the
// bar, not one inside the other.
BarIcon addBarIcon(pf::Node& bar, int slot, const std::string& image, const std::string& caption,
                   const pf::MenuItem::Callback& onTap) {
    pf::Sprite* icon = CF::createMenuIcon(image, caption);
    if (!icon) return {};
    icon->setPosition(CF::getMenuPositionX(slot), bar.getContentSize().height - kBarIconDrop);
    bar.addChild(icon, kBarIconOrder);
    pf::MenuItem* button = windowbar::createIconButton(*icon, onTap);
    pf::Menu* menu = pf::Menu::create({button});
    // At the bar's origin, so positions inside the menu are the same as in the bar.
    menu->setPosition(0, 0);
    bar.addChild(menu, kBarIconOrder);
    return {icon, button};
}

BarIcon addExitIcon(pf::Node& bar, const pf::MenuItem::Callback& onTap) {
    return addBarIcon(bar, 1, GC::MENU_EXIT_PATH, GC::MENU_EXIT_NAME, onTap);
}

CaptionBar addCaptionBar(pf::Node& window, const std::string& caption, float height) {
    const pf::Size size = window.getContentSize();
    pf::ColorLayer* bar = solidLayer(game().map_menu_color, size.width, height);
    bar->setPosition(0, size.height - height);
    window.addChild(bar, kBarOrder);
    pf::ColorLayer* line = solidLayer(game().map_frame_color, size.width, kBarLineHeight);
    line->setPosition(0, 2);
    bar->addChild(line);

    pf::Label* label = CF::createLabel(caption, 64);
    // Anchored at its lower edge, so a taller caption grows upward and never down into the line.
    // The label is handed back so that callers can align other parts with its height.
    label->setAnchorPoint({0.5f, 0});
    label->setPosition(size.width * 0.5f, line->getPositionY() + kBarLineHeight + kCaptionRise);
    label->setColor(game().map_name_color);
    bar->addChild(label);
    return {bar, label};
}

// Runs from the bottom bar's height up to the lower edge of the top bar, or to the window's top
// without one. The bottom strip is left free whether or not the window has a bar there. A window
// 900 high with a caption bar of 50 ends its list at 850.
pf::Rect listAreaBelow(const pf::Node& window, const pf::Node* topBar) {
    const float top = topBar ? topBar->getPositionY() : window.getContentSize().height;
    return {pf::Vec2(0, kBottomBarHeight), pf::Size(window.getContentSize().width, top - kBottomBarHeight)};
}

// The table is handed the addresses of source and delegate, so both must live as long as it does.
// A window that passes itself meets this, being the parent of its table.
CTableView* addListTable(pf::Node& window, pf::TableViewDataSource& source, pf::TableViewDelegate& delegate,
                         const pf::Rect& area) {
    CTableView* table = CTableView::create(&source, area.size);
    if (!table) return nullptr;
    table->setDirection(pf::ScrollView::Direction::Vertical);
    table->setVerticalFillOrder(pf::TableView::VerticalFillOrder::TopDown);
    table->setDelegate(&delegate);
    table->setPosition(area.origin);
    window.addChild(table);
    return table;
}

pf::Layer* addDetailPopUp(pf::Node& window, int tag) {
    // The callback can hold a plain pointer because the pop-up is the window's child and goes with
    // it. The tag must be the one the layer is added under, or the tap would close nothing.
    pf::Node* windowNode = &window;
    return addDimLayer(window, tag, [windowNode, tag](pf::MenuItem*) {
        CF::playSystemEffect(sysfile::kCancelSound);
        windowNode->removeChildByTag(tag);
    });
}

pf::Layer* addDimLayer(pf::Node& window, int tag, const pf::MenuItem::Callback& onTap) {
    const pf::Size size = window.getContentSize();
    pf::ColorLayer* popUp = pf::ColorLayer::create({0, 0, 0, kDetailDim}, size.width, size.height);
    popUp->setPosition(0, 0);
    // An invisible menu item as large as the window takes a tap anywhere on the layer. What the
    // tap does is left to the caller; nothing here closes the layer.
    pf::MenuItem* taker =
        pf::ImageMenuItem::create(pf::ColorLayer::create({0, 0, 0, 0}, size.width, size.height), nullptr, onTap);
    taker->setPosition(size.width / 2, size.height / 2);
    pf::Menu* menu = pf::Menu::create({taker});
    menu->setPosition(0, 0);
    popUp->addChild(menu);
    window.addChild(popUp, kBarOrder, tag);
    return popUp;
}

void addDetailPanel(pf::Node& popUp, const std::string& name, const std::string& description,
                    const pf::Color3B& headerColor) {
    // Both labels are made before the panel, because the panel's height follows from the measured
    // height of the description.
    pf::Label* nameLabel = CF::createLabel(name, 64);
    pf::Label* descriptionLabel = CF::createLabel(description, 64);
    // The content size is unscaled, so the label's scale is applied to get the height on screen.
    const float textHeight = descriptionLabel->getContentSize().height * descriptionLabel->getScaleY();
    const float height =
        textHeight + kDetailTextRoom > kDetailShortText ? textHeight + kDetailHeader + kDetailTextRoom : kDetailHeight;
    const pf::Size size = popUp.getContentSize();
    Window* panel = Window::create(kDetailPanelColor, size.width, height, Window::FRAME_THIN);
    if (!panel) return;
    panel->setPosition((size.width - panel->getContentSize().width) / 2, (size.height - height) / 2);
    popUp.addChild(panel);

    const float frameWidth = float(panel->param.border);
    panel->addHorizontalLine({size.width, frameWidth}, {0, height - kDetailHeader});
    const pf::Size background = panel->backgroundLayer->getContentSize();
    // The header strip lies inside the background layer, which starts within frame and margin, so
    // these come off: a border of 2 and a margin of 2 leave 40 of the 44. Its lower edge then
    // meets the line drawn at height - 44.
    const float headerHeight = kDetailHeader - (frameWidth + float(panel->param.margin));
    pf::ColorLayer* header = solidLayer(headerColor, background.width, headerHeight);
    header->setPosition(0, background.height - headerHeight);
    panel->backgroundLayer->addChild(header);

    nameLabel->setHorizontalAlignment(pf::TextAlign::Center);
    nameLabel->setPosition(size.width * 0.5f, height - kDetailHeader / 2);
    nameLabel->setColor(CF::kTextColor);
    panel->contentLayer->addChild(nameLabel);
    descriptionLabel->setHorizontalAlignment(pf::TextAlign::Left);
    descriptionLabel->setAnchorPoint({0, 1});
    // Hangs from its top-left corner, one header height below where the panel's text would
    // otherwise begin.
    descriptionLabel->setPosition(panel->param.textOrigin.x, panel->param.textOrigin.y - kDetailHeader);
    panel->contentLayer->addChild(descriptionLabel);
}

// Money stands at the right end of the bar and rare money at the left, so either can be left out
// without moving the other. The amounts are read here once; a later change needs new counters.
void addMoneyCounters(pf::Node& bar, float y, bool money, bool rareMoney) {
    if (money) {
        pf::Layer* counter = CF::createMoneyLayer(game().money, game().map_name_color, GC::IS_MONEY_UNIT_FRONT,
                                                  GC::MONEY_UNIT_PATH, GC::MONEY_UNIT_STR);
        counter->setPosition(bar.getContentSize().width - counter->getContentSize().width, y);
        bar.addChild(counter);
    }
    if (rareMoney) {
        pf::Layer* counter = CF::createMoneyLayer(game().rare_money, game().map_name_color,
                                                  GC::IS_RARE_MONEY_UNIT_FRONT, GC::RARE_MONEY_UNIT_PATH,
                                                  GC::RARE_MONEY_UNIT_STR);
        counter->setPosition(0, y);
        bar.addChild(counter);
    }
}

// Takes a null confirm window and then does nothing, so callers can pass on a failed creation. The
// look's tag is how the window can find it again.
void addConfirm(pf::Node& window, pf::Node* confirm, const WindowLook& look) {
    if (!confirm) return;
    confirm->setPosition(0, 0);
    window.addChild(confirm, look.confirmOrder, look.confirmTag);
}

// ---- closing ----

Dungeon* fieldSceneOf(pf::Node* delegate) {
    // Asks for exactly Dungeon: a class derived from it counts as no field scene. The null test
    // must come first, since typeid of a dereferenced null pointer throws.
    if (!delegate || typeid(*delegate) != typeid(Dungeon)) return nullptr;
    return static_cast<Dungeon*>(delegate);
}

// Built hidden and placed in the panel's background layer, not in the panel itself, which is where
// rowHighlightOf looks for it.
void addRowHighlight(Window& panel, const pf::Color4B& color, int tag) {
    const pf::Size inner = panel.getInnerRect().size;
    pf::ColorLayer* highlight = pf::ColorLayer::create(color, inner.width, inner.height);
    highlight->setPosition(0, 0);
    highlight->setVisible(false);
    panel.backgroundLayer->addChild(highlight, 0, tag);
}

// Null when the cell, its panel or the highlight is absent, so callers must check the result.
pf::Node* rowHighlightOf(pf::Node* cell, int panelTag, int highlightTag) {
    auto* panel = cell ? dynamic_cast<Window*>(cell->getChildByTag(panelTag)) : nullptr;
    return panel ? panel->backgroundLayer->getChildByTag(highlightTag) : nullptr;
}

// Does nothing unless the delegate is the field scene. The slot refresh comes first and does not
// depend on the event: an item window the player opened calls feedBackItem alone, and one opened
// by an event calls feedBackEvent after it.
void reportClosing(const WindowLook& look, pf::Node* delegate, bool openedByEvent) {
    Dungeon* field = fieldSceneOf(delegate);
    if (!field) return;
    if (look.refresh == FieldRefresh::ItemSlots) field->feedBackItem();
    if (look.refresh == FieldRefresh::LifeSlot) field->feedBackGacha();
    const bool continues = look.report == ClosingReport::ToFieldScene ||
                           (look.report == ClosingReport::WhenOpenedByEvent && openedByEvent);
    if (continues) field->feedBackEvent();
}

void exitWindow(pf::Node& window, const WindowLook& look, pf::Node* delegate, bool openedByEvent) {
    // The report may remove the window (a script that ends tidies the field), and the window may
    // have no other owner than its parent.
    pf::RefPtr<pf::Node> keep(&window);
    CF::playSystemEffect(look.closingSound);
    reportClosing(look, delegate, openedByEvent);
    window.removeFromParent();
}

// Takes apart what the frame set up: the listener first, so no touch reaches a window losing its
// parts, then timers and children. The listener may be null, as it is after a failed set-up.
void releaseFrame(pf::Node& window, pf::TouchListener* listener) {
    if (listener) pf::Director::instance().getEventDispatcher().removeTouchListener(listener);
    window.unscheduleAllCallbacks();
    window.unscheduleUpdate();
    window.removeAllChildren();
}

}  // namespace windowframe
