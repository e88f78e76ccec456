// The gacha screen: the banner row, the draw buttons and their confirmation, the description
// pop-up, browsing, and the music in and out.
#include "windows/GachaWindow.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "data/DataBase.h"
#include "data/GC.h"
#include "data/RowReader.h"
#include "data/RunningGame.h"
#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "platform/input/Touch.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/WebView.h"
#include "text/ShownTexts.h"
#include "text/TagString.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/CAudioManager.h"
#include "toolkit/CTableViewMenu.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SheetAnimation.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"
#include "windows/GachaParts.h"
#include "windows/WindowFrame.h"

namespace {

using windowframe::kBottomBarHeight;

// init and exitWindow both read this one record, so the fill, the bar line, the closing sound and
// the closing report come from the same place.
const windowframe::WindowLook& look() { return windowframe::lookOf(windowframe::WindowKind::Gacha); }

// As a tint this multiplies the picture's colours, so a pressed button keeps about 65 percent of
// its brightness (166 of 255).
constexpr pf::Color3B kGrey{166, 166, 166};
constexpr pf::Color4B kPanelColor{CF::kDarkColor, 240};

// The standby scene stands on the bottom bar; the mascot stands this much higher on it.
constexpr float kMascotRise = 138;
constexpr float kMascotScale = 3;
constexpr float kMascotFrameSeconds = 0.4f;

constexpr pf::Color4B kCounterColor{0, 0, 0, 200};
constexpr pf::Size kCounterSize{80, 30};
constexpr float kCounterY = 198;

constexpr pf::Color4B kBandColor{0, 0, 0, 128};
constexpr float kBandHeight = 138;
// The band starts 12 below the banners, whose lower edge is 246 above the bottom bar. With its
// height of 138 it ends at 234 + 138 = 372 above the bar, level with the banners' top at 246 +
// 126. Changing a banner constant means changing these too.
constexpr float kBandY = kBottomBarHeight + 246 - 12;

constexpr float kRowEdgeSpacing = 40;
// Counted from the top of the bottom bar, not from the screen's edge, because the list itself is
// placed on the bar. The dots' height works the same way through contentLayer.
constexpr float kBannerY = 246;
constexpr float kBannerHeight = 126;
constexpr float kMoreInset = 30;
constexpr float kMoreDrop = 4;
constexpr float kSnapSeconds = 0.2f;

constexpr float kDotStep = 16;
constexpr float kDotY = 240;
constexpr pf::Color3B kDotOff{108, 108, 108};

constexpr pf::Size kButtonSize{160, 80};
constexpr float kButtonSlideSeconds = 0.3f;
constexpr pf::Color3B kShortColor{96, 96, 96};
constexpr pf::Color3B kShortPriceColor{255, 0, 0};
constexpr pf::Color3B kWarningColor{255, 244, 100};

constexpr pf::Color4B kDimColor{0, 0, 0, 128};
constexpr float kPopUpTop = 60;
constexpr float kLoadingScale = 1.25f;
constexpr float kLoadingFlipSeconds = 0.2f;

constexpr float kMusicFadeMs = 500;

// What the frame takes on one side of a panel: border plus margin. Content that must stay clear of
// the frame loses this twice per axis.
int frameInset(const Window& panel) { return panel.param.border + panel.param.margin; }

// What follows the last "." of the name, the "." included; empty without one.
std::string extensionOf(const std::string& name) {
    // The last dot counts, so "a.b.png" gives ".png". Upper and lower case stay as written, so
    // ".PNG" does not equal ".png" for the callers.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace

// ---- the parts several files share ----

namespace gacha {

// The format must hold exactly one place for an int. The result is cut at 127 bytes, since
// snprintf keeps the last one for the terminating zero.
std::string formatted(const char* format, int value) {
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Fades the named sound to volume 0 over ms milliseconds and lets it stop by itself afterwards.
// Without an audio manager or a record of that name nothing happens, so callers may pass tracks
// that are not playing.
void stopMusicSoftly(const std::string& recordName, float ms) {
    CAudioManager* music = CAudioManager::getInstance();
    CAudioManager::STRUCT_SOUND_DATA* record = music ? music->getSoundData(recordName) : nullptr;
    if (!record) return;
    // Setting a fade calls off a stop mark, so the mark comes second.
    music->setFadeMs(record, 0, ms);
    music->setFadeAfterStop(record, true);
}

// Lays a see-through button over the whole panel, with a half-transparent white face while
// pressed. The menu is returned so that the caller can disable it, as createGachaButton does when
// the money is short.
pf::Menu* addInvisibleButton(Window& panel, const pf::MenuItem::Callback& onTap) {
    const pf::Size size = panel.backgroundLayer->getContentSize();
    const pf::Size face(size.width - 3, size.height - 3);
    pf::MenuItem* button = pf::ImageMenuItem::create(pf::ColorLayer::create({255, 255, 255, 0}, face.width, face.height),
                                                     pf::ColorLayer::create({255, 255, 255, 128}, face.width, face.height),
                                                     onTap);
    button->setPosition(size.width / 2, size.height / 2);
    pf::Menu* menu = pf::Menu::create({button});
    // The menu's origin goes to the panel's corner, so the button's position above counts from
    // there.
    menu->setPosition(0, 0);
    panel.backgroundLayer->addChild(menu);
    return menu;
}

// Returns null when the normal picture did not load, which callers have to check before placing
// the button. The two faces must be separate nodes, because the pressed one is tinted here.
pf::ImageMenuItem* imageButton(pf::Node* normal, pf::Node* pressed, const pf::MenuItem::Callback& onTap) {
    if (!normal) return nullptr;
    if (pressed) pressed->setColor(kGrey);
    return pf::ImageMenuItem::create(normal, pressed, onTap);
}

}  // namespace gacha

// ---- making and closing ----

GachaWindow* GachaWindow::create(pf::Node* opener) {
    // The constructor and init are protected; the lambda is written inside a member function and
    // so may call init with the opener.
    return make(new (std::nothrow) GachaWindow(), [opener](GachaWindow& w) { return w.init(opener); });
}

// Builds the screen from back to front. The order matters: setData needs the delegate, the banner
// row needs the filled list, and updateContent needs contentLayer.
bool GachaWindow::init(pf::Node* opener) {
    // Set before anything else because setData looks for the field scene through it.
    delegate = opener;
    windowframe::TouchHandlers handlers;
    handlers.began = [this](const pf::Touch& touch) { onTouchBegan(touch); };
    handlers.moved = [this](const pf::Touch& touch) { onTouchMoved(touch); };
    handlers.ended = [this](const pf::Touch& touch) { onTouchEnded(touch); };
    // The three handlers are handed over here; browsing depends on them, as the list only scrolls
    // and does not itself update the dots and buttons.
    if (!initFrame(look().fill(), std::move(handlers))) return false;

    pf::ColorLayer* bar = windowframe::addBottomBar(*this, look().hasBarLine);
    bar->setTag(Tags::BOTTOM_BAR);
    windowframe::addExitIcon(*bar, [this](pf::MenuItem*) { exitWindow(); });

    addStandby();
    setData();
    addRareMoneyCounter();
    const pf::Size size = getContentSize();
    pf::ColorLayer* band = pf::ColorLayer::create(kBandColor, size.width, kBandHeight);
    band->setPosition(0, kBandY);
    addChild(band, 1, Tags::BAND);
    addBannerRow();

    contentLayer = pf::Layer::create();
    contentLayer->setPosition(0, kBottomBarHeight);
    addChild(contentLayer, 3);
    // Shows the first gacha. With an empty list the index is out of range, so the screen opens
    // without dots or draw buttons.
    updateContent(0);
    effectLayer = pf::Layer::create();
    effectLayer->setPosition(0, 0);
    // Above the banner row at 2 and the buttons at 3, so what the show draws here covers both.
    addChild(effectLayer, 4);

    const STRUCT_CURRENT_GAME_SET& game = runningGameOrNewGame();
    // The running game may hold several tracks joined by commas; each is faded on its own. The
    // game's record of them is left as it is, and exitWindow starts the same tracks again from it.
    for (const std::string& track : CF::toVectorString(game.current_bgms, ",")) {
        gacha::stopMusicSoftly("sound/bgm/" + track, kMusicFadeMs);
    }
    CF::playSystemBackgroundMusic(gacha::kStandbyMusicName, -1);
    return true;
}

// The picture and the mascot are independent: either may fail to load and the screen still opens.
// Both are anchored at their bottom middle, so their heights count from their feet.
void GachaWindow::addStandby() {
    const pf::Size size = getContentSize();
    if (pf::Sprite* standby = CF::createSprite(sysfile::kGachaStandbyPicture)) {
        standby->setAnchorPoint({0.5f, 0});
        standby->setPosition(size.width / 2, kBottomBarHeight);
        addChild(standby, 0, Tags::STANDBY);
    }
    if (SheetAnimation* mascot = SheetAnimation::create(sysfile::kGachaMascotSheet)) {
        mascot->setAnchorPoint({0.5f, 0});
        mascot->setPosition(size.width / 2, kBottomBarHeight + kMascotRise);
        mascot->setScale(kMascotScale);
        // Frame time and looping are set before runAnimation starts the sheet.
        mascot->delay = kMascotFrameSeconds;
        mascot->isLoop = true;
        addChild(mascot, 1, Tags::MASCOT);
        mascot->runAnimation();
    }
}

void GachaWindow::addRareMoneyCounter() {
    // The content can switch the counter off. It shows the amount at the time the window is built,
    // and a window made by reloadWindow reads it anew.
    if (!GC::IS_RARE_MONEY_VISIBLE_GACHA) return;
    const pf::Size size = getContentSize();
    pf::ColorLayer* counter = pf::ColorLayer::create(kCounterColor, kCounterSize.width, kCounterSize.height);
    // A colour layer is placed by its lower left corner, hence the half width taken off: 640 wide
    // gives 320 - 40 = 280.
    counter->setPosition(size.width / 2 - kCounterSize.width / 2, kCounterY);
    counter->addChild(CF::createMoneyLayer(runningGameOrNewGame().rare_money, CF::kTextColor,
                                           GC::IS_RARE_MONEY_UNIT_FRONT, GC::RARE_MONEY_UNIT_PATH,
                                           GC::RARE_MONEY_UNIT_STR));
    addChild(counter, 0, Tags::RARE_MONEY);
}

// Each cell is as wide as the window less the spacing at both ends, so the first and the last
// banner can also stand in the centre. At a width of 640 the cell takes 560, with 40 on either
// side.
void GachaWindow::addBannerRow() {
    const pf::Size size = getContentSize();
    // Assigned before the loop because createCell takes the cell height from listView.
    listView = pf::ListView::create(size, pf::ScrollView::Direction::Horizontal);
    listView->setClippingToBounds(false);
    listView->setTouchEnabled(true);
    // The list must let touches through: the window's own handlers follow the same drag to find
    // the centre banner.
    listView->setSwallowTouches(false);
    listView->setScrollBarEnabled(false);
    listView->setEdgeSpacing(kRowEdgeSpacing);
    listView->setPosition(size.width / 2 - listView->getContentSize().width / 2, kBottomBarHeight);
    for (size_t i = 0; i < gachaList.size(); ++i) {
        pf::Node* cell = createCell(gachaList[i].banner_file, gachaList[i].desc_file);
        // The tag is the gacha's index in gachaList. followCentreBanner hands it to updateContent,
        // so the cells must keep the list's order.
        cell->setTag(int(i));
        listView->pushBackItem(cell);
    }
    addChild(listView, 2);
}

// ---- the list ----

void GachaWindow::setData() {
    // Starting from empty lets the list be read again without doubling its rows.
    gachaList.clear();
    ReadNotes notes;
    DataBase::withConnection([&](sqlite3* db) {
        // The query names no order, so the banners stand in the order in which the database
        // returns the rows.
        forEachRow(db,
                   "SELECT no, cost, single_gacha, multi_gacha, rate_setting, banner_file, desc_file, "
                   "enable_condition, disable_condition, call_back FROM main.table_gacha ",
                   {}, [&](sqlite3_stmt* row) {
                       const RowReader reader(row, "table_gacha", notes);
                       STRUCT_GACHA_DATA gacha;
                       reader.readInt(0, gacha.no);
                       // A null cost keeps the record's default of 5; the two flags below likewise
                       // stay true when their columns are null.
                       if (sqlite3_column_type(row, 1) != SQLITE_NULL) reader.readInt(1, gacha.cost);
                       int flag = 1;
                       if (sqlite3_column_type(row, 2) != SQLITE_NULL && reader.readInt(2, flag)) gacha.single_gacha = flag != 0;
                       flag = 1;
                       if (sqlite3_column_type(row, 3) != SQLITE_NULL && reader.readInt(3, flag)) gacha.multi_gacha = flag != 0;
                       reader.readText(4, gacha.rate_setting);
                       reader.readText(5, gacha.banner_file);
                       reader.readText(6, gacha.desc_file);
                       reader.readText(7, gacha.enable_condition);
                       reader.readText(8, gacha.disable_condition);
                       reader.readText(9, gacha.call_back);
                       // A cost of 0 or less is left alone, so the discount cannot turn a free
                       // gacha into one that costs 1.
                       if (gacha.cost > 0) {
                           // Worked out in long long because a negative variable raises the price
                           // and could pass the int range.
                           const long long discounted =
                               (long long)gacha.cost - CF::toInt(CF::getVariable(kDiscountVariable));
                           // A priced gacha never drops below 1. A cost of 5 with a discount of 2
                           // becomes 3; with a discount of 9 it would be -4 and becomes 1.
                           gacha.cost = int(std::clamp<long long>(discounted, 1, INT_MAX));
                       }
                       gachaList.push_back(std::move(gacha));
                   });
    });
    notes.log("gacha list");

    const Dungeon* field = windowframe::fieldSceneOf(delegate);
    // With an opener other than the field scene, every row stays in the list and the file names
    // keep their unexpanded form.
    if (!field) return;
    // A gacha stays when its enable condition holds and its disable condition does not. An empty
    // disable condition is never evaluated, so it cannot hide the gacha.
    std::erase_if(gachaList, [field](const STRUCT_GACHA_DATA& gacha) {
        return !field->isIfs(gacha.enable_condition) ||
               (!gacha.disable_condition.empty() && field->isIfs(gacha.disable_condition));
    });
    // Only the gachas that are left get their file names expanded, before createCell loads
    // pictures by them.
    for (STRUCT_GACHA_DATA& gacha : gachaList) {
        CF::conversionString(gacha.banner_file);
        CF::conversionString(gacha.desc_file);
    }
}

pf::Node* GachaWindow::createCell(const std::string& bannerFile, const std::string& descFile) {
    // Falls back to the window's height when there is no list yet.
    const float height = listView ? listView->getContentSize().height : getContentSize().height;
    pf::Node* cell = pf::Node::create();
    cell->setContentSize({getContentSize().width - 2 * kRowEdgeSpacing, height});
    const float width = cell->getContentSize().width;

    pf::ImageMenuItem* banner =
        gacha::imageButton(CF::createSprite(bannerFile), CF::createSprite(bannerFile), [this, descFile](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kDecisionSound);
            popUpHtmlWindow(descFile);
        });
    // Without a picture the cell stays empty but keeps its width and its place in the row, so tags
    // and list indexes still agree.
    if (!banner) return cell;
    const float pictureHeight = banner->getContentSize().height;
    // Brings every banner to a height of 126 whatever its picture's size: one 252 high is scaled
    // by 0.5. A height of 0 keeps scale 1 and avoids the division.
    const float scale = pictureHeight > 0 ? kBannerHeight / pictureHeight : 1;
    banner->setScale(scale);
    banner->setAnchorPoint({0.5f, 0});
    banner->setPosition(width / 2, kBannerY);
    CTableViewMenu* menu = CTableViewMenu::createWithArray({banner});
    menu->setPosition(0, 0);
    cell->addChild(menu);

    pf::Label* more = CF::createLabelBold(shownText::kGachaMore, 64);
    more->setAnchorPoint({1, 0});
    // The content size is unscaled, so it is multiplied by the scale to find the banner's visible
    // right edge; the label ends 30 short of it.
    more->setPosition(banner->getPositionX() + banner->getContentSize().width * scale / 2 - kMoreInset,
                      banner->getPositionY() - kMoreDrop);
    more->enableOutline({CF::kDarkColor, 255}, 8);
    cell->addChild(more, 1);
    return cell;
}

// ---- the page dots and the draw buttons ----

void GachaWindow::updateContent(int index) {
    // This check also covers the empty list, for which no index is valid.
    if (index < 0 || index >= int(gachaList.size())) return;
    gachaIndex = index;
    // Removes the previous gacha's dots and buttons together. Nothing else that has to last may be
    // put in contentLayer.
    contentLayer->removeAllChildren();
    const float width = getContentSize().width;
    const int count = int(gachaList.size());
    for (int k = 0; k < count; ++k) {
        pf::Sprite* dot = CF::createSprite("page_dot.png");
        if (!dot) continue;
        // Centres the row of dots. Three dots at a width of 640 stand at 304, 320 and 336.
        dot->setPosition(k * kDotStep + kDotStep / 2 + width / 2 - count * kDotStep / 2, kDotY);
        dot->setColor(k == index ? CF::kTextColor : kDotOff);
        contentLayer->addChild(dot);
    }

    const STRUCT_GACHA_DATA& gacha = gachaList[size_t(index)];
    // Adds the button outside its final place and moves it in, so each call of updateContent plays
    // the slide again.
    const auto slideIn = [this](Window* button, float fromX, float toX) {
        if (!button) return;
        button->setPosition(fromX, 0);
        contentLayer->addChild(button);
        button->runAction(pf::act::moveTo(kButtonSlideSeconds, {toX, 0}));
    };
    if (gacha.single_gacha) {
        // The same figure goes into the label and into the test for enough money, so the two
        // cannot differ.
        const int price = priceOf(gacha, false);
        Window* button = createGachaButton(shownText::kGachaSingleTitle,
                                           gacha::formatted(shownText::kGachaSinglePrice, price), price, gacha, false);
        // Comes in from beyond the left edge and stops two frame insets past it; the ten-draw
        // button mirrors this on the right. With an inset of 8 and a width of 640 they end at x =
        // -16 and x = 496.
        if (button) slideIn(button, -kButtonSize.width, -2.0f * frameInset(*button));
    }
    if (gacha.multi_gacha) {
        const int price = priceOf(gacha, true);
        Window* button = createGachaButton(shownText::kGachaTenTitle,
                                           gacha::formatted(shownText::kGachaTenPrice, price), price, gacha, true);
        if (button) slideIn(button, width, width - kButtonSize.width + 2.0f * frameInset(*button));
    }
}

Window* GachaWindow::createGachaButton(const std::string& title, const std::string& priceText, int price,
                                       const STRUCT_GACHA_DATA& gacha, bool tenDraw) {
    Window* panel = Window::create(kPanelColor, kButtonSize.width, kButtonSize.height, Window::FRAME_THICK);
    if (!panel) return nullptr;
    pf::Label* titleLabel = CF::createLabelBold(title, 64);
    titleLabel->setPosition(kButtonSize.width / 2, kButtonSize.height * 0.65f);
    panel->contentLayer->addChild(titleLabel);
    pf::Label* priceLabel = CF::createLabel(priceText, 64);
    priceLabel->setAnchorPoint({0, 0.5f});
    priceLabel->setPosition(26, kButtonSize.height * 0.25f);
    panel->contentLayer->addChild(priceLabel);
    // Without the icon the price still shows. The icon's foot is set level with the lower edge of
    // the price text, whose scale has to be counted in.
    if (pf::Sprite* icon = CF::createSprite(GC::RARE_MONEY_UNIT_PATH)) {
        icon->setAnchorPoint({0, 0});
        icon->setPosition(kButtonSize.width / 2, priceLabel->getPositionY() -
                                                     priceLabel->getContentSize().height * priceLabel->getScaleY() / 2);
        panel->contentLayer->addChild(icon);
    }

    // A copy, because the parameter refers to an element of gachaList and the tap happens after
    // this method has returned.
    const STRUCT_GACHA_DATA chosen = gacha;
    pf::Menu* menu = gacha::addInvisibleButton(*panel, [this, chosen, tenDraw](pf::MenuItem*) {
        CF::playSystemEffect(sysfile::kDecisionSound);
        askToDraw(chosen, tenDraw);
    });
    // Having exactly the price is enough. The check uses the money at the time the button is built
    // and disables the menu, so askToDraw cannot be reached from a button that is too dear.
    if (runningGameOrNewGame().rare_money < price) {
        menu->setEnabled(false);
        panel->setFrameColor(kShortColor);
        titleLabel->setColor(kShortColor);
        priceLabel->setColor(kShortPriceColor);
    }
    return panel;
}

void GachaWindow::askToDraw(const STRUCT_GACHA_DATA& gacha, bool tenDraw) {
    const int price = priceOf(gacha, tenDraw);
    const int rareMoney = runningGameOrNewGame().rare_money;
    char text[256];
    // The question shows the number of draws, the money now and the money left: 30 with a price of
    // 5 leaves 25. The difference is taken in long long and held at INT_MIN, and text beyond 255
    // bytes is cut.
    std::snprintf(text, sizeof text, shownText::kGachaQuestion, tenDraw ? kTenDraw : 1, rareMoney,
                  int(std::max<long long>((long long)rareMoney - price, INT_MIN)));
    // Asking takes no money; only the first answer goes on to doGacha. Both answers take the
    // confirmation away by its tag.
    pf::Layer* confirm = CF::createConfirmWindow(
        CF::kDarkColor, text, {},
        [this, tenDraw](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kDecisionSound);
            removeChildByTag(Tags::CONFIRM);
            doGacha(tenDraw);
        },
        [this](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kCancelSound);
            removeChildByTag(Tags::CONFIRM);
        },
        0);
    addChild(confirm, Zs::CONFIRM, Tags::CONFIRM);
    confirm->setPosition(0, 0);

    auto* message = dynamic_cast<Window*>(confirm->getChildByTag(CF::CONFIRM_MESSAGE_TAG));
    // Without the message panel the question still works, just without the warning about saving.
    if (!message) return;
    for (pf::Node* child : message->contentLayer->getChildren()) {
        auto* label = dynamic_cast<pf::Label*>(child);
        if (!label) continue;
        label->setString(label->getString() + "\n\n" + shownText::kGachaSaveWarning);
        // Only the appended last line: back from the last letter to the line break before it.
        for (int i = label->getStringLength() - 1; i >= 0; --i) {
            pf::Node* letter = label->getLetter(i);
            if (!letter) break;
            letter->setColor(kWarningColor);
        }
    }
}

// ---- the description ----

void GachaWindow::popUpHtmlWindow(const std::string& descFile) {
    // The pop-up is one dimmed layer that holds everything, so removing that layer closes it
    // whole, page and animation included.
    const pf::Size size = getContentSize();
    pf::ColorLayer* popUp = pf::ColorLayer::create(kDimColor, size.width, size.height);
    popUp->setPosition(0, 0);
    // Both closing buttons use the same callback, which holds this plain pointer. Being children
    // of the layer, they do not hold it alive themselves.
    pf::Node* layer = popUp;
    const auto close = [layer](pf::MenuItem*) {
        CF::playSystemEffect(sysfile::kCancelSound);
        layer->removeFromParent();
    };
    // An invisible button as large as the screen, below the panel, so a tap beside the panel
    // closes the description.
    pf::MenuItem* closer =
        pf::ImageMenuItem::create(pf::ColorLayer::create({0, 0, 0, 0}, size.width, size.height), nullptr, close);
    closer->setPosition(size.width / 2, size.height / 2);
    pf::Menu* closerMenu = pf::Menu::create({closer});
    closerMenu->setPosition(0, 0);
    popUp->addChild(closerMenu);

    const pf::Size panelSize(size.width - 20, size.height - kPopUpTop - kBottomBarHeight);
    Window* panel = Window::create(kPanelColor, panelSize.width, panelSize.height, Window::FRAME_THICK);
    // Of the 60 units kept free in height, 24 lie between the bar and the panel and 36 above it;
    // the 20 in width are split evenly.
    panel->setPosition(20 * 0.5f, kPopUpTop * 0.4f + kBottomBarHeight);
    popUp->addChild(panel, 1);
    const pf::Vec2 middle(panelSize.width / 2, panelSize.height / 2);

    // A description is either a picture shown directly or a page for the web view. Only the page
    // gets the loading sign.
    if (extensionOf(descFile) == ".png") {
        if (pf::Sprite* picture = CF::createSprite(descFile)) {
            picture->setPosition(middle);
            panel->contentLayer->addChild(picture);
        }
    } else if (pf::Sprite* loading = CF::createSprite(sysfile::kNowLoadingPicture)) {
        // The texture's height is taken as the side of a square frame, and the sign uses two such
        // frames lying side by side.
        const float side = loading->getTexture()->getContentSize().height;
        loading->setTextureRect(pf::Rect(0, 0, side, side));
        loading->setPosition(middle);
        loading->setScale(kLoadingScale);
        panel->contentLayer->addChild(loading);
        loading->runAction(pf::act::repeatForever(pf::act::sequence(
            {pf::act::delay(kLoadingFlipSeconds), pf::act::callbackWithTarget([side](pf::Node* node) {
                 auto* sprite = static_cast<pf::Sprite*>(node);
                 // Switches between the left frame at x = 0 and the right one at x = side, every
                 // 0.2 seconds for as long as the pop-up is open.
                 const float x = sprite->getTextureRect().origin.x > 0 ? 0 : side;
                 sprite->setTextureRect(pf::Rect(x, 0, side, side));
             })})));
        pf::Label* caption = CF::createLabel(shownText::kGachaLoading, 64);
        // Starts at the upper edge of the scaled picture and adds one caption height, so the text
        // stands clear above it.
        caption->setPosition(middle.x, middle.y + side * kLoadingScale / 2 +
                                           caption->getContentSize().height * caption->getScaleY());
        panel->contentLayer->addChild(caption);
    }
    // Tested again rather than joined to the branch above, so that the page is also made when the
    // loading picture is missing.
    if (extensionOf(descFile) != ".png") {
        pf::WebView* page = pf::WebView::create();
        const float inset = float(frameInset(*panel));
        page->setAnchorPoint({0, 0});
        page->setContentSize({panelSize.width - 2 * inset, panelSize.height - 2 * inset});
        page->setPosition(inset, inset);
        // Hidden until its loading has finished, so the loading sign behind it can be seen
        // meanwhile.
        page->setVisible(false);
        page->setOnDidFinishLoading([](pf::WebView& view, const std::string&) { view.setVisible(true); });
        // Addresses that contain the description's file name load in the view; others are handed
        // to openUrl and refused here by returning false. With an empty file name every address
        // loads in the view.
        page->setOnShouldStartLoading([descFile](pf::WebView&, const std::string& address) {
            if (descFile.empty() || address.find(descFile) != std::string::npos) return true;
            CF::openUrl(address);
            return false;
        });
        panel->contentLayer->addChild(page);
        // Called last, so that both handlers are already in place for this first load.
        page->loadFile(descFile);
    }

    pf::ImageMenuItem* closeButton =
        gacha::imageButton(CF::createSprite("window_close.png"), CF::createSprite("window_close.png"), close);
    if (closeButton) {
        const pf::Size button = closeButton->getContentSize();
        // The button's right edge lines up with the panel's, and its lower edge overlaps the
        // panel's top by 6.
        closeButton->setPosition(panel->getPositionX() + panelSize.width - button.width / 2,
                                 panel->getPositionY() + panelSize.height + button.height / 2 - 6);
        pf::Menu* menu = pf::Menu::create({closeButton});
        menu->setPosition(0, 0);
        popUp->addChild(menu);
    }
    addChild(popUp, Zs::DESCRIPTION);
}

// ---- browsing ----

void GachaWindow::followCentreBanner() {
    if (!listView) return;
    pf::Node* centre = listView->itemAtViewCentre();
    if (centre && centre->getTag() != gachaIndex) updateContent(centre->getTag());
}

void GachaWindow::onTouchMoved(const pf::Touch&) {
    // While a draw is running or okShown is set, dragging must not rebuild the draw buttons.
    if (drawing || okShown) return;
    followCentreBanner();
}

void GachaWindow::onTouchEnded(const pf::Touch&) {
    if (drawing || !listView) return;
    // Brings the buttons up to date with the last position before the row snaps, as the final move
    // may have changed the centre.
    followCentreBanner();
    pf::Node* centre = listView->itemAtViewCentre();
    if (!centre) return;
    const ssize_t index = listView->indexOfItem(centre);
    // Lines up the middle of the cell with the middle of the view within 0.2 seconds. The index is
    // negative when the list does not hold the item, and then nothing scrolls.
    if (index >= 0) listView->scrollItemTo(size_t(index), {0.5f, 0}, {0.5f, 0}, kSnapSeconds);
}

// ---- reloading and closing ----

void GachaWindow::reloadWindow() {
    pf::Node* parent = getParent();
    // The fresh window runs the whole of init: it reads the gachas and the money again, starts at
    // the first banner and restarts the standby music.
    GachaWindow* fresh = create(delegate);
    if (fresh && delegate) {
        // Takes over this window's order and tag, so the opener finds the new window under the
        // same tag.
        delegate->addChild(fresh, getLocalZOrder(), getTag());
        fresh->setPosition(getPosition());
        // Carried over because exitWindow reports it when the fresh window closes.
        fresh->openedByEvent = openedByEvent;
    }
    // The last use of this window: it may go with its removal.
    if (parent) removeFromParent();
}

void GachaWindow::exitWindow() {
    // Holds the window until the method ends, since reporting the closing or removing it from its
    // parent may drop the last other reference.
    pf::RefPtr<pf::Node> keep(this);
    CF::playSystemEffect(look().closingSound);
    gacha::stopMusicSoftly(gacha::kStandbyMusicRecord, kMusicFadeMs);
    const STRUCT_CURRENT_GAME_SET& game = runningGameOrNewGame();
    // Restores the tracks that init faded out, with the loop count, volume and effect the running
    // game has on record.
    CF::playBackgroundMusic(game.current_bgms, game.current_bgm_loop_count, game.current_bgms_volume,
                            game.current_bgms_effect);
    // The opener is told while this window is still attached; the removal comes last.
    windowframe::reportClosing(look(), delegate, openedByEvent);
    removeFromParent();
}

void GachaWindow::doCallBack(const std::string& commands) {
    // Commands run only when the opener is the field scene; with another opener, or none, they are
    // dropped.
    if (Dungeon* field = windowframe::fieldSceneOf(delegate)) field->runCallBackEvent(commands);
}
