/*
 * Shows the party leader's equipment as a horizontal table over a detail panel, and puts on or
 * takes off the piece in the middle. `init` reads the leader, fills `list`, pads it with spacers
 * at both ends and builds the bars, shelf, table and panel in an order where later steps use what
 * earlier ones stored. After that, touches and frame ticks go to `shelf`, and `updateContent`
 * redraws the detail for one index. Equipping changes the game through CF, updates the window's
 * own `equippedNo` or `lookNo`, then calls `updateContent` again. `lookMode` decides which of
 * those two numbers the buttons and the equip spot act on.
 */
#include "windows/EquipWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "data/Condition.h"
#include "data/DataBase.h"
#include "data/GC.h"
#include "data/GameState.h"
#include "data/RowReader.h"
#include "data/RunningGame.h"
#include "data/Variables.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Clipping.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"
#include "platform/input/Touch.h"
#include "text/ShownTexts.h"
#include "text/TagString.h"
#include "toolkit/BackGround.h"
#include "toolkit/CTableView.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Gauges.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "windows/ShownToLeader.h"
#include "windows/WindowFrame.h"

namespace {

using Entry = EquipWindow::STRUCT_EQUIP_DATA;
using CellTags = EquipWindow::CellTags;
using DetailTags = EquipWindow::DetailTags;

const windowframe::WindowLook& look() { return windowframe::lookOf(windowframe::WindowKind::Equip); }

// For reading. The methods that write to the game call `runningGame()` instead and stop when it
// gives null.
const STRUCT_CURRENT_GAME_SET& game() { return runningGameOrNewGame(); }

// Stands in as the picture of spacer entries, whose cells `showRarity` then hides.
constexpr const char* kSpacerPicture = "SYSTEM/image/now_loading.png";
constexpr const char* kEquipSpotFrame = "equip_spot.png";
constexpr float kEquipSpotScale = 2;
constexpr float kSpotOpeningScaleX = 0.7f;
constexpr float kSpotOpeningSeconds = 0.15f;
constexpr float kStatusBandHeight = 85;
constexpr float kDotBandHeight = 75;
// The dots stand at most this far apart; a long list squeezes them closer, see `buildDotRow`.
constexpr float kMaxDotStep = 16;

// The stats of the detail: name and level, attack over defence, the life gauge beside them.
constexpr float kStatsX = 6;
constexpr float kNameDrop = 33;  // from the detail's top to the name's middle
constexpr float kLevelScale = 0.2f;
constexpr float kLevelLift = -1;
const pf::Vec2 kLevelLetterNudge{-2, 1};  // the level text's second letter moves by this
constexpr float kAttackDrop = 34;          // from the name's middle
constexpr float kDefenceOverlap = 7;       // the defence line rises into the attack line's foot
constexpr float kLifeX = 114;
constexpr float kLifeRise = 6;  // above the attack line's top
constexpr pf::Color4B kLifeColor{255, 40, 23, 255};
constexpr pf::Color4B kLifeGainColor{255, 244, 100, 255};
constexpr pf::Color4B kUnownedLifeColor{34, 34, 34, 255};
constexpr float kBandLineInset = 4;
constexpr float kBandLineHeight = 2;
constexpr float kDescriptionX = 15;
constexpr float kDescriptionDrop = 10;  // under the status band's top
constexpr float kDescriptionLineHeight = 86;
constexpr pf::Color4B kDescriptionOutline{95, 92, 83, 255};
constexpr int kDescriptionOutlineSize = 8;

constexpr pf::Color3B kLight = CF::kTextColor;
constexpr pf::Color3B kDark = CF::kDarkColor;
constexpr pf::Color3B kGold{227, 168, 85};
constexpr pf::Color3B kEquippedYellow{255, 244, 100};
constexpr pf::Color3B kLookGreen{0, 255, 0};
constexpr pf::Color3B kNewPink{217, 164, 143};
constexpr pf::Color3B kUnusable{128, 128, 128};
constexpr pf::Color3B kMinusRed{198, 106, 106};
constexpr pf::Color3B kOwnedDot{150, 150, 150};
// The half sum of the new mark's pink and a bright red.
constexpr pf::Color3B kNewSpot{236, 98, 87};

// The size a node takes up in its parent, rotation left aside. `getContentSize` alone ignores the
// scale, and most texts here are drawn at 64 points and scaled down.
pf::Size scaledSize(const pf::Node& node) {
    const pf::Size& size = node.getContentSize();
    return {size.width * node.getScaleX(), size.height * node.getScaleY()};
}

// Float to int by truncation, saturating instead of overflowing; NaN is 0.
int truncated(float value) {
    // This has to come before the clamp: comparisons with NaN are false, so `std::clamp` would
    // hand it through, and converting NaN to int is undefined.
    if (std::isnan(value)) return 0;
    // The lowest int is a power of two and converts to float exactly. The highest is not: it would
    // round up to 2^31, which no longer fits an int.
    constexpr float kLow = float(std::numeric_limits<int>::min());
    constexpr float kHigh = 2147483520.0f;  // the largest float below 2^31
    return int(std::clamp(value, kLow, kHigh));
}

// Counts are longs.
std::string formatLong(const char* pattern, long value) {
    // A 64-bit long needs at most 20 characters with its sign, which leaves 11 for the rest of the
    // pattern. `snprintf` cuts off anything longer. The pattern must hold exactly one long
    // conversion such as %ld.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

pf::Label* boldLabel(const std::string& text) { return CF::createLabelBold(text, 64); }

// May give null; `addShelf` and `spotCutOut` both check for it.
pf::Sprite* equipSpotSprite() { return CF::createSprite(kEquipSpotFrame); }

// ---- the list ----

void expandTexts(Entry& entry) {
    // Converts the texts in place, so it must run once per entry: `ownedEntry` does it for owned
    // pieces, `addContentPieces` for the rest.
    CF::conversionString(entry.name);
    CF::conversionString(entry.file_source);
    CF::conversionString(entry.description);
}

Entry ownedEntry(const ::STRUCT_EQUIP_DATA& piece) {
    Entry entry;
    // The window's entry extends the game's struct of the same name. Assigning through the base
    // copies the game's fields and leaves the window's own ones, such as `owned`, to be set here.
    static_cast<::STRUCT_EQUIP_DATA&>(entry) = piece;
    entry.owned = true;
    expandTexts(entry);
    return entry;
}

// The numbers are column positions in the SELECT of `addContentPieces`, so the two must change
// together. `owned` and `qty` are not read and keep the defaults of a new entry.
Entry readPiece(const RowReader& reader) {
    Entry entry;
    reader.readInt(0, entry.no);
    if (const auto nos = reader.text(1)) entry.visible_character_nos = CF::toVectorInt(*nos);
    reader.readInt(2, entry.extra_level);
    reader.readText(3, entry.name);
    reader.readText(4, entry.file_source);
    reader.readFloat(5, entry.hp);
    reader.readFloat(6, entry.atk);
    reader.readFloat(7, entry.def);
    reader.readText(8, entry.special);
    reader.readText(9, entry.description);
    reader.readInt(10, entry.rare);
    return entry;
}

// Adds the pieces of the content table that are not in `ownedNos`. With `all` false, a piece must
// also pass the same leader test that `setData` applies to owned ones.
void addContentPieces(std::vector<Entry>& list, const std::vector<int>& ownedNos, bool all,
                      const STRUCT_CURRENT_GAME_SET& running) {
    // The owned numbers reach SQL as values: json_each reads them from one bound text.
    ReadNotes notes;
    DataBase::withConnection([&](sqlite3* db) {
        // NOT IN over an empty array is true, so with no owned pieces each row of the table comes
        // through. The order by number is provisional, since `setData` sorts the joined list
        // again.
        forEachRow(db,
                   "SELECT no, visible_character_nos, extra_level, name, file_source, hp, atk, def, special, "
                   "description, rare FROM main.table_equip "
                   "WHERE no NOT IN (SELECT value FROM json_each(?1)) ORDER BY no",
                   {"[" + CF::toString(ownedNos) + "]"}, [&](sqlite3_stmt* row) {
                       Entry entry = readPiece(RowReader(row, "table_equip", notes));
                       if (!all && !windows::isShownToLeader(entry.visible_character_nos, entry.extra_level, running)) {
                           return;
                       }
                       // Done after the leader test, so rows that are dropped cost no text
                       // conversion.
                       expandTexts(entry);
                       list.push_back(std::move(entry));
                   });
    });
    // The notes gather over the whole query and are logged once, not row by row.
    notes.log("equipment list");
}

// ---- cells ----

CEvent* spriteOf(const pf::Node& cell) { return dynamic_cast<CEvent*>(cell.getChildByTag(CellTags::SPRITE)); }

// The sprite hangs from its top edge, so its foot lies one scaled height below its position. The
// shadow is the sprite's sibling and does not scale with it, so this must run after each change of
// scale or picture. A sprite 32 high at scale 4 gets its shadow 128 - 8 = 120 below its top; at
// scale 6 it is 192 - 12 = 180.
void placeShadow(CEvent& sprite) {
    if (sprite.shadow) {
        sprite.shadow->setPositionY(sprite.getPositionY() - scaledSize(sprite).height + 2 * sprite.getScaleY());
    }
}

// Worked out again on each refresh, because a reused cell may now hold a picture of another size.
// The mark shows on extra pieces that are not owned yet.
void placeExMark(CEvent& sprite, const Entry& entry) {
    pf::Node* mark = sprite.getChildByTag(CellTags::EX_MARK);
    if (!mark) return;
    const pf::Size size = sprite.getContentSize();
    mark->setPosition(size.width * 0.5f, size.height * 0.5f - 4);
    mark->setVisible(!entry.owned && entry.extra_level > 0);
}

void addExMark(CEvent& sprite) {
    pf::Label* ex = boldLabel(shownText::kEquipExMark);
    ex->setAnchorPoint({0.5f, 0.5f});
    ex->setScale(0.0875f, 0.0625f);
    ex->setTextColor({0, 0, 0, 255});
    ex->enableOutline(pf::Color4B(kGold, 255), 4);
    sprite.addChild(ex, 0, CellTags::EX_MARK);
}

// A fully transparent layer serves as the frame, so the text can sit at its middle (23, 9) while
// the frame is placed as one piece.
pf::Node* newMark() {
    pf::ColorLayer* mark = pf::ColorLayer::create({0, 0, 0, 0}, 46, 18);
    // Without this the anchor point on the next line would not count in placing the layer.
    mark->setIgnoreAnchorPointForPosition(false);
    mark->setAnchorPoint({0.5f, 0.5f});
    mark->setPosition(64, EquipWindow::kCellHeight - 90);
    pf::Label* text = boldLabel(shownText::kEquipNewMark);
    text->setPosition(23, 9);
    text->setScale(0.3f, 0.2f);
    text->setTextColor(pf::Color4B(kNewPink, 255));
    text->enableOutline(pf::Color4B(kLight, 255), 6);
    text->enableShadow({0, 0, 0, 128}, {0, -2}, 2);
    mark->addChild(text);
    return mark;
}

// Makes both the equipped mark and the look mark, which differ in their colours alone and share
// one place in the cell.
pf::Label* equippedMark(const pf::Color4B& text, const pf::Color4B& outline, float y) {
    pf::Label* mark = boldLabel(shownText::kEquipEquippedMark);
    mark->setPosition(40, y);
    mark->setScale(0.35f, 0.25f);
    mark->setTextColor(text);
    mark->enableOutline(outline, 6);
    return mark;
}

// A child that was not made is passed over, so callers need not know what the cell holds.
void showChild(pf::Node& parent, int tag, bool shown) {
    if (pf::Node* child = parent.getChildByTag(tag)) child->setVisible(shown);
}

// ---- the detail ----

pf::Label* onceLabel(pf::Node& detail, int tag, const std::string& text, bool bold = false) {
    // An existing label is returned as it stands: `text` and `bold` count on the first call alone,
    // and later texts must go through `setString`.
    if (auto* label = dynamic_cast<pf::Label*>(detail.getChildByTag(tag))) return label;
    pf::Label* label = bold ? boldLabel(text) : CF::createLabel(text, 64);
    detail.addChild(label, 0, tag);
    return label;
}

// A stat label ("ATK", "DEF") with its sign and value children, made on the first call.
pf::Label* statLabel(pf::Node& detail, int tag, const char* name, const pf::Vec2& at) {
    // Once made, the label keeps its place; a different `at` on a later call has no effect.
    if (auto* label = dynamic_cast<pf::Label*>(detail.getChildByTag(tag))) return label;
    pf::Label* label = onceLabel(detail, tag, name, true);
    label->setScale(0.35f);
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(at);
    // The sign carries the same tag as the label itself and the value the next one. They don't
    // clash, since the lookup by tag searches direct children; `showAttackAndDefence` finds both
    // this way.
    label->addChild(boldLabel(" "), 0, tag);
    pf::Label* value = boldLabel(" ");
    value->setScale(1);
    value->setAnchorPoint({0, 0.5f});
    label->addChild(value, 0, tag + 1);
    return label;
}

// The first match wins: equipped, then looks, then new, then owned. `forNumber` matters just for
// plain owned and for unowned pieces, whose number is light so that it stays readable while their
// dots are grey or dark.
pf::Color3B dotColor(const Entry& entry, bool isEquipped, bool isLooks, bool greenEquipped, bool forNumber) {
    if (isEquipped) return greenEquipped ? kLookGreen : kEquippedYellow;
    if (isLooks) return kLookGreen;
    if (entry.unread) return kNewPink;
    if (entry.owned) {
        const bool ex = entry.extra_level >= 1;
        if (forNumber) return ex ? kGold : kLight;
        return ex ? kGold : kOwnedDot;
    }
    return forNumber ? kLight : kDark;
}

// Rests three seconds, then dips twice by 3 points, four seconds in all. The moves are relative
// and must add up to zero (-3 + 3 - 3 + 3), or the marker would drift further with each round.
pf::Action* markerBob() {
    pf::Action* bob = pf::act::repeatForever(pf::act::sequence(
        {pf::act::delay(3), pf::act::moveBy(0.25f, {0, -3}), pf::act::moveBy(0.25f, {0, 3}),
         pf::act::moveBy(0.25f, {0, -3}), pf::act::moveBy(0.25f, {0, 3})}));
    // Lets `placeMarker` stop the bob without stopping the fade that runs on the same sprite.
    bob->setTag(EquipWindow::kMarkerBobTag);
    return bob;
}

// Changes colours alone, of the icon and its first child. Whether the button takes taps is set by
// the callers.
void setUsable(const EquipWindow::ActionIcon& icon, bool usable) {
    if (!icon.icon) return;
    const pf::Color3B colour = usable ? kLight : kUnusable;
    icon.icon->setColor(colour);
    if (!icon.icon->getChildren().empty()) icon.icon->getChildren().front()->setColor(colour);
}

// Taps on a veil that covers everything but the equip spot: the stencil is a copy of the spot.
pf::ClippingNode* spotCutOut(const pf::Sprite& spot, pf::Node* content) {
    pf::Sprite* stencil = equipSpotSprite();
    if (stencil) {
        stencil->setScale(spot.getScaleX(), spot.getScaleY());
        // The clip sits at the window's origin and is added to the window like the spot, so the
        // same position puts the hole exactly over the spot.
        stencil->setPosition(spot.getPosition());
    }
    pf::ClippingNode* clip = pf::ClippingNode::create(stencil);
    // Inverted, the content is drawn where the stencil is not.
    clip->setInverted(true);
    // At 0 any stencil pixel that is not fully transparent counts, so the hole follows the
    // picture's shape and not its rectangle.
    clip->setAlphaThreshold(0);
    clip->setPosition(0, 0);
    clip->addChild(content);
    return clip;
}

}  // namespace

// ---- making ----

EquipWindow* EquipWindow::create() { return create(true, ""); }

EquipWindow* EquipWindow::create(bool canEquip) { return create(canEquip, ""); }

// `initData` must run before `init`, which already uses both values for the icons, the list and
// the counter.
EquipWindow* EquipWindow::create(bool canEquip, const std::string& restriction) {
    return make(new (std::nothrow) EquipWindow(), [&](EquipWindow& w) {
        return w.initData(canEquip, restriction) && w.init();
    });
}

// `numbers` is a list of piece numbers as text. Empty means no restriction, which also turns on
// the counter and the clearing of new marks.
bool EquipWindow::initData(bool equipping, const std::string& numbers) {
    canEquip = equipping;
    restriction = numbers;
    return true;
}

bool EquipWindow::init() {
    if (!initFrame(look().fill(),
                   {[this](const pf::Touch& t) { onTouchBegan(t); }, [this](const pf::Touch& t) { onTouchMoved(t); },
                    [this](const pf::Touch& t) { onTouchEnded(t); },
                    [this](const pf::Touch& t) { onTouchCancelled(t); }})) {
        return false;
    }

    // Comes first because the cells, the opening glide and the detail compare pieces with the
    // leader's worn numbers.
    readLeader();
    pf::ColorLayer* bottomBar = windowframe::addBottomBar(*this, look().hasBarLine);
    windowframe::addExitIcon(*bottomBar, [this](pf::MenuItem*) { exitWindow(); });
    addActionIcons(*bottomBar);

    // The list must be filled and counted before the spacers go in, or they would raise the totals
    // in the caption bar.
    setData(list, false, restriction);
    addCaptionAndCounter();

    // The spacers let the first and the last piece reach the middle. In a window four cells wide
    // this gives int(4 + 1) = 5 cells and 5 / 2 = 2 spacers at each end.
    visibleCellCount = int(getContentSize().width / kCellWidth + 1);
    spacerCount = visibleCellCount / 2;
    // From here on an index into `list` counts the spacers too: with two of them, the first piece
    // is index 2. A spacer is known by its number 0.
    list.insert(list.begin(), size_t(spacerCount), Entry());
    list.insert(list.end(), size_t(spacerCount), Entry());
    currentIndex = spacerCount;

    // Needs the bar that `addCaptionAndCounter` tagged just before; the lookup is dereferenced
    // directly.
    addShelf(*getChildByTag(Tags::TOP_BAR));
    addTable();
    // Must precede the opening glide: without the detail layer `updateContent` returns at once and
    // shows nothing.
    addDetailPanel();
    startOpeningGlide();
    // Scheduled last, when the table, the panel and the shelf's starting state are in place for
    // the first tick.
    schedule("EquipWindow.tick", [this](float dt) { tick(dt); });
    return true;
}

// The leader is the first number of the party. With an empty party, or no character of that
// number, the remaining fields keep their initial values.
void EquipWindow::readLeader() {
    const STRUCT_CURRENT_GAME_SET& running = game();
    if (running.party_nos.empty()) return;
    leaderNo = running.party_nos.front();
    for (const STRUCT_CHARACTER_DATA& character : running.characters) {
        if (character.no != leaderNo) continue;
        equippedNo = character.equip_no;
        lookNo = character.visual_equip_no;
        leaderMaxHp = character.max_hp;
        // Kept for as long as the window is open, so that `adjustmentCurrentHp` can put it back
        // before each change of equipment.
        leaderHpAtOpening = character.current_hp;
        return;
    }
}

void EquipWindow::addActionIcons(pf::Node& bottomBar) {
    // The look icon has no callback here, because `setEnabledVisual` at the end of this method
    // gives it one that fits its state.
    const struct {
        ActionIcon* icon;
        int slot;
        const char* image;
        const char* caption;
        pf::MenuItem::Callback onTap;
    } icons[] = {
        {&lookIcon, 3, "menu_change_visual.png", shownText::kEquipLooksIcon, {}},
        {&detachIcon, 4, "menu_do_detach.png", shownText::kEquipDetachIcon, [this](pf::MenuItem*) { doDetach(); }},
        {&equipIcon, 5, "menu_do_equip.png", shownText::kEquipEquipIcon, [this](pf::MenuItem*) { doEquip(); }},
    };
    for (const auto& made : icons) {
        const windowframe::BarIcon bar = windowframe::addBarIcon(bottomBar, made.slot, made.image, made.caption, made.onTap);
        made.icon->icon = bar.icon;
        made.icon->button = bar.button;
        // A window that is just for viewing moves the icons out of sight instead of leaving them
        // out, so the code that tints and enables them works unchanged.
        if (canEquip || !bar.icon) continue;
        const pf::Vec2 belowScreen(0, -bar.icon->getContentSize().height);
        bar.icon->setPosition(belowScreen);
        bar.button->setPosition(belowScreen);
    }
    setEnabledVisual(CF::isIf(GC::VISUAL_ENABLE_CONDITION, nullptr));
}

// Counts run over the list before the spacers are added. With 40 pieces, 10 of them extra and 25
// owned, the counter shows 25 and 30, and the extra label shows 10. A restricted window gets the
// caption without any counter.
void EquipWindow::addCaptionAndCounter() {
    std::string caption = look().captionOf();
    const bool counted = restriction.empty();
    // The blank second line keeps the caption two lines tall when a counter shares the bar.
    if (counted) caption += std::string("\n") + shownText::kFullWidthBlank;
    const windowframe::CaptionBar top = windowframe::addCaptionBar(*this, caption);
    top.bar->setTag(Tags::TOP_BAR);
    top.caption->setHorizontalAlignment(pf::TextAlign::Center);
    if (!counted) return;

    const int owned = int(std::count_if(list.begin(), list.end(), [](const Entry& e) { return e.owned; }));
    const long ex = std::count_if(list.begin(), list.end(), [](const Entry& e) { return e.extra_level >= 1; });
    // When the whole list is extra, the total is its full size and a single gold counter is
    // enough. An empty list lands here too, since 0 equals 0.
    const bool allEx = ex == long(list.size());
    const long total = allEx ? long(list.size()) : long(list.size()) - ex;

    pf::Label* counter = CF::createLabel(std::to_string(owned) + shownText::kEquipCountSlash + formatLong("%ld", total), 64);
    counter->setHorizontalAlignment(pf::TextAlign::Center);
    counter->setAnchorPoint({0.5f, 0});
    counter->setPosition(top.caption->getPosition());
    counter->setColor(game().map_name_color);
    top.bar->addChild(counter);
    if (allEx) {
        counter->setColor(kGold);
        return;
    }
    if (ex == 0) return;
    pf::Label* extra = CF::createLabel(formatLong(shownText::kEquipExtraCount, ex), 64);
    extra->setHorizontalAlignment(pf::TextAlign::Center);
    extra->setAnchorPoint({0.5f, 0});
    // Places the extra count one point to the right of the counter. With the counter centred at
    // 160 and 40 wide, and the extra text 20 wide, the centre is 160 + 20 + 1 + 10 = 191.
    extra->setPosition(counter->getPositionX() + scaledSize(*counter).width * 0.5f + 1 + scaledSize(*extra).width * 0.5f,
                       counter->getPositionY());
    extra->setColor(kGold);
    top.bar->addChild(extra);
    // Owned extra pieces count in `owned` but not in `total`, so the first number can pass the
    // second, as in 32 of 30. Its digits then turn gold.
    if (owned <= total) return;
    // The counter's text starts with the owned count, so its first letters are exactly those
    // digits: letters 0 and 1 for 32.
    const int digits = int(std::to_string(owned).size());
    for (int i = 0; i < digits; ++i) {
        if (pf::Node* letter = counter->getLetter(i)) letter->setColor(kGold);
    }
}

// The bar's y position is taken as the shelf's upper edge. Besides drawing, this stores
// `shelfRect` and `equipSpotRect` in window coordinates.
void EquipWindow::addShelf(const pf::Node& topBar) {
    const pf::Size size = getContentSize();
    const float topY = topBar.getPositionY();
    pf::GradientLayer* shelf = pf::GradientLayer::create({200, 194, 160, 255}, {222, 217, 194, 255});
    shelf->setContentSize({size.width, kCellHeight});
    shelf->setPosition(0, topY - kCellHeight);
    addChild(shelf);
    shelfRect = shelf->getBoundingBox();
    // One cell wide, around the boundary `spacerCount` cells from the left. With two spacers it
    // runs from 1.5 to 2.5 cells, the middle of a window four cells wide.
    equipSpotRect = pf::Rect(kCellWidth * (float(spacerCount) - 0.5f), shelfRect.origin.y, kCellWidth,
                             shelfRect.size.height);
    if (BackGround* lines = BackGround::createAtlas(pf::Rect({0, 0}, shelf->getContentSize()))) {
        lines->setPosition(0, 0);
        shelf->addChild(lines);
        lines->drawTiles("background/line_64x64.png", 1, {255, 255, 255, 24});
    }
    pf::ColorLayer* floor = pf::ColorLayer::create({200, 194, 160, 255}, size.width, 45);
    floor->setPosition(0, 32);
    shelf->addChild(floor);
    if (BackGround* lines = BackGround::createAtlas(pf::Rect({0, 0}, floor->getContentSize()))) {
        lines->setPosition(0, 0);
        floor->addChild(lines);
        lines->drawTiles("background/line_64x64.png", 1, {0, 0, 0, 16});
    }

    pf::Sprite* spot = equipSpotSprite();
    // Without the picture there is no spot and no shade either; the rest of the window copes with
    // the missing tag.
    if (!spot) return;
    spot->setScale(kEquipSpotScale);
    spot->setOpacity(20);
    spot->setPosition(size.width * 0.5f, topY - scaledSize(*spot).height * 0.5f);
    addChild(spot, 0, Tags::EQUIP_SPOT);
    // Darkens the shelf around the spot. Its order of 1 puts it above the table, which is added
    // later at the default order.
    pf::ColorLayer* shade = pf::ColorLayer::create({0, 0, 0, 80}, shelfRect.size.width, shelfRect.size.height);
    shade->setPosition(shelfRect.origin);
    pf::ClippingNode* shadeClip = spotCutOut(*spot, shade);
    addChild(shadeClip, 1);
    // The spot widens open.
    for (pf::Node* sprite : {static_cast<pf::Node*>(spot), shadeClip->getStencil()}) {
        if (!sprite) continue;
        // The height already has its final scale, so the uniform `scaleTo` changes the width
        // alone, from 0.7 to 2.
        sprite->setScaleX(kSpotOpeningScaleX);
        sprite->runAction(pf::act::scaleTo(kSpotOpeningSeconds, sprite->getScaleY()));
    }
}

// Needs the finished list with its spacers, since the table asks for its cell count while loading.
void EquipWindow::addTable() {
    const pf::Size size = getContentSize();
    const float topBarHeight = windowframe::kCaptionBarHeight;
    tableView = CTableView::create(this, {size.width, size.height - windowframe::kBottomBarHeight - topBarHeight});
    if (!tableView) return;
    tableView->setDirection(pf::ScrollView::Direction::Horizontal);
    tableView->setVerticalFillOrder(pf::TableView::VerticalFillOrder::TopDown);
    // The spacers already give the end pieces room to reach the middle, so the table need not be
    // pulled past its ends.
    tableView->setBounceable(false);
    tableView->setDelegate(this);
    tableView->setPosition(0, windowframe::kBottomBarHeight);
    addChild(tableView);
    // Loading must come before setting the offset, because the content's width is worked out from
    // the cells.
    tableView->reloadData();
    tableView->setContentOffset(getContentOffsetFromIdx(currentIndex));
    // The shelf starts from where the table already rests, so this first placement is not taken
    // for a movement.
    shelf.lastContentOffset = tableView->getContentOffset();
}

void EquipWindow::addDetailPanel() {
    const pf::Size size = getContentSize();
    // What is left between the shelf and the bottom bar. The table view reaches down behind this
    // area, and the panel's order of 1 covers it.
    const float height = size.height - windowframe::kCaptionBarHeight - kCellHeight - windowframe::kBottomBarHeight;
    pf::ColorLayer* panel = pf::ColorLayer::create({87, 87, 87, 255}, size.width, height);
    panel->setPosition(0, windowframe::kBottomBarHeight);
    addChild(panel, 1);
    if (BackGround* tiles = BackGround::createAtlas(pf::Rect({0, 0}, panel->getContentSize()))) {
        tiles->setPosition(0, 0);
        panel->addChild(tiles);
        tiles->drawTiles("background/tile_32x32.png", 0.5f, {0, 0, 0, 8});
        tiles->runToLBRT({0, 0, 0, 28}, 3, 1);
        tiles->runToRandom({0, 0, 0, 28}, 3, 10);
    }
    // In the panel's own coordinates, which the detail layer shares because it has the same
    // position and size; `addBandLine` relies on that.
    statusBandRect = pf::Rect(0, 0, size.width, kStatusBandHeight);
    pf::ColorLayer* band = pf::ColorLayer::create({95, 92, 83, 200}, size.width, kStatusBandHeight);
    band->setPosition(0, 0);
    panel->addChild(band, 1);
    if (BackGround* net = BackGround::createAtlas(pf::Rect({0, 0}, band->getContentSize()))) {
        net->setPosition(0, 0);
        band->addChild(net);
        net->drawTiles("background/net_32x32.png", 1, {0, 0, 0, 16});
    }
    pf::ColorLayer* edge = pf::ColorLayer::create({34, 34, 34, 255}, size.width, 2);
    edge->setPosition(0, height);
    panel->addChild(edge);

    // A separate layer over the panel, in the same place. `updateContent` works on this one, so
    // the backdrop and its running effects are left alone.
    pf::Layer* detail = pf::Layer::create();
    detail->setContentSize(panel->getContentSize());
    detail->setPosition(panel->getPosition());
    addChild(detail, 1, Tags::DETAIL);
}

// Looks for the worn piece from the second piece on. If the first one is worn, or none, the result
// stays -1, as the table already rests on the first piece. Spacers lie outside the range, so an
// `equippedNo` of 0 cannot match one.
void EquipWindow::startOpeningGlide() {
    long worn = -1;
    for (long i = firstPiece() + 1; i <= lastPiece() && worn < 0; ++i) {
        if (list[size_t(i)].no == equippedNo) worn = i;
    }
    shelf.startOpeningGlide(worn);
}

// ---- the list ----

void EquipWindow::setData(std::vector<STRUCT_EQUIP_DATA>& list, bool all, const std::string& restriction) {
    // The parameter hides the member of the same name; callers choose which list is filled. What
    // was in it, spacers included, is dropped.
    list.clear();
    const STRUCT_CURRENT_GAME_SET& running = game();
    // A restricted list holds just the owned pieces whose numbers are named. Neither the leader
    // test nor the content table plays a part.
    if (!restriction.empty()) {
        const std::vector<int> named = CF::toVectorInt(restriction);
        for (const ::STRUCT_EQUIP_DATA& piece : running.equips) {
            if (std::find(named.begin(), named.end(), piece.no) != named.end()) list.push_back(ownedEntry(piece));
        }
    } else {
        std::vector<int> ownedNos;
        for (const ::STRUCT_EQUIP_DATA& piece : running.equips) {
            if (!all && !windows::isShownToLeader(piece.visible_character_nos, piece.extra_level, running)) continue;
            list.push_back(ownedEntry(piece));
            // Goes into the query's exclusion list, so that a piece already listed as owned does
            // not appear again as unowned.
            ownedNos.push_back(piece.no);
        }
        addContentPieces(list, ownedNos, all, running);
    }
    // By rarity, then by number: number 9 of rarity 1 comes before number 3 of rarity 2. Entries
    // equal in both keep the order in which they were added.
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        return a.rare != b.rare ? a.rare < b.rare : a.no < b.no;
    });
}

void EquipWindow::setData(std::vector<STRUCT_EQUIP_DATA>& list, bool all) { setData(list, all, ""); }

void EquipWindow::setData() { setData(list, false, restriction); }

void EquipWindow::exitWindow() { windowframe::exitWindow(*this, look(), delegate, openedByEvent); }

// ---- cells ----

ssize_t EquipWindow::numberOfCellsInTableView(pf::TableView*) { return ssize_t(list.size()); }

pf::Size EquipWindow::cellSizeForTable(pf::TableView*) { return {kCellWidth, kCellHeight}; }

void EquipWindow::buildCell(pf::TableView&, pf::TableViewCell& cell, ssize_t index) {
    // `at` throws for an index outside the list instead of reading past its end.
    const Entry& entry = list.at(size_t(index));
    buildCell(cell, entry);
    showRarity(cell, entry);
}

void EquipWindow::refreshCell(pf::TableView&, pf::TableViewCell& cell, ssize_t index) {
    const Entry& entry = list.at(size_t(index));
    refreshCell(cell, entry);
    showRarity(cell, entry);
}

// The rarity stars over the piece's picture, black for a piece not owned; a spacer's cell hides.
void EquipWindow::showRarity(pf::TableViewCell& cell, const STRUCT_EQUIP_DATA& entry) const {
    // A reused cell may have shown a piece of another rarity, so the layer is built afresh each
    // time.
    cell.removeChildByTag(CellTags::RARITY);
    pf::Layer* rarity = CF::createRareLayer(entry.rare);
    rarity->setIgnoreAnchorPointForPosition(false);
    rarity->setAnchorPoint({0.5f, 0});
    const CEvent* sprite = spriteOf(cell);
    // Without a sprite the stars go where `placeSprite` would have put it; the two positions must
    // stay alike.
    rarity->setPosition(sprite ? sprite->getPosition() : pf::Vec2(kCellWidth * 0.5f, kCellHeight - 16));
    if (!entry.owned) {
        for (pf::Node* star : rarity->getChildren()) star->setColor(pf::Color3B::black());
    }
    cell.addChild(rarity, 3, CellTags::RARITY);
    // Set in both directions, since a cell that held a spacer can be reused for a piece.
    cell.setVisible(entry.no != 0);
}

// Serves new and reused cells alike. If the sprite could not be made, the cell stays without one
// and the next refresh tries again.
void EquipWindow::placeSprite(pf::TableViewCell& cell, const STRUCT_EQUIP_DATA& entry) {
    const std::string picture = entry.no != 0 ? entry.file_source : kSpacerPicture;
    CEvent* sprite = spriteOf(cell);
    if (sprite) {
        // A piece without a picture shows none, not the picture the cell held before.
        const bool found = pf::TextureCache::instance().addImage(picture) != nullptr;
        sprite->setVisible(found);
        if (found) sprite->setEventTexture(picture);
    } else {
        sprite = CEvent::create(picture, 0);
        if (!sprite) return;
        // Hung from the top centre, the sprite grows downwards and to both sides when `scaleCells`
        // enlarges it.
        sprite->setAnchorPoint({0.5f, 1});
        sprite->setPosition(kCellWidth * 0.5f, kCellHeight - 16);
        cell.addChild(sprite, 3, CellTags::SPRITE);
        // The shadow belongs to the cell, not to the sprite, and lies beneath it at order 1
        // against 3.
        if (pf::Sprite* shadow = sprite->createShadow()) cell.addChild(shadow, 1);
        sprite->isShadowPositionIgnored = true;
        addExMark(*sprite);
    }
    // Black tints the whole picture, so a piece not owned shows as a silhouette.
    sprite->setColor(entry.owned ? pf::Color3B::white() : pf::Color3B::black());
    // The texture may have changed the sprite's height, so the shadow and the mark are placed
    // after it.
    placeShadow(*sprite);
    placeExMark(*sprite, entry);
}

// Makes the marks once for the life of the cell. `refreshCell` then just switches them on and off,
// so a mark added here needs its line in `showCellMarks`.
void EquipWindow::buildCell(pf::TableViewCell& cell, const STRUCT_EQUIP_DATA& entry) {
    placeSprite(cell, entry);
    pf::Node* fresh = newMark();
    cell.addChild(fresh, 2, CellTags::NEW_MARK);
    // Half the new mark's height of 18, which sets the other marks level with its lower edge.
    const float markY = fresh->getPositionY() - 9;
    cell.addChild(equippedMark({200, 194, 160, 255}, pf::Color4B(kEquippedYellow, 255), markY), 0,
                  CellTags::EQUIPPED_MARK);
    cell.addChild(equippedMark(pf::Color4B(kLookGreen, 255), pf::Color4B(kEquippedYellow, 0), markY), 0,
                  CellTags::LOOK_MARK);
    showCellMarks(cell, entry);
}

void EquipWindow::refreshCell(pf::TableViewCell& cell, const STRUCT_EQUIP_DATA& entry) {
    placeSprite(cell, entry);
    showCellMarks(cell, entry);
}

void EquipWindow::showCellMarks(pf::TableViewCell& cell, const STRUCT_EQUIP_DATA& entry) const {
    showChild(cell, CellTags::NEW_MARK, entry.unread);
    showChild(cell, CellTags::EQUIPPED_MARK, isEquipped(entry));
    showChild(cell, CellTags::LOOK_MARK, isLooks(entry));
}

// ---- the detail ----

void EquipWindow::setParameterDiff(pf::Label* stat, pf::Label* sign, pf::Label* value, int amount, bool known) {
    if (!stat || !sign || !value) return;
    pf::Color3B colour = stat->getColor();
    // Zero counts as a plus. The minus is stretched to double height, and its offsets of 4 and -6
    // make up for the different shape.
    if (amount >= 0) {
        sign->setString(shownText::kEquipPlus);
        sign->setScale(0.75f);
        sign->setPosition(stat->getPositionX() + 140, sign->getContentSize().height * 0.5f);
    } else {
        colour = kMinusRed;
        sign->setString(shownText::kEquipMinus);
        sign->setScale(1, 2);
        sign->setPosition(stat->getPositionX() + 144, sign->getContentSize().height * 0.5f - 6);
    }
    sign->setColor(colour);
    // Widened first because the lowest int has no positive counterpart in an int, and `truncated`
    // can return it. For an unknown amount the sign still shows, but the figure is replaced.
    value->setString(known ? std::to_string(std::labs(long(amount))) : shownText::kEquipUnknownAmount);
    value->setColor(colour);
    value->setPosition(190, value->getContentSize().height * 0.5f);
}

// Redraws everything that depends on the piece in the middle. Calling it again for the same index
// is normal: that is how a change of equipment or of look mode becomes visible.
void EquipWindow::updateContent(long index) {
    pf::Node* detail = getChildByTag(Tags::DETAIL);
    // Leaves before `currentIndex` changes, so that index stays valid for the `list.at` calls that
    // use it.
    if (!detail || index < 0 || size_t(index) >= list.size()) return;
    currentIndex = index;
    const Entry entry = list[size_t(index)];
    const pf::Size size = detail->getContentSize();
    const float width = getContentSize().width;

    auto* watermark = dynamic_cast<pf::ClippingRectNode*>(detail->getChildByTag(DetailTags::WATERMARK));
    // Made once and then just shown or hidden. The clip keeps the large tilted text inside the
    // detail area.
    if (!watermark) {
        watermark = pf::ClippingRectNode::create(pf::Rect({0, 0}, size));
        pf::Label* ex = CF::createLabelBold(shownText::kEquipExMark, 224);
        ex->setAnchorPoint({0.5f, 0.5f});
        ex->setPosition(size.width * 0.68f, size.height * 0.95f);
        ex->setScale(0.8f);
        ex->setRotation(-25);
        ex->setColor(pf::Color3B::black());
        ex->setOpacity(48);
        watermark->addChild(ex, 0, 1);
        detail->addChild(watermark, 0, DetailTags::WATERMARK);
    }
    watermark->setVisible(entry.extra_level > 0);

    // Must come before `placeMarker`, which uses the number's position, height and colour stored
    // here.
    buildDotRow(*detail, entry);
    placeMarker(*detail, index);

    pf::Label* equippedText = onceLabel(*detail, DetailTags::EQUIPPED_TEXT, shownText::kEquipWornMark);
    equippedText->setAnchorPoint({1, 0});
    // One point above the panel's upper edge, so this text and the look text stand over the foot
    // of the shelf.
    equippedText->setPosition(width - 2, size.height + 1);
    equippedText->setScale(0.2125f);
    equippedText->setColor(kEquippedYellow);
    equippedText->setVisible(isEquipped(entry));
    pf::Label* lookText = onceLabel(*detail, DetailTags::LOOK_TEXT, shownText::kEquipLooksMark);
    lookText->setAnchorPoint({0, 0});
    lookText->setPosition(2, size.height + 1);
    lookText->setScale(0.2125f);
    lookText->setColor(kLookGreen);
    lookText->setVisible(isLooks(entry));

    tintEquipSpot(entry);
    showStats(*detail, entry);
    clearNewMark(entry);
    updateActionIcons(entry);
}

// Built anew on each call, since the number takes the place of a different dot and the colours may
// have changed.
void EquipWindow::buildDotRow(pf::Node& detail, const STRUCT_EQUIP_DATA& entry) {
    detail.removeChildByTag(DetailTags::DOT_ROW);
    pf::Layer* row = pf::Layer::create();
    detail.addChild(row, 0, DetailTags::DOT_ROW);
    const float width = getContentSize().width;
    // Spacers are counted too. In a window 320 wide, 16 entries would give 20 and are held at 16,
    // while 40 entries give 8.
    const float step = std::min(width / float(list.size()), kMaxDotStep);
    // The row spans the gaps between entries, one fewer than the entries; the lower bound of 0
    // covers an empty list.
    row->setContentSize({step * float(std::max<long>(long(list.size()) - 1, 0)), 0});
    const bool greenEquipped = lookMode && equippedNo == lookNo;
    // Pieces alone get dots, but they stand at their full index. The spacers thus leave equal gaps
    // at both ends, and the row stays centred.
    for (long i = firstPiece(); i <= lastPiece(); ++i) {
        const Entry& other = list[size_t(i)];
        const bool equipped = isEquipped(other);
        const bool looks = isLooks(other);
        if (other.no == entry.no) {
            // Counted from 1 without the spacers: with two of them, index 2 shows as 1.
            pf::Label* number = boldLabel(std::to_string(i - firstPiece() + 1));
            number->setPosition(step * float(i) + 1, 0);
            number->setScale(0.275f, 0.25f);
            number->enableOutline({87, 87, 87, 255}, 6);
            const pf::Color3B colour = dotColor(other, equipped, looks, greenEquipped, true);
            number->setTextColor(pf::Color4B(colour, 255));
            row->addChild(number, 1);
            dotNumberPosition = number->getPosition();
            dotNumberHeight = scaledSize(*number).height;
            dotNumberColor = colour;
        } else if (pf::Sprite* dot = CF::createSprite("page_dot.png")) {
            dot->setPosition(step * float(i), 0);
            dot->setColor(dotColor(other, equipped, looks, greenEquipped, false));
            row->addChild(dot);
        }
    }
    const pf::Size rowSize = row->getContentSize();
    row->setPosition(width * 0.5f - rowSize.width * 0.5f, detail.getContentSize().height - 5);
    dotRowPosition = row->getPosition();
    // The row lies inside the detail layer; adding that layer's position gives window coordinates,
    // which the two rectangles are kept in.
    const pf::Vec2 origin = row->getPosition() + detail.getPosition();
    // Much taller than the dots, to be easy to hit: from 50 points below the row to 25 above it.
    // The band after it has the same height across the full width.
    dotRowRect = pf::Rect(origin.x, origin.y - 50, rowSize.width, kDotBandHeight);
    dotBandRect = pf::Rect(0, dotRowRect.origin.y, width, kDotBandHeight);
}

void EquipWindow::placeMarker(pf::Node& detail, long index) {
    auto* marker = dynamic_cast<pf::Sprite*>(detail.getChildByTag(DetailTags::MARKER));
    if (!marker) {
        marker = CF::createSprite("page_pick.png");
        if (!marker) return;
        detail.addChild(marker, 0, DetailTags::MARKER);
        // The fade starts once with the marker and goes on when the marker moves; the bob alone is
        // restarted.
        marker->runAction(pf::act::repeatForever(pf::act::sequence(
            {pf::act::fadeTo(0.5f, 255), pf::act::delay(0.75f), pf::act::fadeTo(0.5f, 128), pf::act::delay(0.25f)})));
    }
    // The bob must stop before the marker is moved. It works by relative moves, so one cut off
    // midway would otherwise run on beside the new one and leave the marker off its place.
    marker->stopActionByTag(kMarkerBobTag);
    // Hangs the marker under the number, overlapping it by 2.5 points. With the row at 295, a
    // number 16 high at 0 and a marker 10 high, the centre is -8 + 295 - 5 + 2.5 = 284.5, so the
    // top at 289.5 passes the number's foot at 287.
    marker->setPosition(dotNumberPosition.x + dotRowPosition.x - 0.5f,
                        dotNumberPosition.y - dotNumberHeight * 0.5f + dotRowPosition.y -
                            marker->getContentSize().height * 0.5f + 2.5f);
    marker->runAction(markerBob());
    marker->setColor(dotNumberColor);
    marker->setVisible(isPiece(index));
}

// Checks in the same order as `dotColor`, so the spot and the dot row agree on which state wins.
// The look piece is tinted more faintly outside look mode.
void EquipWindow::tintEquipSpot(const STRUCT_EQUIP_DATA& entry) {
    pf::Node* spot = getChildByTag(Tags::EQUIP_SPOT);
    if (!spot) return;
    if (isEquipped(entry)) {
        spot->setColor(lookMode && equippedNo == lookNo ? kLookGreen : kEquippedYellow);
        spot->setOpacity(128);
    } else if (isLooks(entry)) {
        spot->setColor(kLookGreen);
        spot->setOpacity(lookMode ? 128 : 96);
    } else if (entry.unread) {
        spot->setColor(kNewSpot);
        spot->setOpacity(128);
    } else {
        spot->setColor(pf::Color3B::white());
        spot->setOpacity(20);
    }
}

// Each block is placed from the one before: the attack 34 below the name's middle, the life gauge
// 6 above the attack's upper edge. The order of the calls therefore matters.
void EquipWindow::showStats(pf::Node& detail, const STRUCT_EQUIP_DATA& entry) {
    const pf::Label& name = showName(detail, entry);
    const pf::Label& attack = showAttackAndDefence(detail, entry, name.getPositionY() - kAttackDrop);
    showLife(detail, entry, attack.getPositionY() + scaledSize(attack).height * 0.5f + kLifeRise);
    addBandLine(detail);
    showDescription(detail, entry);
}

// The piece's name, masked letter for letter while it is not owned, and its level after it.
const pf::Label& EquipWindow::showName(pf::Node& detail, const STRUCT_EQUIP_DATA& entry) const {
    pf::Label* name = onceLabel(detail, DetailTags::NAME, "");
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(kStatsX, detail.getContentSize().height - kNameDrop);
    // The real name goes in first even for a piece not owned, because the mask below takes its
    // length from the label.
    name->setString(entry.name);
    if (!entry.owned) {
        std::string masked;
        for (int i = 0; i < name->getStringLength(); ++i) masked += shownText::kEquipMaskLetter;
        name->setString(masked);
    }
    name->setColor(isEquipped(entry) ? kEquippedYellow : entry.owned ? kLight : kDark);

    // Removed before the early return, so a piece without a level does not keep the level of the
    // previous one.
    detail.removeChildByTag(DetailTags::LEVEL);
    if (entry.qty < 1) return *name;
    pf::Label* level = CF::createLabel(shownText::kEquipLevel + std::to_string(entry.qty), 64);
    level->setAnchorPoint({0, 0.5f});
    level->setScale(kLevelScale);
    // Follows the name's scaled width, so it must come after the name's final text, masked or not.
    level->setPosition(name->getPositionX() + scaledSize(*name).width, name->getPositionY() + kLevelLift);
    level->setColor(kLight);
    if (pf::Node* letter = level->getLetter(1)) letter->setPosition(letter->getPosition() + kLevelLetterNudge);
    detail.addChild(level, 0, DetailTags::LEVEL);
    return *name;
}

// The attack and, under it, the defence the piece adds at its rarity and level.
const pf::Label& EquipWindow::showAttackAndDefence(pf::Node& detail, const STRUCT_EQUIP_DATA& entry, float y) const {
    const pf::Color3B colour = entry.owned ? kLight : kDark;
    pf::Label* attack = statLabel(detail, DetailTags::ATTACK, shownText::kEquipAttack, {kStatsX, y});
    attack->setColor(colour);
    setParameterDiff(attack, dynamic_cast<pf::Label*>(attack->getChildByTag(DetailTags::ATTACK)),
                     dynamic_cast<pf::Label*>(attack->getChildByTag(DetailTags::ATTACK + 1)),
                     truncated(CF::calcEquipValue(entry.atk, entry.rare, entry.qty)), entry.owned);
    // Starts from the attack line's height, less 7 points of overlap. It counts when the defence
    // label is first made; the attack line does not move afterwards.
    const pf::Vec2 below(attack->getPositionX(), attack->getPositionY() - scaledSize(*attack).height + kDefenceOverlap);
    pf::Label* defence = statLabel(detail, DetailTags::DEFENCE, shownText::kEquipDefence, below);
    defence->setColor(colour);
    setParameterDiff(defence, dynamic_cast<pf::Label*>(defence->getChildByTag(DetailTags::DEFENCE)),
                     dynamic_cast<pf::Label*>(defence->getChildByTag(DetailTags::DEFENCE + 1)),
                     truncated(CF::calcEquipValue(entry.def, entry.rare, entry.qty)), entry.owned);
    return *attack;
}

// The leader's life gauge with what the piece adds, up to the gauge's top; grey for a piece not
// owned.
void EquipWindow::showLife(pf::Node& detail, const STRUCT_EQUIP_DATA& entry, float top) const {
    detail.removeChildByTag(DetailTags::LIFE);
    const int ownHp = truncated(leaderMaxHp);
    // The sum is truncated once as a whole: 100 with 30.6 added gives 130. The cap keeps a large
    // bonus from running past the gauge.
    const int withPiece =
        std::min(truncated(leaderMaxHp + CF::calcEquipValue(entry.hp, entry.rare, entry.qty)), kMaxLifeGauge);
    // For a piece not owned both values are the leader's own life, so the gauge does not give away
    // what the piece would add.
    pf::ColorLayer* life = entry.owned
                               ? CF::createLifeLayer(ownHp, withPiece, kLifeColor, kLifeGainColor, pf::Size())
                               : CF::createLifeLayer(ownHp, ownHp, kUnownedLifeColor, kUnownedLifeColor, pf::Size());
    life->setIgnoreAnchorPointForPosition(false);
    // Anchored at its upper left corner, so `top` is the gauge's upper edge.
    life->setAnchorPoint({0, 1});
    life->setPosition(kLifeX, top);
    detail.addChild(life, 0, DetailTags::LIFE);
}

// The line over the status band, drawn once.
void EquipWindow::addBandLine(pf::Node& detail) const {
    // The tag sits on an empty layer that only records that the line exists; the line itself is a
    // separate, untagged child.
    if (detail.getChildByTag(DetailTags::BAND_LINE)) return;
    pf::Layer* mark = pf::Layer::create();
    mark->setContentSize(statusBandRect.size);
    mark->setPosition(statusBandRect.origin);
    detail.addChild(mark, 0, DetailTags::BAND_LINE);
    pf::ColorLayer* line =
        pf::ColorLayer::create(pf::Color4B(kLight, 255), getContentSize().width - 2 * kBandLineInset, kBandLineHeight);
    line->setPosition(kBandLineInset, kStatusBandHeight);
    detail.addChild(line, 1);
}

void EquipWindow::showDescription(pf::Node& detail, const STRUCT_EQUIP_DATA& entry) const {
    auto* description = dynamic_cast<pf::Label*>(detail.getChildByTag(DetailTags::DESCRIPTION));
    if (!description) {
        description = CF::createLabel(shownText::kFullWidthBlank, 64);
        description->setAnchorPoint({0, 1});
        description->setPosition(kDescriptionX, kStatusBandHeight - kDescriptionDrop);
        description->setLineHeight(kDescriptionLineHeight);
        detail.addChild(description, 1, DetailTags::DESCRIPTION);
    }
    // The label is reused, so text and colour are set for both cases each time.
    description->setString(entry.owned ? entry.description : shownText::kEquipMaskedDescription);
    description->setTextColor(pf::Color4B(entry.owned ? kLight : kDark, 255));
    description->enableOutline(kDescriptionOutline, kDescriptionOutlineSize);
}

// Clears the mark in the running game, on each owned piece of that number. The entry in `list`
// keeps its own flag, so the pink dot, spot and cell mark stay until the list is filled again. A
// restricted window leaves the marks alone.
void EquipWindow::clearNewMark(const STRUCT_EQUIP_DATA& entry) const {
    STRUCT_CURRENT_GAME_SET* running = runningGame();
    if (!restriction.empty() || !entry.unread || !running) return;
    for (::STRUCT_EQUIP_DATA& piece : running->equips) {
        if (piece.no == entry.no) piece.unread = false;
    }
}

// Detaching is possible whenever something is worn, even if another piece is in the middle.
// Equipping needs an owned piece with a quantity of at least 1 that is not the one worn.
void EquipWindow::updateActionIcons(const STRUCT_EQUIP_DATA& entry) {
    const int worn = lookMode ? lookNo : equippedNo;
    setEnabledDetach(worn != 0);
    setEnabledEquip(entry.owned && entry.qty >= 1 && worn != entry.no);
}

// ---- equipping ----

void EquipWindow::setEnabledVisual(bool enabled) {
    setUsable(lookIcon, enabled);
    if (!lookIcon.button) return;
    // The button takes taps even when the icon is grey, so that a tap can explain why looks are
    // not available.
    lookIcon.button->setEnabled(true);
    if (enabled) {
        lookIcon.button->setCallback([this](pf::MenuItem*) { changeVisualMode(); });
        return;
    }
    lookIcon.button->setCallback([this](pf::MenuItem*) {
        CF::playSystemEffect(sysfile::kEquipDecisionSound);
        pf::Layer* confirm = CF::createConfirmWindow(
            kDark, GC::VISUAL_ENABLE_MESSAGE, [](pf::MenuItem*) {},
            [this](pf::MenuItem*) {
                CF::playSystemEffect(sysfile::kEquipCancelSound);
                removeChildByTag(Tags::CONFIRM);
            },
            {}, 0);
        windowframe::addConfirm(*this, confirm, look());
    });
}

void EquipWindow::changeVisualMode() {
    CF::playSystemEffect(sysfile::kEquipDecisionSound);
    lookMode = !lookMode;
    const pf::Color3B colour = lookMode ? kLookGreen : kLight;
    if (lookIcon.icon) {
        lookIcon.icon->setColor(colour);
        if (!lookIcon.icon->getChildren().empty()) lookIcon.icon->getChildren().front()->setColor(colour);
    }
    // Removed in both directions, so switching back and forth leaves at most one veil.
    removeChildByTag(Tags::LOOK_VEIL);
    if (lookMode) {
        pf::ColorLayer* green = pf::ColorLayer::create({0, 255, 0, 40}, getContentSize().width, getContentSize().height);
        green->setPosition(0, 0);
        pf::Node* veil = nullptr;
        if (auto* spot = dynamic_cast<pf::Sprite*>(getChildByTag(Tags::EQUIP_SPOT))) {
            veil = spotCutOut(*spot, green);
        } else {
            // Without a spot to cut out, the veil has no stencil but still hangs under the same
            // tag, so it is removed the same way.
            veil = pf::ClippingNode::create();
            veil->addChild(green);
        }
        addChild(veil, 1, Tags::LOOK_VEIL);
    }
    // Colours, opacity and buttons all depend on the mode, so the same piece is shown again.
    updateContent(currentIndex);
}

void EquipWindow::setEnabledDetach(bool enabled) {
    setUsable(detachIcon, enabled);
    if (detachIcon.button) detachIcon.button->setEnabled(enabled);
}

void EquipWindow::setEnabledEquip(bool enabled) {
    setUsable(equipIcon, enabled);
    if (equipIcon.button) equipIcon.button->setEnabled(enabled);
}

// The buttons are switched first for an immediate answer; `updateContent` then sets them again
// from the new numbers.
void EquipWindow::doEquip() {
    CF::playSystemEffect(sysfile::kEquipSound);
    setEnabledEquip(false);
    setEnabledDetach(true);
    const Entry entry = list.at(size_t(currentIndex));
    if (lookMode) {
        CF::setVisualEquipOfCharacter(leaderNo, entry.no);
        lookNo = entry.no;
    } else {
        // Must come before the change, so that each one starts from the life the leader had when
        // the window opened. A change of looks does not touch life and skips this.
        adjustmentCurrentHp();
        CF::setEquipOfCharacter(leaderNo, entry.no);
        // The window compares pieces with its own copy of the number, so it must follow the game
        // before `updateContent` runs.
        equippedNo = entry.no;
    }
    updateContent(currentIndex);
    reportChange();
}

// Takes off whatever is worn in the current mode, whether or not it is the piece in the middle.
// Number 0 stands for nothing worn.
void EquipWindow::doDetach() {
    CF::playSystemEffect(sysfile::kUnequipSound);
    setEnabledDetach(false);
    // Provisional: `updateContent` switches it off again when the piece in the middle is not
    // owned.
    setEnabledEquip(true);
    if (lookMode) {
        CF::setVisualEquipOfCharacter(leaderNo, 0);
        lookNo = 0;
    } else {
        adjustmentCurrentHp();
        CF::setEquipOfCharacter(leaderNo, 0);
        equippedNo = 0;
    }
    updateContent(currentIndex);
    reportChange();
}

// Trying on several pieces in a row does not add up in the leader's current life, because the
// value from the opening is written back each time.
void EquipWindow::adjustmentCurrentHp() {
    STRUCT_CURRENT_GAME_SET* running = runningGame();
    if (!running || running->party_nos.empty()) return;
    for (STRUCT_CHARACTER_DATA& character : running->characters) {
        if (character.no != leaderNo) continue;
        character.current_hp = leaderHpAtOpening;
        return;
    }
}

// Runs after changes of looks as well as of equipment; without a field scene behind the window
// there is nothing to tell.
void EquipWindow::reportChange() {
    if (Dungeon* field = windowframe::fieldSceneOf(delegate)) field->feedBackEquipForUpdatePlayerForEquipVisible();
}

// A tap on the spot works as a switch: it takes off the worn piece and puts on any other one that
// is owned.
void EquipWindow::tapEquipSpot() {
    const Entry& entry = list.at(size_t(currentIndex));
    const int worn = lookMode ? lookNo : equippedNo;
    // The test for 0 keeps a spacer, whose number is 0, from passing as worn when nothing is.
    if (worn != 0 && worn == entry.no) {
        doDetach();
    } else if (entry.owned && entry.qty > 0 && worn != entry.no) {
        doEquip();
    }
}

// ---- the shelf ----

pf::Vec2 EquipWindow::getContentOffsetFromIdx(long index) const { return shelf.offsetOf(index); }

bool EquipWindow::moveContentOffset(const pf::Vec2& target, float speed) {
    return shelf.moveContentOffset(target, speed);
}

void EquipWindow::updateContentWithAnimation(long index) { shelf.goTo(index); }

// The time step is not used, so the shelf moves by points per frame and not per second.
void EquipWindow::tick(float) { shelf.tick(); }

// Enlarges the cells near the middle. `g` is 1 for a centred cell and falls to 0 at one cell's
// distance or more: half a cell away it is 0.5, which gives the sprite a scale of 5 and the stars
// 1.375.
void EquipWindow::scaleCells() {
    const float offsetX = tableView->getContentOffset().x;
    // The left edge of a cell that is exactly centred, to be compared with the cell's own x plus
    // the scroll offset.
    const float middle = getContentSize().width * 0.5f - kCellWidth * 0.5f;
    for (pf::TableViewCell* cell : tableView->getCells()) {
        const float g = 1 - std::min(std::fabs(cell->getPositionX() + offsetX - middle), kCellWidth) / kCellWidth;
        const Entry& entry = list.at(size_t(cell->getIdx()));
        if (CEvent* sprite = spriteOf(*cell)) {
            sprite->setScale(2 * g + 4);
            placeShadow(*sprite);
        }
        // Checked here as well as in `refreshCell`, so the marks of cells already on show follow a
        // change of equipment without a reload.
        showChild(*cell, CellTags::EQUIPPED_MARK, isEquipped(entry));
        showChild(*cell, CellTags::LOOK_MARK, isLooks(entry));
        if (pf::Node* rarity = cell->getChildByTag(CellTags::RARITY)) rarity->setScale(0.75f * g + 1);
        // Reordering at the same order moves the cell behind its siblings in the drawing list, so
        // its enlarged picture lies on top. Cells stand one width apart, so at most one can be
        // above 0.5.
        if (g > 0.5f && cell->getParent()) cell->getParent()->reorderChild(cell, cell->getLocalZOrder());
    }
}

// Touches anywhere in the window go to the shelf, which tells taps from drags by how far they
// move.
bool EquipWindow::onTouchBegan(const pf::Touch& touch) {
    shelf.onTouchBegan(touch);
    return true;
}

void EquipWindow::onTouchMoved(const pf::Touch& touch) { shelf.onTouchMoved(touch); }

void EquipWindow::onTouchEnded(const pf::Touch& touch) { shelf.onTouchEnded(touch); }

void EquipWindow::onTouchCancelled(const pf::Touch&) { shelf.onTouchCancelled(); }
