// The entries of a talk shown one by one in the talk window, and its closing.
#include <string>
#include <utility>

#include "data/GameRecords.h"
#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "platform/widgets/ListView.h"
#include "present/BackLogWindow.h"
#include "present/TalkWindow.h"
#include "text/TagString.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"

namespace {

constexpr const char* kTextMark = "テキスト:\n";
constexpr const char* kRightSide = "右";  // the position word of a right-hand cell
constexpr pf::Color3B kBacklogTextColor = CF::kDarkColor;
constexpr pf::Color3B kBacklogWindowColor = CF::kTextColor;
constexpr float kBacklogScale = 0.25f;

// The keys of one entry, placeholders expanded where the talk shows them.
struct TalkEntry {
    bool isEnd = false;
    std::string icon;
    std::string name;
    std::string position;
    std::string text;
    std::string image;
    std::string tag;
    std::string read;
    std::string title;
    std::string titleIcon;
    bool isAsync = false;
    // Kept as the raw word, like the backlog key below, so that a missing key can be told from a
    // refusal: doEventTalk leaves the earlier setting alone when the string is empty.
    std::string silent;
    std::string backlog;
    bool hidesIndicator = false;
};

// The entry's text: everything after "テキスト:" and a line break, without its closing line
// breaks; empty without the mark.
std::string textOf(const std::string& entry) {
    const size_t mark = entry.find(kTextMark);
    if (mark == std::string::npos) return "";
    std::string text = entry.substr(mark + std::string(kTextMark).size());
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string expanded(std::string text) {
    CF::conversionString(text);
    return text;
}

TalkEntry readEntry(const std::string& entry) {
    // A key that begins with a line break has to start its line. Without the break "アイコン:" would
    // also fit the end of "タイトルアイコン:".
    auto value = [&entry](const char* key) { return CF::getTagValue(entry, key, "\n"); };
    TalkEntry e;
    // This key includes the "#" that nextEventTalk puts in front of the queued entry.
    e.isEnd = value("#トーク:") == "終了";
    e.icon = expanded(value("\nアイコン:"));
    e.name = expanded(value("名前:"));
    e.position = value("位置:");
    e.text = expanded(textOf(entry));
    e.image = expanded(value("画像:"));
    e.tag = value("タグ:");
    e.read = value("既読:");
    e.title = expanded(value("\nタイトル:"));
    e.titleIcon = expanded(value("タイトルアイコン:"));
    e.isAsync = value("非同期:") == "する";
    e.silent = value("サイレント:");
    e.backlog = value("バックログ追記:");
    e.hidesIndicator = value("待機アニメーション表示:") == "しない";
    return e;
}

}  // namespace

TalkWindow* Dungeon::getTalkWindow() const { return dynamic_cast<TalkWindow*>(getChildByTag(TAG_TALK_WINDOW)); }

// The waiting stops first, while the window can still be found by its tag. The script is not
// resumed here; endEventTalk does that after this call.
void Dungeon::removeTalkWindow() {
    stopTalkWaiting();
    removeChildByTag(TAG_TALK_WINDOW);
}

// Shows entries until one has to wait. With A (asynchronous), B and C queued, one call shows A and
// B, the next tap shows C, and the tap after that finds the queue empty and hands control back
// through feedBackEvent.
void Dungeon::nextEventTalk() {
    // Asynchronous entries follow one another within this loop.
    for (;;) {
        if (talkQueue.empty()) {
            isTalkActive = false;
            feedBackEvent();
            return;
        }
        isTalkActive = true;
        const std::string entry = "#" + talkQueue.front();
        // The entry leaves the queue before it is shown, since doEventTalk may clear the queue;
        // the string above is a copy and outlives that.
        talkQueue.erase(talkQueue.begin());
        if (!doEventTalk(entry)) return;
    }
}

// Returns true when the next entry shall follow at once. False means either that the talk waits
// for a tap or the end button, or that feedBackEvent has already run, so the loop must not reach
// it a second time with the emptied queue.
bool Dungeon::doEventTalk(const std::string& text) {
    const TalkEntry entry = readEntry(text);

    TalkWindow* window = getTalkWindow();
    if (!window) {
        isTalkSilent = false;
        window = TalkWindow::create([this] {
            if (!isTalkActive) return;
            if (!isTalkSilent) CF::playSystemEffect(sysfile::kTalkNextSound);
            nextEventTalk();
        });
        if (!window) {
            pf::Log::write("#トーク: the talk window cannot be made; the script goes on");
            talkQueue.clear();
            isTalkActive = false;
            feedBackEvent();
            return false;
        }
        // Between talk lines the window lets taps through to what the script shows meanwhile.
        window->isWaiting = [this] { return isTalkActive; };
        addChild(window, Z_TALK_WINDOW, TAG_TALK_WINDOW);
        window->setPosition(0, 0);
        window->isBacklogAppend = true;
    }
    // Both settings last from entry to entry: an entry without the key changes nothing, and a new
    // window starts with sound and backlog on.
    if (!entry.silent.empty()) isTalkSilent = entry.silent == "する";
    if (!entry.backlog.empty()) window->isBacklogAppend = entry.backlog != "しない";

    if (!entry.icon.empty() && !entry.name.empty()) {
        const TalkWindow::Side side = entry.position == kRightSide ? TalkWindow::Side::Right : TalkWindow::Side::Left;
        if (pf::Node* cell = window->createCell({entry.icon, entry.name, entry.image, entry.text, entry.tag}, side,
                                                entry.isAsync)) {
            // Old spacers go before the cell is pushed, which keeps every spacer behind the newest
            // cell, as removePadding expects.
            window->removePadding();
            window->listView->pushBackItem(cell);
            if (entry.hidesIndicator) {
                window->setPaddingNoneImage();
            } else if (!entry.isEnd) {
                window->setPaddingWaiting();
            }
            window->listView->jumpToEnd();
            if (window->isBacklogAppend && !entry.text.empty()) {
                BackLogWindow::addBacklog(entry.name + ":\n" + entry.text, STRUCT_BACKLOG::TALK, CF::kRegularFontFile,
                                          kBacklogScale, kBacklogTextColor, kBacklogWindowColor, kBacklogWindowColor,
                                          STRUCT_BACKLOG::LEFT);
            }
        } else if (!entry.text.empty() || !entry.image.empty()) {
            pf::Log::write("#トーク: no cell for %s: its icon or picture does not load", entry.name.c_str());
        } else {
            pf::Log::write("#トーク: %s says nothing: no cell", entry.name.c_str());
        }
    } else if (!entry.text.empty() || !entry.image.empty()) {
        pf::Log::write("#トーク: a line without icon or name shows no cell");
    }

    if (entry.isEnd) {
        window->removePadding();
        window->setPaddingNoneImage();
        window->listView->jumpToEnd();
        // endEventTalk removes the window, so the pointer must not be used after it; hence the
        // return before the title and read marks.
        if (entry.isAsync) {
            endEventTalk();
            return false;
        }
        // Setting onEnd also switches off the tap call-back, so the talk can now be left by the
        // button. Entries still queued are dropped by stopTalkWaiting.
        window->onEnd = [this] { endEventTalk(); };
        window->setEnabledEndButton(true);
        window->runActionEndButton();
    }
    window->setTitle(entry.titleIcon, entry.title);
    // Runs after the cell has joined the list, so an entry can mark its own cell as well as
    // earlier ones with the same tag. An entry that shows no cell can still do this.
    if (!entry.read.empty()) window->setRead(entry.tag, entry.read);
    return entry.isAsync;
}

// Leaves the window on screen but inert: with isTalkActive false and onEnd empty, onTouchBegan
// lets touches pass.
void Dungeon::stopTalkWaiting() {
    isTalkActive = false;
    talkQueue.clear();
    if (TalkWindow* window = getTalkWindow()) {
        window->onEnd = nullptr;
        window->setEnabledEndButton(false);
    }
}

// The window is gone before feedBackEvent runs, so whatever the script does next finds no talk
// window, and a later talk makes a new one.
void Dungeon::endEventTalk() {
    if (!isTalkSilent) CF::playSystemEffect(sysfile::kCancelSound);
    removeTalkWindow();
    feedBackEvent();
}

// Swaps the typing indicator, or an earlier spacer, for one blank spacer of the given height.
// Without a talk window it does nothing.
void Dungeon::setPaddingEventTalk(float height) {
    TalkWindow* window = getTalkWindow();
    if (!window) return;
    window->removePadding();
    window->setPaddingHeight(height);
    window->listView->jumpToEnd();
}
