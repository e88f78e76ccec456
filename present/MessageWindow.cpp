// The message window at the top of the screen, its typewriter, its tap cursor, the standing
// portraits beside it, and the turn to the next page or the end of the message.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/DataBase.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "platform/services/FileUtils.h"
#include "present/BackLogWindow.h"
#include "present/TapCursor.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "text/Letters.h"
#include "text/TagString.h"
#include "toolkit/SystemFiles.h"

namespace {

constexpr float kWindowHeight = 90;
constexpr pf::Color4B kWindowColor{CF::kDarkColor, 240};
constexpr float kTachieMoveSeconds = 0.2f;
constexpr float kTachieEventScale = 7;
constexpr const char* kIdeographicSpace = "　";

// Portrait slots, left to right, and where a portrait in each stands (fractions of the screen).
enum Slot { LEFT, CENTER, RIGHT, NO_SLOT };
// Indexed by `Slot`; `NO_SLOT` has no entry here and must be ruled out before a lookup.
constexpr std::array<float, 3> kSlotX = {0.15f, 0.5f, 0.85f};

// An unknown or empty name gives `NO_SLOT`.
Slot slotNamed(const std::string& name) {
    if (name == "左") return LEFT;
    if (name == "中") return CENTER;
    if (name == "右") return RIGHT;
    return NO_SLOT;
}

// The pointers lead into the record itself, in `Slot` order, so writing through them changes the
// record. They hold only as long as it lives.
std::array<pf::RefPtr<pf::Sprite>*, 3> slotsOf(Dungeon::STRUCT_MESSAGE_TACHIE_DATA& tachie) {
    return {&tachie.left, &tachie.center, &tachie.right};
}

pf::Vec2 slotPosition(Slot slot) {
    const pf::Size visible = pf::Director::instance().getVisibleSize();
    return {visible.width * kSlotX[slot], visible.height * 0.5f};
}

// The cell of a character sheet that "立ち絵向き:" names, in cells from the top-left one.
pf::Vec2 sheetCellOf(const std::string& direction) {
    static const std::array<std::pair<const char*, pf::Vec2>, 7> cells = {{
        {"前2", {1, 0}}, {"後1", {0, 1}}, {"後2", {1, 1}}, {"左1", {0, 2}},
        {"左2", {1, 2}}, {"右1", {0, 3}}, {"右2", {1, 3}},
    }};
    for (const auto& [name, cell] : cells) {
        if (direction == name) return cell;
    }
    // A direction not listed, the empty one included, takes the top-left cell.
    return {0, 0};
}

// Takes over only the texture and the part of it shown, so the portrait can be scaled and cut
// without touching the event's own sprite.
pf::Sprite* copyOfLook(const pf::Sprite& sprite) {
    return pf::Sprite::createWithTexture(sprite.getTexture(), sprite.getTextureRect());
}

// The look of the event sprite the content database would make for that number; the last row
// wins.
pf::Sprite* lookOfContentEvent(int eventNo) {
    // The file names are gathered first, and the events are built only after `withConnection` has
    // returned.
    std::vector<std::string> files;
    DataBase::withConnection([&](sqlite3* db) {
        sqlite3_stmt* statement = nullptr;
        if (DataBase::runSql(db, &statement, "SELECT file_source FROM main.table_event WHERE no = ?1") &&
            DataBase::bindValues(statement, {std::int64_t{eventNo}})) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                // A NULL column comes back as a null pointer, from which a string must not be
                // built.
                const auto* file = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                files.emplace_back(file ? file : "");
            }
        }
        DataBase::resetStmt(&statement);
    });
    pf::Sprite* look = nullptr;
    for (const std::string& file : files) {
        if (const CEvent* event = CEvent::create(file, eventNo)) look = copyOfLook(*event);
    }
    return look;
}

}  // namespace

// The window is looked up by tag on each call, so callers must expect null once it has been
// closed, even in the middle of typing.
Window* Dungeon::getMessageWindow() const {
    return hudLayer ? dynamic_cast<Window*>(hudLayer->getChildByTag(TAG_MESSAGE_WINDOW)) : nullptr;
}

// An append keeps the open window and the labels in it; otherwise a new window replaces the old
// one. Returns null without a HUD layer or when the window can't be made.
Window* Dungeon::popUpMessageWindow() {
    Window* open = getMessageWindow();
    if (messageSet.isAppend && open) return open;
    popDownMessageWindow();
    if (!hudLayer) return nullptr;
    Window* window = Window::create(kWindowColor, visibleSize.width, kWindowHeight, messageSet.frame);
    if (!window) return nullptr;
    hudLayer->addChild(window, 0, TAG_MESSAGE_WINDOW);
    window->setPosition(0, visibleSize.height - kWindowHeight);
    window->backgroundLayer->setColor(messageSet.windowColor);
    window->backgroundLayer->setOpacity(static_cast<std::uint8_t>(messageSet.windowOpacity));
    window->setFrameColor(messageSet.frameColor);

    // The whole window is one button that opens the backlog; what a script waits for stays.
    const pf::Size size(visibleSize.width, kWindowHeight);
    auto* item = pf::ImageMenuItem::create(pf::ColorLayer::create({255, 255, 255, 0}, size.width, size.height),
                                           pf::ColorLayer::create({255, 255, 255, 128}, size.width, size.height),
                                           [this](pf::MenuItem*) {
                                               CF::playSystemEffect(sysfile::kBacklogSound);
                                               BackLogWindow* backlog = BackLogWindow::create();
                                               if (!backlog) return;
                                               backlog->setDelegate(this);
                                               backlog->openedByEvent = false;
                                               addChild(backlog, Z_MESSAGE_BACKLOG);
                                               backlog->setPosition(0, 0);
                                           });
    item->setPosition(window->getInnerRect().origin);
    pf::Menu* menu = pf::Menu::create({item});
    menu->setPosition(0, 0);
    window->backgroundLayer->addChild(menu);
    return window;
}

// The portraits and their background are children of the scene, not of this window, so they stay
// on screen.
void Dungeon::popDownMessageWindow() {
    if (hudLayer) hudLayer->removeChildByTag(TAG_MESSAGE_WINDOW);
}

// Works in a fixed order: the background, the new portrait's look, the moves of portraits already
// shown, the removal of those not moved, and last the new portrait in its slot.
void Dungeon::setupTachie() {
    STRUCT_MESSAGE_TACHIE_DATA& tachie = messageSet.tachie;
    // Without portrait keys and without a portrait shown nothing changes; with one shown, the
    // empty source below reads as the player's number.
    const bool portraitShown = tachie.left || tachie.center || tachie.right;
    if (tachie.source.empty() && tachie.direction.empty() && tachie.position.empty() && tachie.moves.empty() &&
        !portraitShown)
        return;

    // The layer outlives the message, so a later one only recolours it.
    if (tachie.backgroundLayer) {
        tachie.backgroundLayer->setColor(pf::Color3B(tachie.backgroundColor.r, tachie.backgroundColor.g,
                                                     tachie.backgroundColor.b));
        tachie.backgroundLayer->setOpacity(tachie.backgroundColor.a);
    } else {
        tachie.backgroundLayer = pf::ColorLayer::create(tachie.backgroundColor, visibleSize.width, visibleSize.height);
        addChild(tachie.backgroundLayer.get(), Z_TACHIE);
        tachie.backgroundLayer->setPosition(0, 0);
    }

    const pf::RefPtr<pf::Sprite> portrait = createTachie(tachie.source, tachie.direction);

    // Moves: each pair "source→target" takes the source slot's portrait to the target slot.
    std::array<pf::RefPtr<pf::Sprite>, 3> holders;
    // Moved portraits are gathered in `holders` and written back after the loop. That lets two
    // change places: with "左→右,右→左" the second pair still finds the right slot's old portrait, not
    // the one just moved there.
    const auto slots = slotsOf(tachie);
    // The leading comma gives the first pair the same shape as the others, so one pattern reads
    // them all.
    std::string pairs = tachie.moves.empty() ? "" : "," + tachie.moves;
    while (!pairs.empty()) {
        const Slot from = slotNamed(CF::getTagValue(pairs, ",", "→"));
        const std::string target = CF::getTagValue(pairs, "→", ",");
        const std::string arrow = "→" + target;
        // Without an arrow there is nothing left to cut, and the loop would not end.
        if (pairs.find(arrow) == std::string::npos) break;
        pairs = CF::eraseTagLeft(pairs, arrow);
        if (from == NO_SLOT) continue;
        // Takes its own reference before the slot lets go of the sprite.
        pf::RefPtr<pf::Sprite> moved = *slots[from];
        slots[from]->reset();
        const Slot to = slotNamed(target);
        if (!moved || to == NO_SLOT) continue;
        moved->runAction(pf::act::moveTo(kTachieMoveSeconds, slotPosition(to)));
        holders[to] = moved;
    }
    // A portrait still in its slot was named by no move and leaves the screen. With A left and B
    // in the middle, "左→右" takes A to the right and removes B; a message without moves clears all
    // three slots.
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        if (*slots[slot]) (*slots[slot])->removeFromParent();
        *slots[slot] = holders[slot];
    }

    // The background and the moves have taken effect even when no new portrait could be made.
    if (!portrait) return;
    addChild(portrait.get(), Z_TACHIE);
    // Any other position, the empty one included, means the centre.
    const Slot slot = tachie.position == "左" ? LEFT : tachie.position == "右" ? RIGHT : CENTER;
    portrait->setPosition(slotPosition(slot));
    *slots[slot] = portrait;
}

pf::Sprite* Dungeon::createTachie(const std::string& source, const std::string& direction) {
    // A source that is no picture is an event number; an empty one is the player's.
    if (!source.empty() && pf::FileUtils::instance().isFileExist(source)) {
        // A picture file is shown as it is; the scaling and the sheet cell below are for event
        // looks alone. A file that can't be loaded falls through to the number.
        if (pf::Sprite* picture = pf::Sprite::create(source)) return picture;
    }
    const int eventNo = CF::toInt(source);
    pf::Sprite* portrait = nullptr;
    // An event on the present field comes before the content database.
    if (const CEvent* event = getEvent(eventNo)) {
        portrait = copyOfLook(*event);
    } else {
        portrait = lookOfContentEvent(eventNo);
    }
    if (!portrait) return nullptr;
    portrait->setAnchorPoint({0.5f, 0.5f});
    portrait->setNearestNeighbour(true);
    portrait->setScale(kTachieEventScale);
    // The size of the part shown now is taken as the size of one cell, counted from the texture's
    // corner: with cells of 24 by 32, "右2" is cell (1, 3) and starts at (24, 96).
    const pf::Size cell = portrait->getTextureRect().size;
    const pf::Vec2 origin = sheetCellOf(direction);
    portrait->setTextureRect(pf::Rect(origin.x * cell.width, origin.y * cell.height, cell.width, cell.height));
    return portrait;
}

// Starts one page: prepares its label, records the page in the backlog, shows the leading blanks
// and sets the typewriter going. The append flag lasts until `effectTextEnd`, so only the first
// page of an appended text joins what is shown; the next one clears the window.
void Dungeon::effectText(const std::string& page) {
    // A new tag keeps the new label apart from the ones it is laid over.
    if (messageSet.isAppend) ++messageSet.textTag;
    Window* window = getMessageWindow();
    if (!window) return;
    if (!messageSet.isAppend) window->contentLayer->removeAllChildren();
    messageSet.isEffecting = true;
    messageSet.letters.clear();

    pf::Label* label = createTextLabel(kIdeographicSpace, messageSet);
    // Hung from its top left corner, so an appended label lines up with the earlier one at the
    // same origin.
    label->setAnchorPoint({0, 1});
    label->setHorizontalAlignment(pf::TextAlign::Left);
    window->contentLayer->addChild(label, 0, messageSet.textTag);
    label->setPosition(window->param.textOrigin);
    label->setString("");

    if (messageSet.isAppend) {
        appendToNewestBacklog(page, messageSet.isLeadingNewLine);
    } else {
        BackLogWindow::addBacklog(page, STRUCT_BACKLOG::MESSAGE, messageSet.font, messageSet.scale,
                                  messageSet.textColor, messageSet.windowColor, messageSet.frameColor,
                                  STRUCT_BACKLOG::LEFT);
    }

    const std::vector<std::string> letters = CF::toVectorLetter(page);
    // Stored in reverse so that the next letter can be taken off the end: "abc" is kept as c, b,
    // a.
    messageSet.letters.assign(letters.rbegin(), letters.rend());
    // Leading blanks and line breaks show at once; typing starts with the first other letter.
    std::string shown;
    while (!messageSet.letters.empty() &&
           (messageSet.letters.back() == kIdeographicSpace || messageSet.letters.back() == "\n")) {
        shown += messageSet.letters.back();
        messageSet.letters.pop_back();
    }
    label->setString(shown);
    // A page of blanks alone would start no typing, so its end has to be called here.
    if (messageSet.letters.empty()) {
        effectTextEnd();
        return;
    }
    schedule(kTypewriterKey, [this](float dt) { effectTextTick(dt); }, messageSet.letterInterval);
}

// Types one letter per call. It runs from the timer and also from `effectTextSkip`, so it must not
// depend on the time passed in.
void Dungeon::effectTextTick(float) {
    // The end of the page has already been handled, so only the timer is stopped; calling
    // `effectTextEnd` again would start a second wait.
    if (messageSet.letters.empty()) {
        unschedule(kTypewriterKey);
        return;
    }
    const Window* window = getMessageWindow();
    if (!window) {
        unschedule(kTypewriterKey);
        effectTextEnd();
        return;
    }
    // If the label is missing the letter stays in the list, which is why the skip loop counts its
    // steps.
    if (auto* label = dynamic_cast<pf::Label*>(window->contentLayer->getChildByTag(messageSet.textTag))) {
        label->setString(label->getString() + messageSet.letters.back());
        messageSet.letters.pop_back();
    }
    if (messageSet.letters.empty()) {
        unschedule(kTypewriterKey);
        effectTextEnd();
    }
}

// Decides how the page is left. With an auto page time the next page comes by itself after the
// delay; with neither that nor a page lock the tap cursor appears at once; with a lock alone no
// cursor is shown from here.
void Dungeon::effectTextEnd() {
    messageSet.isEffecting = messageSet.isAppend = messageSet.isLeadingNewLine = false;
    messageSet.letters.clear();
    if (!getMessageWindow()) return;
    if (messageSet.autoPageTime > 0) {
        // The callback remembers `waitGeneration` and does nothing if the number has changed by
        // the time the delay is over, so an outdated wait can't turn a later page.
        pf::Action* autoPage = runAction(pf::act::sequence(
            {pf::act::delay(messageSet.autoPageTime), pf::act::callback([this, generation = waitGeneration] {
                 if (generation == waitGeneration) nextMessage();
             })}));
        autoPage->setTag(ACTION_TAG_SCRIPT_WAIT);
    } else if (messageSet.pageLockTime == 0) {
        setIsInputWaitMessageWindow(true);
    }
}

void Dungeon::effectTextSkip() {
    // The timer goes first, since the steps below type the remaining letters themselves. The last
    // of them reaches `effectTextEnd` through the tick.
    if (!messageSet.letters.empty()) unschedule(kTypewriterKey);
    if (!getMessageWindow()) {
        effectTextEnd();
        return;
    }
    // One letter step per letter left: the loop ends even if a step types nothing.
    for (size_t steps = messageSet.letters.size(); steps > 0 && !messageSet.letters.empty(); --steps)
        effectTextTick(messageSet.letterInterval);
}

void Dungeon::setIsInputWaitMessageWindow(bool show) {
    Window* window = getMessageWindow();
    if (!window) return;
    // Removing comes first in either case, so repeated calls never stack cursors.
    window->contentLayer->removeChildByTag(messageSet.cursorTag);
    if (!show) return;
    pf::Sprite* cursor = pf::Sprite::createWithSpriteFrameName(tapCursor::kFrame);
    if (!cursor) return;
    cursor->setColor(CF::kTextColor);
    window->contentLayer->addChild(cursor, 0, messageSet.cursorTag);
    cursor->setPosition(window->getContentSize().width * 0.5f, float(window->param.border + 2 * window->param.margin));
    tapCursor::bob(*cursor);
}

// Shows the next page or, after the last, ends the message. `pageIndex` names the page to come:
// with two pages the first two calls show pages 0 and 1, and the third ends the message.
void Dungeon::nextMessage() {
    // Pages that turn by themselves stay silent.
    if (messageSet.autoPageTime == 0) CF::playSystemEffect(sysfile::kMessageNextSound);
    if (messageSet.pageIndex < int(messageSet.pages.size())) {
        effectText(messageSet.pages[size_t(messageSet.pageIndex)]);
        ++messageSet.pageIndex;
        return;
    }
    // The line's keys are undone; the portraits it left stay on screen, and a text appended
    // next follows the newest label.
    const int newestTag = messageSet.textTag;
    // The portraits must go into the saved style before it is copied back, or the copy would bring
    // back the older set and lose track of those on screen.
    savedMessageSet.tachie = messageSet.tachie;
    messageSet = savedMessageSet;
    messageSet.textTag = newestTag;
    messageSet.isRunning = false;
    isTouchLocked = false;
    // Something has to carry the script on; with nothing queued that is the next event. The style
    // is restored before this runs, because what follows may already start another message.
    if (nextFuncs.empty()) nextFuncs.push_back([this] { runNextEvent(); });
    runNextFuncs();
}
