/*
 * Reads the achievements into memory, lists them in a table and opens one pop-up at a time over
 * that list: the detail, the question about an ad, or the hint page. Setting up runs from the
 * database through the variables to the row texts, then to the counter and the table, because each
 * stage uses the result of the one before. Rows are built once and refilled from `achievements`
 * when a cell is reused. The pop-ups share one tag, while `shownDetail` and `hintPath` outlive
 * them and tell the next pop-up which achievement it belongs to.
 */
#include "windows/AchievementWindow.h"

#include <algorithm>
#include <cstdio>

#include "data/DataBase.h"
#include "data/Flags.h"
#include "data/GC.h"
#include "data/RowReader.h"
#include "data/RunningGame.h"
#include "data/SaveLoad.h"
#include "data/Variables.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "platform/widgets/WebView.h"
#include "text/Letters.h"
#include "text/TagString.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/CTableView.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/ShareBar.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"
#include "windows/WindowFrame.h"

namespace {

using Achievement = AchievementWindow::STRUCT_ACHIEVEMENT_DATA;
using Tags = AchievementWindow::Tags;

const windowframe::WindowLook& look() { return windowframe::lookOf(windowframe::WindowKind::Achievement); }

constexpr const char* kVariablesSql = "SELECT variable_name, variable_value FROM save.table_global_variable";
// The left join keeps achievements that have no row in the save table; their last two columns come
// back as NULL and end up as false. `readAchievement` reads the columns by position, so a change
// of their order here must be made there too.
constexpr const char* kAchievementsSql =
    "SELECT _1.no, _1.name, _1.file_source, _1.detail, _1.is_hidden, _1.hint, _2.is_get, _2.is_hint "
    "FROM main.table_achievement AS _1 LEFT JOIN save.table_achievement AS _2 ON _1.no = _2.no ORDER BY _1.no ASC";
constexpr int kShownNameLetters = 14;

constexpr pf::Color3B kWhite{255, 255, 255};
constexpr pf::Color3B kGrey{166, 166, 166};
constexpr pf::Color3B kUnobtainedTint{32, 32, 32};
constexpr pf::Color4B kRowPanelColor{0, 0, 0, 0};
constexpr pf::Color4B kPanelColor{34, 34, 34, 240};
constexpr pf::Vec2 kGenericIconAt{30, 27};
constexpr pf::Vec2 kOwnIconAt{30, 30};
constexpr float kRowNameX = 60;
// Half of kRowHeight, so the name sits in the vertical middle of the row; the two must change
// together.
constexpr float kRowNameY = 30;
constexpr float kDetailSideRoom = 32;
constexpr float kDetailTextRoom = 30;
constexpr float kDetailLeastHeight = 100;
constexpr float kDetailRise = 10;
constexpr float kShareBarHeight = 60;
constexpr float kButtonRoom = 40;
constexpr float kButtonHeight = 44;
constexpr float kButtonSlideSeconds = 0.07f;
constexpr int kPageOrder = 100;
constexpr float kLoadingScale = 1.25f;
constexpr float kLoadingFrameSeconds = 0.2f;

// False just for an achievement that is hidden and not yet obtained, which keeps its question
// marks in the list.
bool shows(const Achievement& row) { return row.is_get || !row.is_hidden; }

// The content size leaves the node's scale out, so it is multiplied in here; panels sized from
// labels would otherwise not fit the text as drawn.
pf::Size shownSize(const pf::Node& node) {
    const pf::Size& size = node.getContentSize();
    return {size.width * node.getScaleX(), size.height * node.getScaleY()};
}

// Null both without a game and with one whose variables are already filled. The second case
// matters: a game being played must not have its values overwritten by defaults or emptied when
// the window closes.
STRUCT_CURRENT_GAME_SET* gameWithoutVariables() {
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    return game && game->variables.empty() ? game : nullptr;
}

// The content's defaults and the cross-game variables, for the texts to expand; nothing is
// written back.
void loadVariables() {
    // The defaults go in first so that the stored cross-game values are set on top of them; the
    // other way round the defaults would replace what was stored.
    CF::initVariable();
    DataBase::withConnection([](sqlite3* db) {
        forEachRow(db, kVariablesSql, {}, [](sqlite3_stmt* row) {
            ReadNotes notes;
            const RowReader reader(row, "table_global_variable", notes);
            std::string name;
            std::string value;
            reader.readText(0, name);
            reader.readText(1, value);
            CF::setGlobalVariable(name, value, false, false);
        });
    });
}

// The variables must be filled before this runs, since name and detail are expanded here once and
// kept as finished text. The hint is kept as it was read.
Achievement readAchievement(const RowReader& reader) {
    Achievement row;
    reader.readInt(0, row.no);
    reader.readText(1, row.name);
    reader.readText(2, row.file_source);
    reader.readText(3, row.detail);
    int flag = 0;
    if (reader.readInt(4, flag)) row.is_hidden = flag != 0;
    reader.readText(5, row.hint);
    // Cleared before the next read, so a flag from the previous column cannot carry over into this
    // one.
    flag = 0;
    if (reader.readInt(6, flag)) row.is_get = flag != 0;
    flag = 0;
    if (reader.readInt(7, flag)) row.is_hint = flag != 0;
    CF::conversionString(row.name);
    CF::conversionString(row.detail);
    // Shortened after the expansion, so the limit of 14 counts the letters really shown, not those
    // of a placeholder. For a hidden row the question marks set by `reset` stay in place.
    if (shows(row)) row.shown_name = CF::omitStr(row.name, kShownNameLetters);
    return row;
}

// A transparent item over the panel's face that lights up while pressed.
pf::MenuItem* addFaceButton(Window& panel, int order, const pf::MenuItem::Callback& onTap) {
    const pf::Rect inner = panel.getInnerRect();
    // The normal face has opacity 0 and the pressed one 128, so the panel underneath stays visible
    // in both states. Both have the same size, so the face does not shift when pressed.
    pf::MenuItem* item = pf::ImageMenuItem::create(
        pf::ColorLayer::create({255, 255, 255, 0}, inner.size.width, inner.size.height),
        pf::ColorLayer::create({255, 255, 255, 128}, inner.size.width, inner.size.height), onTap);
    item->setPosition(inner.origin);
    pf::Menu* menu = pf::Menu::create({item});
    // At the origin, so the item's position counts directly in the background layer's space, the
    // one `getInnerRect` answers in.
    menu->setPosition(0, 0);
    panel.backgroundLayer->addChild(menu, order);
    return item;
}

// A captioned button panel as wide as its caption and some room.
Window* captionedButton(const std::string& caption, int frameKind, pf::Label*& label) {
    // `label` is set even when the panel cannot be made, so callers must test the returned panel
    // and not the label. A caption 100 wide gives a button of 140 by 44.
    label = CF::createLabel(caption, 64);
    Window* button =
        Window::create(kPanelColor, shownSize(*label).width + kButtonRoom, kButtonHeight, Window::Frame(frameKind));
    if (!button) return nullptr;
    label->setHorizontalAlignment(pf::TextAlign::Center);
    label->setPosition(button->getContentSize().width / 2, button->getContentSize().height / 2);
    button->contentLayer->addChild(label);
    return button;
}

// Every other step shows the sheet's first frame, the steps between its second.
void runLoadingFrames(pf::Sprite& sprite) {
    // The frames are squares lying side by side, so the sheet's height is the side of one frame.
    // Without a texture the side is 0 and nothing is shown.
    const float side = sprite.getTexture() ? sprite.getTexture()->getContentSize().height : 0;
    sprite.setTextureRect(pf::Rect(0, 0, side, side));
    pf::Sprite* target = &sprite;
    sprite.runAction(pf::act::repeatForever(pf::act::sequence({
        pf::act::callback([target] {
            pf::Rect rect = target->getTextureRect();
            // Flips between the two frames: with a sheet 32 high, x goes 0, 32, 0 and so on. The
            // callback stands before the delay, so the first flip comes at once and each frame
            // then stays for 0.2 seconds.
            rect.origin.x = rect.origin.x > 0 ? 0 : rect.size.width;
            target->setTextureRect(rect);
        }),
        pf::act::delay(kLoadingFrameSeconds),
    })));
}

}  // namespace

// Goes through `reset` because the generic icon's path is not among the member defaults; a fresh
// record and a reset one are therefore the same.
AchievementWindow::STRUCT_ACHIEVEMENT_DATA::STRUCT_ACHIEVEMENT_DATA() { reset(); }

void AchievementWindow::STRUCT_ACHIEVEMENT_DATA::reset() {
    no = 0;
    name.clear();
    shown_name = shownText::kQuestHiddenName;
    file_source = GC::MENU_ACHIEVEMENT_PATH;
    detail.clear();
    is_hidden = false;
    is_get = false;
    is_hint = false;
    hint.clear();
}

AchievementWindow* AchievementWindow::create() {
    // `init` is protected, and the lambda can call it because it is written inside a member of the
    // class.
    return make(new (std::nothrow) AchievementWindow(), [](AchievementWindow& w) { return w.init(); });
}

bool AchievementWindow::init() {
    ready = false;
    if (!initFrame(look().fill())) return false;
    pf::ColorLayer* bottomBar = windowframe::addBottomBar(*this, look().hasBarLine);
    bottomBar->setTag(Tags::BOTTOM_BAR);
    windowframe::addExitIcon(*bottomBar, [this](pf::MenuItem*) { exitWindow(); });
    // Must come before the counter and the table, which both read `achievements`.
    setData();

    const long obtained =
        long(std::count_if(achievements.begin(), achievements.end(), [](const Achievement& a) { return a.is_get; }));
    char counter[64];
    // Shown as the caption's second line, for example "3／40" with three of forty obtained. Hidden
    // achievements count in the total as well.
    std::snprintf(counter, sizeof counter, "%d／%ld", int(obtained), long(achievements.size()));
    const windowframe::CaptionBar top = windowframe::addCaptionBar(*this, GC::MENU_ACHIEVEMENT_NAME + "\n" + counter);
    top.caption->setHorizontalAlignment(pf::TextAlign::Center);

    tableView = windowframe::addListTable(*this, *this, *this, windowframe::listAreaBelow(*this, top.bar));
    // `ready` is still false here, so cells refreshed during this load make no sound. A missing
    // table does not fail the set-up; the window then opens with its bars alone.
    if (tableView) tableView->reloadData();
    ready = true;
    return true;
}

void AchievementWindow::setData() {
    achievements.clear();
    loadedVariables = false;
    // Has to happen before the rows are read, because their texts are expanded on reading.
    // `loadedVariables` records that the values came from here, and `exitWindow` relies on it to
    // decide whether to empty them.
    if (gameWithoutVariables()) {
        loadedVariables = true;
        loadVariables();
    }
    // Shared by all rows and logged once after the last one, instead of row by row.
    ReadNotes notes;
    DataBase::withConnection([&](sqlite3* db) {
        forEachRow(db, kAchievementsSql, {}, [&](sqlite3_stmt* row) {
            achievements.push_back(readAchievement(RowReader(row, "table_achievement", notes)));
        });
    });
    notes.log("achievements");
}

void AchievementWindow::exitWindow() {
    // Variables that were there before the window opened are left alone. The game is looked up
    // anew, as the window keeps no pointer to it.
    if (loadedVariables) {
        if (STRUCT_CURRENT_GAME_SET* game = runningGame()) game->variables.clear();
    }
    windowframe::exitWindow(*this, look(), delegate, false);
}

// ---- the table ----

ssize_t AchievementWindow::numberOfCellsInTableView(pf::TableView*) { return ssize_t(achievements.size()); }

pf::Size AchievementWindow::cellSizeForTable(pf::TableView*) { return {getContentSize().width, kRowHeight}; }

// Makes the child nodes first and then fills them, so a new cell goes through the same
// `refreshRow` as a reused one.
void AchievementWindow::buildCell(pf::TableView&, pf::TableViewCell& cell, ssize_t index) {
    buildRow(cell);
    refreshRow(cell, achievements.at(size_t(index)));
}

// Called for a cell that already has its children: it changes their contents and adds none. The
// roll sound belongs here, so it accompanies rows that come up while scrolling.
void AchievementWindow::refreshCell(pf::TableView&, pf::TableViewCell& cell, ssize_t index) {
    const Achievement& row = achievements.at(size_t(index));
    if (ready) CF::playSystemEffect(sysfile::kRollSound);
    refreshRow(cell, row);
}

// Puts in nothing that depends on the achievement; the tags given here are how `refreshRow` finds
// the nodes again. A panel or icon that could not be made is left out, and `refreshRow` tests for
// that.
void AchievementWindow::buildRow(pf::TableViewCell& cell) const {
    const float width = getContentSize().width;
    float nameX = kRowNameX;
    if (Window* panel = Window::create(kRowPanelColor, width, kRowHeight, Window::FRAME_THIN)) {
        panel->setPosition(0, 0);
        cell.addChild(panel, 0, Tags::ROW_PANEL);
        windowframe::addRowHighlight(*panel, {255, 255, 255, 128}, Tags::ROW_HIGHLIGHT);
        // Moves the name clear of the frame. Without a panel there is no frame, and the name
        // starts at kRowNameX itself.
        nameX += float(panel->param.border + panel->param.margin);
    }
    if (pf::Sprite* generic = CF::createSprite(GC::MENU_ACHIEVEMENT_PATH)) {
        generic->setPosition(kGenericIconAt);
        cell.addChild(generic, 0, Tags::ROW_GENERIC_ICON);
    }
    // Starts with the generic picture merely as a placeholder; `refreshRow` swaps the texture and
    // decides which of the two icons is visible.
    if (pf::Sprite* own = CF::createSprite(GC::MENU_ACHIEVEMENT_PATH)) {
        own->setPosition(kOwnIconAt);
        cell.addChild(own, 0, Tags::ROW_OWN_ICON);
    }
    pf::Label* name = CF::createLabel("", 64);
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(nameX, kRowNameY);
    cell.addChild(name, 0, Tags::ROW_NAME);
}

// The cell may have shown another achievement before, so colours, visibility and text are set for
// both outcomes and not just for the obtained one. A property changed in one case alone would stay
// behind on the next row.
void AchievementWindow::refreshRow(pf::TableViewCell& cell, const Achievement& row) const {
    const pf::Color3B& frame = row.is_get ? kObtainedColor : kWhite;
    if (auto* panel = dynamic_cast<Window*>(cell.getChildByTag(Tags::ROW_PANEL))) panel->setFrameColor(frame);

    // Made for its texture and rectangle and never added to the cell. It stays null for an
    // unobtained achievement, an empty path or a picture that cannot be loaded, and the generic
    // icon stands in.
    pf::Sprite* loaded = nullptr;
    if (row.is_get && !row.file_source.empty()) {
        loaded = pf::Sprite::create(row.file_source);
        if (loaded) loaded->setNearestNeighbour(true);
    }
    if (auto* own = dynamic_cast<pf::Sprite*>(cell.getChildByTag(Tags::ROW_OWN_ICON))) {
        if (loaded) {
            own->setTexture(loaded->getTexture());
            own->setTextureRect(loaded->getTextureRect());
            own->setNearestNeighbour(true);
        }
        own->setVisible(loaded != nullptr);
    }
    if (pf::Node* generic = cell.getChildByTag(Tags::ROW_GENERIC_ICON)) {
        // An obtained achievement whose own picture is missing shows the generic icon in full
        // colour; an unobtained one shows it nearly black.
        generic->setColor(row.is_get ? kWhite : kUnobtainedTint);
        generic->setVisible(loaded == nullptr);
    }
    if (auto* name = dynamic_cast<pf::Label*>(cell.getChildByTag(Tags::ROW_NAME))) {
        name->setString(row.shown_name);
        name->setColor(row.is_get ? kObtainedColor : kGrey);
    }
}

void AchievementWindow::tableCellTouched(pf::TableView*, pf::TableViewCell* cell) {
    if (cell) popUpDetailWindow(long(cell->getIdx()), true);
}

pf::Node* AchievementWindow::highlightOf(pf::TableViewCell* cell) const {
    return windowframe::rowHighlightOf(cell, Tags::ROW_PANEL, Tags::ROW_HIGHLIGHT);
}

// ---- the detail ----

void AchievementWindow::popUpDetailWindow(long index, bool withSound) {
    // Also catches the -1 that `shownDetail` holds before a detail has been opened, and an empty
    // list.
    if (index < 0 || size_t(index) >= achievements.size()) return;
    shownDetail = index;
    // Callers coming back from the question or the hint page pass false, because they have just
    // played the cancel sound.
    if (withSound) CF::playSystemEffect(sysfile::kDecisionSound);
    const Achievement& row = achievements[size_t(index)];
    pf::Layer* popUp = windowframe::addDetailPopUp(*this);

    const pf::Color3B& frameColor = row.is_get ? kObtainedColor : kWhite;
    const pf::Color3B& nameColor = row.is_get ? kObtainedColor : kGrey;
    const bool hidden = !row.is_get && row.is_hidden;
    // An achievement that may be named gets its full name here, not the shortened one from the
    // list.
    pf::Label* name = CF::createLabel(hidden ? row.shown_name : row.name, 64);
    pf::Label* detail = CF::createLabel(hidden ? shownText::kAchievementHiddenDetail : row.detail, 64);
    // The panel is two parts stacked, each as high as its text plus 30 but at least 100. A name 24
    // high gives an upper part of 100 and a detail 150 high a lower part of 180, so the panel is
    // 280 high.
    const float upper = std::max(shownSize(*name).height + kDetailTextRoom, kDetailLeastHeight);
    const float lower = std::max(shownSize(*detail).height + kDetailTextRoom, kDetailLeastHeight);
    const pf::Size size = getContentSize();
    Window* panel = Window::create(kPanelColor, size.width - kDetailSideRoom, upper + lower, Window::FRAME_THIN);
    if (!panel) return;
    const pf::Size panelSize = panel->getContentSize();
    panel->setPosition((size.width - panelSize.width) / 2, (size.height - panelSize.height) / 2 + kDetailRise);
    popUp->addChild(panel);
    panel->addHorizontalLine({panelSize.width, float(panel->param.border)}, {0, lower});
    // Set after the separator was added, so one call colours both the frame and the line.
    panel->setFrameColor(frameColor);

    name->setHorizontalAlignment(pf::TextAlign::Center);
    // The middle of the upper part: with 100 over 180 that is y 230.
    name->setPosition(panelSize.width / 2, upper / 2 + lower);
    name->setColor(nameColor);
    panel->contentLayer->addChild(name);
    detail->setHorizontalAlignment(pf::TextAlign::Left);
    detail->setAnchorPoint({0, 1});
    // The text origin is meant for the top of the whole panel; taking off the upper part moves it
    // to the same place below the separator. In a panel 280 high it goes from 266 to 166, which is
    // 14 below the lower part's top at 180.
    detail->setPosition(panel->param.textOrigin.x, panel->param.textOrigin.y - upper);
    panel->contentLayer->addChild(detail);

    if (row.is_get) {
        if (pf::Layer* share = CF::createAchievementSNSMenu({0, kShareBarHeight}, row.no)) {
            // Centred on the window and resting on the panel's top edge.
            share->setPosition(size.width / 2 - share->getContentSize().width / 2, panel->getPositionY() + panelSize.height);
            popUp->addChild(share);
        }
    }
    if (!row.hint.empty()) addHintButton(*popUp, row, panel->param.frame);
}

void AchievementWindow::addHintButton(pf::Node& popUp, const Achievement& row, int frameKind) {
    // Kept in the window and not in the button, since the button is removed before the question or
    // the hint page uses the path.
    hintPath = CF::getTagValue(row.hint, "ファイル名:", "\n");
    pf::Label* caption = nullptr;
    Window* button = captionedButton(CF::getTagValue(row.hint, "ボタン名:", "\n"), frameKind, caption);
    if (!button) return;
    if (row.is_hint) {
        caption->setColor(kObtainedColor);
        button->setFrameColor(kObtainedColor);
    }
    const pf::Node* bar = getChildByTag(Tags::BOTTOM_BAR);
    const float y = bar ? bar->getPositionY() + bar->getContentSize().height : windowframe::kBottomBarHeight;
    const float width = getContentSize().width;
    // Starts with one point in view at the right edge and slides in until its right frame lies
    // just outside. In a window 320 wide, a button of 140 with an inset of 4 moves from x 319 to
    // 184, so its right edge ends at 324.
    button->setPosition(width - 1, y);
    const float inset = float(button->param.border + button->param.margin);
    button->runAction(pf::act::moveTo(kButtonSlideSeconds, {width - button->getContentSize().width + inset, y}));
    addFaceButton(*button, 1, [this](pf::MenuItem*) { onHintButton(); });
    popUp.addChild(button);
}

void AchievementWindow::onHintButton() {
    CF::playSystemEffect(sysfile::kDecisionSound);
    pf::Node* popUp = getChildByTag(Tags::POP_UP);
    if (!popUp || shownDetail < 0 || size_t(shownDetail) >= achievements.size()) return;
    // The button goes with the other children; the layer itself stays for the question.
    pf::RefPtr<pf::Node> keep(popUp);
    popUp->removeAllChildren();
    // A revealed hint opens straight away; otherwise the question takes the place of the detail
    // inside the same pop-up layer.
    if (achievements[size_t(shownDetail)].is_hint) {
        popUpHintWindow(hintPath);
    } else {
        askToWatchAd(*popUp);
    }
}

void AchievementWindow::askToWatchAd(pf::Node& popUp) {
    const std::string caption = CF::getTagValue(achievements[size_t(shownDetail)].hint, "ボタン名:", "\n");
    const std::string question = std::string(shownText::kWorldMapAdQuestionLead) + caption +
                                 shownText::kWorldMapAdQuestionEnd;
    pf::Layer* confirm = CF::createConfirmWindow(
        CF::kDarkColor, question, [](pf::MenuItem*) {},
        [this](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kDecisionSound);
            removeChildByTag(Tags::POP_UP);
            CF::openAd();
            // Needs `shownDetail` to still name the achievement asked about. Marking it before the
            // page opens means the detail shown on return already has the revealed colour.
            enabledHint();
            popUpHintWindow(hintPath);
        },
        [this](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kCancelSound);
            removeChildByTag(Tags::POP_UP);
            // Declining rebuilds the detail from the record, because its nodes were removed to
            // make room for the question.
            popUpDetailWindow(shownDetail, false);
        },
        0);
    // Only the detail's own dim shows behind the question.
    pf::Node* background = confirm->getChildByTag(CF::CONFIRM_BACKGROUND_TAG);
    // The dim item lies inside the background node and carries the same tag, hence the two
    // look-ups. If either finds nothing, the question keeps its look.
    auto* dimItem = dynamic_cast<pf::ImageMenuItem*>(
        background ? background->getChildByTag(CF::CONFIRM_BACKGROUND_TAG) : nullptr);
    if (dimItem && dimItem->getNormalImage()) dimItem->getNormalImage()->setOpacity(0);
    confirm->setPosition(0, 0);
    popUp.addChild(confirm);
}

void AchievementWindow::enabledHint() {
    if (shownDetail < 0 || size_t(shownDetail) >= achievements.size()) return;
    Achievement& row = achievements[size_t(shownDetail)];
    // The record in memory changes along with the saved one, so the next tap on the button goes to
    // the page without reading the database again.
    row.is_hint = true;
    CF::setAchievementHint(row.no);
}

void AchievementWindow::popDownDetailWindow() {
    CF::playSystemEffect(sysfile::kCancelSound);
    removeChildByTag(Tags::POP_UP);
}

// ---- the hint page ----

void AchievementWindow::popUpHintWindow(const std::string& path) {
    // Keeps a single pop-up under the tag; with two, a later look-up or removal could reach the
    // wrong one. It comes before the bar is tested, so the old pop-up goes even if no page
    // follows.
    removeChildByTag(Tags::POP_UP);
    const pf::Node* bar = getChildByTag(Tags::BOTTOM_BAR);
    if (!bar) return;
    const float top = bar->getPositionY() + bar->getContentSize().height;
    const pf::Size size = getContentSize();
    // The callback handed over does nothing; the page is left through the back button.
    pf::Layer* page = windowframe::addDimLayer(*this, Tags::POP_UP, [](pf::MenuItem*) {});

    pf::Label* label = nullptr;
    if (Window* back = captionedButton(shownText::kHintPageBack, Window::FRAME_THIN, label)) {
        const float inset = float(back->param.border + back->param.margin);
        // The button hangs directly below `top`, where the page begins, so the page does not cover
        // it. As with the hint button, its right frame lies outside the window.
        back->setPosition(size.width - back->getContentSize().width + inset, top - kButtonHeight);
        addFaceButton(*back, 1, [this](pf::MenuItem*) { popDownHintWindow(); });
        page->addChild(back, kPageOrder);
    }
    if (pf::Sprite* loading = pf::Sprite::create(sysfile::kNowLoadingPicture)) {
        loading->setNearestNeighbour(true);
        loading->setScale(kLoadingScale);
        loading->setPosition(size.width * 0.5f, size.height * 0.55f);
        runLoadingFrames(*loading);
        page->addChild(loading);
    }
    pf::Label* loadingText = CF::createLabel(shownText::kHintPageLoading, 64);
    loadingText->setPosition(size.width * 0.5f, size.height * 0.65f);
    page->addChild(loadingText);
    addHintPage(*page, path, top);
}

pf::WebView* AchievementWindow::addHintPage(pf::Node& page, const std::string& path, float top) {
    const pf::Size size = getContentSize();
    pf::WebView* view = pf::WebView::create();
    view->setAnchorPoint({0, 0});
    view->setContentSize({size.width, size.height - top});
    view->setPosition(0, top);
    // Hidden until loading finishes, so the loading picture and text beneath it can be seen
    // meanwhile.
    view->setVisible(false);
    view->setOnDidFinishLoading([](pf::WebView& shown, const std::string&) { shown.setVisible(true); });
    // The page's own links stay in the view; any other address goes to the device's browser.
    view->setOnShouldStartLoading([path](pf::WebView&, const std::string& address) {
        // An empty path lets all addresses through, since there is nothing to compare with.
        // Otherwise it is enough that the address contains the path. `path` is captured by value
        // because the handler runs after this call has returned.
        if (path.empty() || address.find(path) != std::string::npos) return true;
        CF::openUrl(address);
        return false;
    });
    // Started after both handlers are set, so they are in place for the first page too.
    view->loadFile(path);
    page.addChild(view);
    return view;
}

void AchievementWindow::popDownHintWindow() {
    CF::playSystemEffect(sysfile::kCancelSound);
    removeChildByTag(Tags::POP_UP);
    // `shownDetail` still holds the achievement the page was opened from, so the user returns to
    // where they were.
    popUpDetailWindow(shownDetail, false);
}
