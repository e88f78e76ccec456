/*
 * Shows the party as a table whose rows come from one database query. Set-up lays out the frame
 * and both bars, loads the rows and then lets the table pull its cells from them. A new cell gets
 * its parts from buildRow, a reused one gets new contents through refreshRow, and both rely on the
 * same tags to find the parts again. The description setting is read anew at each use and decides
 * the row height, whether the panel is filled and whether a tap opens the detail.
 */
#include "windows/StatusWindow.h"

#include <sqlite3.h>

#include "data/DataBase.h"
#include "data/GC.h"
#include "data/RowReader.h"
#include "data/RunningGame.h"
#include "data/Variables.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "toolkit/CTableView.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"
#include "windows/WindowFrame.h"

namespace {

using windowframe::WindowKind;

const windowframe::WindowLook& look() { return windowframe::lookOf(WindowKind::Status); }

// The top bar is a little taller than the other windows' caption bars.
constexpr float kTopBarHeight = 50.1f;

constexpr pf::Color4B kRowColor{CF::kDarkColor, 255};
constexpr float kInRowPanelHeight = 90;
constexpr uint8_t kHighlightOpacity = 128;
constexpr float kSpriteX = 40;
constexpr float kSpriteScale = 3;
constexpr float kSpriteRise = 14;  // a row with its description lifts the sprite towards the panel
constexpr float kNameDrop = 14;    // and puts the name below the sprite's centre
constexpr float kNameGap = 4;      // the panel's frame line and inset
constexpr float kSexRight = 15;
constexpr pf::Color3B kSexColor{192, 192, 192};
constexpr float kTextMargin = 15;
constexpr float kTextTop = 14;



int descriptionType() { return GC::STATUS_DESC_TYPE; }
bool inRows() { return descriptionType() == StatusWindow::IN_ROWS; }

// The content size leaves out the node's own scale, so it is multiplied in: a frame of 16 by 16 at
// scale 3 gives 48 by 48.
pf::Size scaledSize(const pf::Node& node) {
    const pf::Size& size = node.getContentSize();
    return {size.width * node.getScaleX(), size.height * node.getScaleY()};
}

// Where a row's parts go in a cell of `size`.
struct RowLayout {
    // Declared before panelY because members are initialised in this order and panelY is computed
    // from it. With descriptions in the rows, a cell 390 high puts its panel of 90 at y 300; in
    // the other modes the panel fills the cell and panelY is 0.
    float panelHeight;
    float panelY;

    explicit RowLayout(const pf::Size& size)
        : panelHeight(inRows() ? kInRowPanelHeight : size.height), panelY(size.height - panelHeight) {}

    // With panelY 300 and a sprite 48 high the centre comes to 300 - 24 + 14 = 290, so the
    // sprite's top reaches 14 into the panel.
    float spriteY(const pf::Size& cell, float spriteHeight) const {
        return inRows() ? panelY - spriteHeight * 0.5f + kSpriteRise : cell.height * 0.5f;
    }
};

// The first frame of a two-column sheet: the square at its top-left.
void showFirstFrame(pf::Sprite& sprite) {
    const float side = sprite.getTexture()->getContentSize().width / 2;
    sprite.setTextureRect(pf::Rect(0, 0, side, side));
    sprite.setNearestNeighbour(true);
}

// The member's sprite in its place, and its shown size. A reused cell's sprite takes the new
// picture; a member without a picture shows none, not the picture the cell held before.
pf::Size placeSprite(pf::TableViewCell& cell, const std::string& file, const pf::Size& size) {
    auto* sprite = dynamic_cast<pf::Sprite*>(cell.getChildByTag(StatusWindow::Tags::SPRITE));
    // A cell built for a member without a picture holds no sprite, so a refresh can come here too
    // and create it then. The empty size tells the caller that nothing is shown.
    if (!sprite) {
        sprite = pf::Sprite::create(file);
        if (!sprite) return {};
        sprite->setScale(kSpriteScale);
        cell.addChild(sprite, 0, StatusWindow::Tags::SPRITE);
    } else if (!sprite->setTexture(file)) {
        sprite->setVisible(false);
        return {};
    }
    // An earlier use of this cell may have hidden the sprite.
    sprite->setVisible(true);
    showFirstFrame(*sprite);
    // Measured after the frame is cut out, since the position depends on the height of that frame
    // and not of the whole sheet.
    const pf::Size shown = scaledSize(*sprite);
    sprite->setPosition(kSpriteX, RowLayout(size).spriteY(size, shown.height));
    return shown;
}

pf::Label* label(pf::Node& parent, int tag, const std::string& text, const pf::Vec2& anchor, const pf::Vec2& at) {
    pf::Label* label = CF::createLabel(text, 64);
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    parent.addChild(label, 0, tag);
    return label;
}

// Does nothing when the cell has no label under the tag, which lets refreshRow offer the
// description in modes where the row has none.
void setText(pf::Node& cell, int tag, const std::string& text) {
    if (auto* label = dynamic_cast<pf::Label*>(cell.getChildByTag(tag))) label->setString(text);
}

// ---- reading ----

std::string partyQuery(size_t members) {
    // Two members give "(0, ?), (1, ?)". The position carries the party order through the join,
    // and a member who stands twice in the party gets a row for each place. No members would leave
    // VALUES empty, which is not valid SQL, so setData returns before calling this.
    std::string values;
    for (size_t i = 0; i < members; ++i) values += (i ? ", (" : "(") + std::to_string(i) + ", ?)";
    return "WITH party(position, no) AS (VALUES " + values +
           ") SELECT c.no, c.name, c.sex, c.file_source, c.description FROM party"
           " JOIN main.table_character AS c ON c.no = party.no ORDER BY party.position";
}

StatusWindow::STRUCT_STATUS_DATA readRow(sqlite3_stmt* statement, ReadNotes& notes) {
    const RowReader row(statement, "table_character", notes);
    StatusWindow::STRUCT_STATUS_DATA data;
    row.readInt(0, data.no);
    row.readText(1, data.name);
    row.readText(2, data.sex);
    row.readText(3, data.file);
    // A NULL or empty description leaves the struct's default text in place, which is then
    // expanded like a stored one.
    if (std::optional<std::string> description = row.text(4); description && !description->empty()) {
        data.description = *description;
    }
    CF::conversionString(data.file);
    data.shownName = data.name;
    CF::conversionString(data.shownName);
    data.shownDescription = data.description;
    CF::conversionString(data.shownDescription);
    return data;
}

}  // namespace

StatusWindow* StatusWindow::create() {
    return make(new (std::nothrow) StatusWindow(), [](StatusWindow& w) { return w.init(); });
}

bool StatusWindow::init() {
    if (!initFrame(look().fill())) return false;
    windowframe::addBackdrop(*this, look());
    pf::ColorLayer* bottomBar = windowframe::addBottomBar(*this, look().hasBarLine);
    windowframe::addExitIcon(*bottomBar, [this](pf::MenuItem*) { exitWindow(); });
    const pf::Node* topBar = addTopBar();

    // The table asks for its row count and cells while it reloads, so the rows must be there
    // first.
    setData();
    tableView = windowframe::addListTable(*this, *this, *this, windowframe::listAreaBelow(*this, topBar));
    if (tableView) tableView->reloadData();
    loaded = true;
    return true;
}

pf::Node* StatusWindow::addTopBar() {
    const windowframe::CaptionBar top = windowframe::addCaptionBar(*this, look().captionOf(), kTopBarHeight);
    // The counters take the caption's height in the bar, so they line up with it.
    windowframe::addMoneyCounters(*top.bar, top.caption->getPositionY(), GC::IS_MONEY_VISIBLE_STATUS,
                                  GC::IS_RARE_MONEY_VISIBLE_STATUS);
    return top.bar;
}

void StatusWindow::setData() {
    rows.clear();
    const std::vector<int>& party = runningGameOrNewGame().party_nos;
    if (party.empty()) return;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    ReadNotes notes;
    if (DataBase::openDb(&db) && DataBase::runSql(db, &statement, partyQuery(party.size()))) {
        // SQLite counts parameters from 1: party[0] goes to the first placeholder, the one beside
        // position 0.
        for (size_t i = 0; i < party.size(); ++i) sqlite3_bind_int(statement, int(i + 1), party[i]);
        while (sqlite3_step(statement) == SQLITE_ROW) rows.push_back(readRow(statement, notes));
    }
    // Reached on failure as well, when the handles may still be null.
    DataBase::closeDb(db, &statement);
    notes.log("status window");
}

// ---- the table ----

ssize_t StatusWindow::numberOfCellsInTableView(pf::TableView*) { return ssize_t(rows.size()); }

pf::Size StatusWindow::cellSizeForTable(pf::TableView* table) {
    const pf::Size view = table->getContentSize();
    // A view 800 high gives rows of 390 with the description inside and of 200 otherwise.
    return {view.width, inRows() ? view.height * 0.5f - 10 : view.height * 0.25f};
}

void StatusWindow::buildCell(pf::TableView& table, pf::TableViewCell& cell, ssize_t index) {
    buildRow(cell, rows.at(size_t(index)), cellSizeForTable(&table));
}

void StatusWindow::refreshCell(pf::TableView& table, pf::TableViewCell& cell, ssize_t index) {
    refreshRow(cell, rows.at(size_t(index)), cellSizeForTable(&table));
    if (loaded) CF::playSystemEffect(sysfile::kRollSound);
}

void StatusWindow::buildRow(pf::TableViewCell& cell, const STRUCT_STATUS_DATA& row, const pf::Size& size) const {
    const RowLayout layout(size);
    if (Window* panel = Window::create(kRowColor, size.width, layout.panelHeight, Window::FRAME_THIN)) {
        // Rows without their description show only the panel's frame.
        panel->backgroundLayer->setOpacity(inRows() ? 255 : 0);
        panel->setPosition(0, layout.panelY);
        cell.addChild(panel, 0, Tags::PANEL);
        // In the other modes no highlight exists, and highlightOf returns null.
        if (descriptionType() == IN_POP_UP) {
            windowframe::addRowHighlight(*panel, {255, 255, 255, kHighlightOpacity}, Tags::HIGHLIGHT);
        }
    }

    const pf::Size spriteSize = placeSprite(cell, row.file, size);
    const float spriteY = layout.spriteY(size, spriteSize.height);
    const float nameY = inRows() ? spriteY - kNameDrop : spriteY;
    // The name starts to the right of the sprite: a shown width of 48 gives 40 + 24 + 4 = 68, and
    // a missing picture with width 0 gives 44.
    label(cell, Tags::NAME, row.shownName, {0, 0.5f}, {kSpriteX + spriteSize.width * 0.5f + kNameGap, nameY});
    // Anchored at its right edge, so a longer text grows leftward from the margin.
    label(cell, Tags::SEX, row.sex, {1, 0.5f}, {size.width - kSexRight, nameY})->setColor(kSexColor);
    if (inRows()) {
        label(cell, Tags::DESCRIPTION, row.shownDescription, {0, 1},
              {kTextMargin, layout.panelY + layout.panelHeight - kTextTop});
    }
}

// Touches only the parts buildRow left under their tags. A part added there that differs from row
// to row needs its update here too, or a reused cell goes on showing the former row's.
void StatusWindow::refreshRow(pf::TableViewCell& cell, const STRUCT_STATUS_DATA& row, const pf::Size& size) const {
    placeSprite(cell, row.file, size);
    setText(cell, Tags::NAME, row.shownName);
    setText(cell, Tags::SEX, row.sex);
    setText(cell, Tags::DESCRIPTION, row.shownDescription);
}

void StatusWindow::tableCellTouched(pf::TableView*, pf::TableViewCell* cell) {
    if (descriptionType() != IN_POP_UP || !cell) return;
    CF::playSystemEffect(sysfile::kDecisionSound);
    popUpDetailWindow(cell->getIdx());
}

pf::Node* StatusWindow::highlightOf(pf::TableViewCell* cell) const {
    return windowframe::rowHighlightOf(cell, Tags::PANEL, Tags::HIGHLIGHT);
}

// ---- the detail ----

void StatusWindow::popUpDetailWindow(long index) {
    if (index < 0 || size_t(index) >= rows.size()) return;
    const STRUCT_STATUS_DATA& row = rows[size_t(index)];
    pf::Layer* popUp = windowframe::addDetailPopUp(*this);
    windowframe::addDetailPanel(*popUp, row.shownName, row.shownDescription, GC::BACKGROUND_COLOR_STATUS);
}

void StatusWindow::popDownDetailWindow() {
    CF::playSystemEffect(sysfile::kCancelSound);
    removeChildByTag(windowframe::kDetailPopUpTag);
}

// The false says that no script event opened the window. That matters only to looks that report
// WhenOpenedByEvent, which the status look does not ask for.
void StatusWindow::exitWindow() { windowframe::exitWindow(*this, look(), delegate, false); }
