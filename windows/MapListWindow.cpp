/*
 * Builds a scrolling list of warp destinations and turns a touch into either a warp or a close.
 * The rows are read first because the table takes its row count and labels from them, and listArea
 * and rowsArea can be measured only once the table is loaded. A touched row is written into the
 * running game and handed on to the item window. The window's own touch handlers see to closing
 * and use the two measured areas to leave the rows to the table.
 */
#include "windows/MapListWindow.h"

#include <cmath>

#include "data/RunningGame.h"
#include "data/Variables.h"
#include "platform/graphics/Label.h"
#include "platform/input/Touch.h"
#include "text/ShownTexts.h"
#include "toolkit/CTableView.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"
#include "windows/ItemWindow.h"
#include "windows/WarpDestinations.h"
#include "windows/WindowFrame.h"

namespace {

using Tags = MapListWindow::Tags;

const windowframe::WindowLook& look() { return windowframe::lookOf(windowframe::WindowKind::MapList); }

constexpr float kPanelY = 100;
constexpr int kPanelOrder = 1;
constexpr pf::Color3B kChosenColor{255, 206, 16};
constexpr float kTextMargin = 15;
constexpr uint8_t kHighlightOpacity = 128;

Window* panelOf(pf::Node* cell) { return cell ? dynamic_cast<Window*>(cell->getChildByTag(Tags::PANEL)) : nullptr; }

}  // namespace

MapListWindow* MapListWindow::create() {
    return make(new (std::nothrow) MapListWindow(), [](MapListWindow& w) { return w.init(); });
}

bool MapListWindow::init() {
    if (!initFrame(look().fill(), windowframe::touchHandlersOf(*this))) return false;
    setData();

    const float width = getContentSize().width;
    Window* panel = Window::create({0, 0, 0, 0}, width, width, Window::FRAME_THIN);
    // A missing panel or table does not fail the set-up: the window still opens, without a list
    // and with both areas unmeasured.
    if (!panel) return true;
    panel->setPosition(0, kPanelY);
    addChild(panel, kPanelOrder);
    const pf::Size panelSize = panel->getContentSize();
    // y counts upwards from the panel's foot. In a panel 320 high the caption starts at 260, and
    // the table gets the 260 below it: four rows of 60 and part of a fifth.
    const float captionY = panelSize.height - kCaptionHeight;
    panel->addHorizontalLine({panelSize.width, float(panel->param.border)}, {0, captionY});
    pf::ColorLayer* caption = pf::ColorLayer::create({0, 0, 0, 255}, panelSize.width, kCaptionHeight);
    caption->setPosition(0, captionY);
    panel->addChild(caption);
    pf::Label* captionLabel = CF::createLabel(shownText::kWarpListCaption, 64);
    captionLabel->setPosition(panelSize.width / 2, kCaptionHeight / 2);
    caption->addChild(captionLabel);

    tableView = windowframe::addListTable(*this, *this, *this,
                                          pf::Rect(panel->getPosition(), {panelSize.width, captionY}));
    if (!tableView) return true;
    tableView->setTag(Tags::TABLE);
    tableView->reloadData();

    const pf::Size view = tableView->getViewSize();
    const pf::Size content = tableView->getContainerSize();
    listArea = pf::Rect(tableView->getPosition(), view);
    // A list shorter than its view hangs from the top. With a view of 260 and two rows (120),
    // rowsArea starts 140 above the list's foot, and a tap in those 140 may close the window. A
    // longer list fills the view, so both areas are the same.
    rowsArea = content.height < view.height
                   ? pf::Rect(listArea.origin.x, listArea.origin.y + view.height - content.height, content.width,
                              content.height)
                   : listArea;
    return true;
}

// Starts from an empty list, so a second call does not double the rows. The table needs a
// reloadData afterwards, and rowsArea would have to be measured again if the number of rows
// changed.
void MapListWindow::setData() {
    rows.clear();
    for (warp::Destination& destination : warp::readDestinations(false)) {
        CF::conversionString(destination.label);
        rows.push_back({std::move(destination.mapName), std::move(destination.label), destination.position});
    }
}

// ---- the table ----

ssize_t MapListWindow::numberOfCellsInTableView(pf::TableView*) { return ssize_t(rows.size()); }

pf::Size MapListWindow::cellSizeForTable(pf::TableView*) { return {getContentSize().width, kRowHeight}; }

// Only the label differs between rows; anything else in buildCell that came to depend on the row
// would have to be updated here too.
void MapListWindow::refreshCell(pf::TableView&, pf::TableViewCell& cell, ssize_t index) {
    const std::string& label = rows.at(size_t(index)).label;
    if (auto* text = dynamic_cast<pf::Label*>(cell.getChildByTag(Tags::LABEL))) text->setString(label);
}

void MapListWindow::buildCell(pf::TableView&, pf::TableViewCell& cell, ssize_t index) {
    const std::string& label = rows.at(size_t(index)).label;
    const float width = getContentSize().width;
    if (Window* panel = Window::create({0, 0, 0, 255}, width, kRowHeight, Window::FRAME_THIN)) {
        panel->setPosition(0, 0);
        cell.addChild(panel, 0, Tags::PANEL);
        windowframe::addRowHighlight(*panel, {255, 255, 255, kHighlightOpacity}, Tags::HIGHLIGHT);
    }
    pf::Label* text = CF::createLabel(label, 64);
    // Anchored at its left middle, so a label of any length starts at the margin and stays centred
    // in the row's height.
    text->setAnchorPoint({0, 0.5f});
    text->setPosition(kTextMargin, kRowHeight / 2);
    cell.addChild(text, 0, Tags::LABEL);
}

void MapListWindow::tableCellTouched(pf::TableView*, pf::TableViewCell* cell) {
    if (!cell || cell->getIdx() < 0 || size_t(cell->getIdx()) >= rows.size()) return;
    CF::playSystemEffect(sysfile::kDecisionSound);
    if (Window* panel = panelOf(cell)) panel->backgroundLayer->setColor(kChosenColor);
    if (pf::Node* text = cell->getChildByTag(Tags::LABEL)) text->setColor(pf::Color3B::black());
    const STRUCT_MAP_DATA& row = rows[size_t(cell->getIdx())];
    // The destination and the spent item must both be in the running game before goDungeon, which
    // builds the next field scene from it.
    if (STRUCT_CURRENT_GAME_SET* game = runningGame()) warp::headFor(*game, {row.mapName, row.label, row.position});
    if (auto* items = dynamic_cast<ItemWindow*>(delegate)) {
        items->setUseItemQty();
        items->goDungeon();
    }
}

pf::Node* MapListWindow::highlightOf(pf::TableViewCell* cell) const {
    return windowframe::rowHighlightOf(cell, Tags::PANEL, Tags::HIGHLIGHT);
}

// ---- closing ----

void MapListWindow::onTouchBegan(const pf::Touch& touch) {
    beganInRows = rowsArea.contains(touch.getLocation());
    verticalTravel = 0;
    lastTouchPoint = touch.getLocation();
}

void MapListWindow::onTouchMoved(const pf::Touch& touch) {
    // Adds up the distance in both directions: 20 up and 20 back down make 40, not 0, so a drag
    // that returns to its start is no tap. Sideways movement is not counted.
    verticalTravel += std::fabs(lastTouchPoint.y - touch.getLocation().y);
    lastTouchPoint = touch.getLocation();
}

void MapListWindow::onTouchEnded(const pf::Touch& touch) {
    const pf::Vec2 at = touch.getLocation();
    // Both ends of the touch must lie off the rows, so neither a scroll that leaves them nor a
    // drag that ends on them closes the window.
    if (beganInRows || rowsArea.contains(at)) return;
    // A travel of 12 closes the window from outside the list but not from its empty part, where
    // the limit is 5.
    const float allowed = listArea.contains(at) ? kTapTravelInList : kTapTravelOutside;
    if (verticalTravel <= allowed) exitWindow();
}

void MapListWindow::exitWindow() {
    // The parent may hold the last reference, so this one keeps the window alive until the
    // function returns.
    pf::RefPtr<pf::Node> keep(this);
    CF::playSystemEffect(look().closingSound);
    removeFromParent();
}
