// The quest command: starts, advances, sets or completes quests of the working slot, and shows
// one of them as a banner that slides in over the bottom band and waits for a tap.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "data/DataBase.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/actions/Easing.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "platform/services/Log.h"
#include "text/TagString.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "platform/widgets/Widget.h"
#include "windows/QuestWindow.h"

namespace {

using Quest = QuestWindow::STRUCT_QUEST_DATA;

// Puts the large stamp above the panel, which joins the banner without a z order of its own.
constexpr int Z_STAMP = 2;
constexpr float kSlideSeconds = 0.2f;
constexpr float kBusySeconds = 1.5f;
// Equals the stamp's own sequence, 1.2 + 0.8 + 0.05 seconds. It is counted from the end of the
// slide, so taps open 0.2 seconds after the stamp lands; change it together with those delays.
constexpr float kBusySecondsWithStamp = 2.05f;

std::string valueOf(const std::string& text, const char* key) { return CF::getTagValue(text, key, "\n"); }

// The new step of a quest that is not completed.
void moveOn(Quest& quest, const std::string& progress) {
    // Only a quest leaving step 0 is marked unread; later steps keep whatever mark it has.
    if (quest.status == 0) quest.unread = true;
    if (progress == "END") {
        // The last step equals the number of detail entries, so a quest with 3 of them ends at
        // status 3.
        quest.status = int(quest.detail.size());
        quest.is_get = true;
    } else if (progress == "NEXT") {
        ++quest.status;
    } else if (progress == "START") {
        quest.status = 1;
    } else {
        // Any other text is read as the step itself, so "3" sets status 3 wherever the quest
        // stood, even further on.
        quest.status = CF::toInt(progress);
    }
    QuestWindow::setProgressData(quest, true);
}

// The changed rows of the working slot, all or none.
void writeQuests(const std::vector<Quest>& changed) {
    if (changed.empty()) return;
    const bool written = DataBase::writeBatch([&](sqlite3* db) {
        for (const Quest& quest : changed) {
            // REPLACE drops the old row whole, so a column missing from this list would lose its
            // stored value. Game number 0 is the working slot.
            if (!DataBase::execSql(db,
                                   "INSERT OR REPLACE INTO save.table_quest (no, status, is_get, unread, game_no) "
                                   "VALUES (?1, ?2, ?3, ?4, 0)",
                                   {std::int64_t{quest.no}, std::int64_t{quest.status}, std::int64_t{quest.is_get},
                                    std::int64_t{quest.unread}})) {
                return false;
            }
        }
        return true;
    });
    if (!written) pf::Log::line("#クエスト: the progress of the working slot could not be written; nothing was kept");
}

// The quest's panel over the bottom band; taps are ignored while it slides in and for a moment
// after, then one closes it and the script goes on.
void showQuestBanner(Dungeon& field, const Quest& quest) {
    const pf::Size visibleSize = field.visibleSize;
    // Set before the item can be tapped; the last step of the panel's sequence clears it.
    field.isQuestBannerMoving = true;
    pf::ColorLayer* banner = pf::ColorLayer::create({0, 0, 0, 0}, visibleSize.width, visibleSize.height);
    banner->setPosition(0, 0);
    // The clear item covers the whole screen, so a tap anywhere closes the banner, not just one on
    // the panel.
    pf::MenuItem* item =
        pf::ImageMenuItem::create(pf::ColorLayer::create({0, 0, 0, 0}, visibleSize.width, visibleSize.height));
    item->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    // Copied out for the tap callback: the quest belongs to a local list of runEventQuestSet,
    // which is gone by the time of the tap.
    const bool done = quest.is_get;
    item->setCallback([&field, done, resume = field.continueAfterWait()](pf::MenuItem*) {
        if (field.isQuestBannerMoving) return;
        CF::playSystemEffect(done ? sysfile::kQuestDoneClosedSound : sysfile::kQuestClosedSound);
        field.removeChildByTag(Dungeon::TAG_MODAL_WINDOW);
        resume();
    });
    pf::Menu* menu = pf::Menu::create({item});
    menu->setPosition(0, 0);
    banner->addChild(menu);
    field.addChild(banner, Dungeon::Z_WINDOW, Dungeon::TAG_MODAL_WINDOW);

    pf::Widget* panel = QuestWindow::createCell(quest, visibleSize.width, field.getColor());
    // The panel must not take the tap meant for the item beneath it.
    panel->setTouchEnabled(false);
    banner->addChild(panel);
    const pf::Size size = panel->getContentSize();
    const float bandTop = field.mapMenuLayer ? field.mapMenuLayer->getContentSize().height : 0;
    // Starts beyond the right edge, its bottom resting on the band. With a screen 640 wide and a
    // panel 600 wide, the centre travels from 1240 to 340, which leaves the right edge flush at
    // 640.
    panel->setPosition(visibleSize.width + size.width, bandTop + size.height / 2);

    float busySeconds = kBusySeconds;
    pf::Node* stampOfCell = panel->getChildByName("comp");
    if (done && stampOfCell) {
        // The cell's own stamp gives way to the large one, which stays hidden for 1.2 seconds,
        // appears at three times its size, holds for 0.8 and then drops to normal size in 0.05.
        stampOfCell->setVisible(false);
        if (pf::Sprite* stamp = CF::createSprite(sysfile::kDoneStampLarge)) {
            stamp->setPosition(visibleSize.width / 2, visibleSize.height / 2);
            stamp->setScale(3);
            stamp->setVisible(false);
            banner->addChild(stamp, Z_STAMP);
            stamp->runAction(pf::act::sequence({
                pf::act::delay(1.2f),
                pf::act::show(),
                pf::act::callback([] { CF::playSystemEffect(sysfile::kQuestStampShownSound); }),
                pf::act::delay(0.8f),
                pf::act::easeIn(pf::act::scaleTo(0.05f, 1), 2),
                pf::act::callback([] { CF::playSystemEffect(sysfile::kQuestStampLandedSound); }),
            }));
        }
        busySeconds = kBusySecondsWithStamp;
    }
    if (pf::Node* mark = panel->getChildByName("unread"); mark && quest.unread) {
        mark->runAction(pf::act::repeatForever(pf::act::blink(1, 1)));
    }
    // Taps open after 0.2 + 1.5 = 1.7 seconds, or 2.25 with a stamp. Stopping this sequence early
    // would leave the flag set and the banner deaf to taps.
    panel->runAction(pf::act::sequence({
        pf::act::callback([] { CF::playSystemEffect(sysfile::kQuestShownSound); }),
        pf::act::moveTo(kSlideSeconds, {visibleSize.width - size.width / 2, panel->getPositionY()}),
        pf::act::delay(busySeconds),
        pf::act::callback([&field] { field.isQuestBannerMoving = false; }),
    }));
}

}  // namespace

// Splits the line at "#" and applies the entries in order to one loaded list, so a second entry
// for the same quest builds on the first and its row, written later, wins. Progress is stored
// before the banner opens. The script continues at once without a banner, otherwise from the tap
// that closes it.
void Dungeon::runEventQuestSet(const std::string& line) {
    const std::vector<std::string> entries = CF::toVectorString(line, "#");
    std::vector<Quest> quests;
    QuestWindow::setData(quests, true);
    std::optional<size_t> bannerIndex;
    std::vector<Quest> changed;
    for (const std::string& entry : entries) {
        const int no = CF::toInt(valueOf(entry, "クエスト:"));
        const auto found = std::find_if(quests.begin(), quests.end(), [no](const Quest& q) { return q.no == no; });
        if (found == quests.end()) {
            pf::Log::line("#クエスト: no quest " + std::to_string(no) + " in the content; entry skipped");
            continue;
        }
        // Only a line with a single entry can show a banner. This is decided before the completed
        // check, so a completed quest can still be shown though nothing about it changes.
        if (entries.size() == 1 && valueOf(entry, "画面表示:") == "する") bannerIndex = size_t(found - quests.begin());
        if (found->is_get) continue;
        moveOn(*found, valueOf(entry, "進行状況:"));
        changed.push_back(*found);
    }
    writeQuests(changed);
    if (!bannerIndex) {
        feedBackEvent();
        return;
    }
    // Taken from the full list, because a quest that was already completed is not among the
    // changed ones.
    showQuestBanner(*this, quests[*bannerIndex]);
}

