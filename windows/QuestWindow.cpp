#include "windows/QuestWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "data/DataBase.h"
#include "data/RowReader.h"
#include "data/RunningGame.h"
#include "data/Variables.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "text/ShownTexts.h"
#include "text/TagString.h"
#include "toolkit/Labels.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"
#include "windows/ShownToLeader.h"

namespace {

using Quest = QuestWindow::STRUCT_QUEST_DATA;

constexpr const char* kQuestsSql =
    "SELECT _1.no, _1.visible_character_nos, _1.extra_level, _1.name, _1.difficulty, _1.file_source, _1.progress, "
    "_1.detail, _1.reward, _2.status, _2.is_get, _2.unread FROM main.table_quest AS _1 "
    "LEFT JOIN (SELECT * FROM save.table_quest WHERE game_no = ?1) AS _2 ON _1.no = _2.no "
    "ORDER BY (_2.is_get IS NULL OR _2.is_get = 1) ASC, _2.is_get IS NULL DESC, _1.no ASC";

const pf::Color3B kDoneColor{244, 224, 113};
const pf::Color3B kNotStartedColor{34, 34, 34};

// The row as stored; the picture and reward texts are returned aside.
Quest readQuest(const RowReader& reader, std::string& picture, std::string& rewards) {
    Quest quest;
    reader.readInt(0, quest.no);
    if (const auto nos = reader.text(1)) quest.visible_character_nos = CF::toVectorInt(*nos);
    reader.readInt(2, quest.extra_level);
    reader.readText(3, quest.name);
    reader.readText(4, quest.difficulty);
    reader.readText(5, picture);
    reader.readText(6, quest.progress);
    if (const auto steps = reader.text(7)) quest.detail = CF::toVectorString(*steps, "#");
    reader.readText(8, rewards);
    reader.readInt(9, quest.status);
    int flag = 0;
    if (reader.readInt(10, flag)) quest.is_get = flag != 0;
    flag = 0;
    if (reader.readInt(11, flag)) quest.unread = flag != 0;
    return quest;
}

float shownHeight(const pf::Node* node) { return node->getContentSize().height * node->getScaleY(); }

}  // namespace

QuestWindow* QuestWindow::create() {
    return make<QuestWindow>();
}

bool QuestWindow::init() { return initWindow({78, 74, 65, 255}); }

bool QuestWindow::setData(std::vector<STRUCT_QUEST_DATA>& list, bool all) {
    list.clear();
    bool anyUnread = false;
    ReadNotes notes;
    const STRUCT_CURRENT_GAME_SET* game = runningGame();
    DataBase::withConnection([&](sqlite3* db) {
        forEachRow(db, kQuestsSql, {std::int64_t{0}}, [&](sqlite3_stmt* row) {
            std::string picture;
            std::string rewards;
            Quest quest = readQuest(RowReader(row, "table_quest", notes), picture, rewards);
            if (!all && (!game || !windows::isShownToLeader(quest.visible_character_nos, quest.extra_level, *game))) return;
            anyUnread = anyUnread || quest.unread;
            CF::conversionString(quest.name);
            CF::conversionString(quest.difficulty);
            CF::conversionString(rewards);
            quest.reward = CF::toVectorString(rewards, "#");
            if (!picture.empty()) quest.file_source = picture;
            setProgressData(quest, true);
            list.push_back(std::move(quest));
        });
    });
    notes.log("quests");
    return anyUnread;
}

void QuestWindow::setProgressData(STRUCT_QUEST_DATA& quest, bool) {
    if (quest.is_get) {
        quest.progress_rate = 1.0f;
    } else if (quest.status < 1) {
        quest.progress_rate = 0.0f;
    } else if (!quest.progress.empty()) {
        CF::conversionString(quest.progress);
        const std::vector<std::string> amounts = CF::toVectorString(quest.progress, "\n");
        if (amounts.size() == 2) {
            quest.progress_rate = float(std::atof(amounts[0].c_str()) / std::atof(amounts[1].c_str()));
        }
    } else if (quest.detail.size() >= 3) {
        quest.progress_rate = float(quest.status - 1) / float(quest.detail.size() - 2);
    }
    // A total of 0 divides to infinity or NaN; both end within 0..1.
    quest.progress_rate = std::isnan(quest.progress_rate) ? 0.0f : std::clamp(quest.progress_rate, 0.0f, 1.0f);
    if (!quest.detail.empty()) {
        const bool reached = quest.status >= 0 && size_t(quest.status) < quest.detail.size();
        quest.current_detail = reached ? quest.detail[size_t(quest.status)] : quest.detail.back();
    }
    CF::conversionString(quest.current_detail);
    while (!quest.current_detail.empty() && quest.current_detail.back() == '\n') quest.current_detail.pop_back();
}

pf::Node* QuestWindow::createCell(const STRUCT_QUEST_DATA& quest, float width, const pf::Color3B& color) {
    const bool started = quest.status >= 1;
    pf::Label* name = CF::createLabel(started ? quest.name : shownText::kQuestHiddenName, 64);
    const float lineHeight = shownHeight(CF::createLabel("　", 64));
    const float nameHeight = shownHeight(name);
    const float height = 96 + (nameHeight - lineHeight);
    const float panelHeight = height - 6;

    pf::Node* cell = pf::Node::create();
    cell->setContentSize({width, height});
    cell->setAnchorPoint({0.5f, 0.5f});
    Window* panel = Window::create({52, 49, 43, 255}, width, panelHeight, Window::FRAME_THIN);
    const float inset = panel ? float(panel->param.border + panel->param.margin) : 0;
    if (panel) {
        panel->setPosition(inset, 0);
        if (!started) panel->setFrameColor(kNotStartedColor);
        if (started && quest.is_get) panel->setFrameColor(kDoneColor);
        cell->addChild(panel, 0);
    }
    name->setAnchorPoint({0, 1});
    name->setPosition(inset + 45, panelHeight - 25 + lineHeight / 2);
    if (!started) name->setColor(kNotStartedColor);
    if (started && quest.is_get) name->setColor(kDoneColor);
    cell->addChild(name, 3);

    if (pf::Sprite* stamp = CF::createSprite(sysfile::kDoneStamp)) {
        stamp->setScale(0.5f);
        stamp->setOpacity(64);
        stamp->setPosition(width / 2, panelHeight / 2);
        stamp->setVisible(quest.is_get);
        stamp->setName("comp");
        cell->addChild(stamp, 1);
    }
    pf::Label* mark = CF::createLabelBold(shownText::kQuestNewMark, 64);
    mark->setScale(0.3f, 0.2f);
    mark->setColor({217, 164, 143});
    mark->enableOutline({235, 231, 215, 255}, 6);
    mark->setAnchorPoint({0, 0.5f});
    mark->setPosition(inset, panelHeight - 2);
    mark->setVisible(quest.unread);
    mark->setName("unread");
    cell->addChild(mark, 6);

    pf::ColorLayer* shade = pf::ColorLayer::create({color.r, color.g, color.b, 128}, width, panelHeight);
    shade->setPosition(inset, 0);
    shade->setVisible(!started);
    cell->addChild(shade, 10);
    return cell;
}
