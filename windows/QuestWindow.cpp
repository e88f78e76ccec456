/*
 * Turns quest rows from the database into STRUCT_QUEST_DATA records, and those records into
 * panels, a caption count and a detail pop-up. The static setData reads the rows, filters them,
 * expands their texts and calls setProgressData; that has to happen before createCell, which draws
 * the gauge from progress_rate. init loads the quests before it builds the caption and the list,
 * since both read the same vector. List item i is made from quests[i] and a tap hands that index
 * to popUpDetailWindow, so the vector must keep its order while the list is shown.
 */
#include "windows/QuestWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "data/DataBase.h"
#include "data/GC.h"
#include "data/RowReader.h"
#include "data/RunningGame.h"
#include "data/Variables.h"
#include "platform/graphics/Clipping.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/Widget.h"
#include "present/WindowList.h"
#include "text/ShownTexts.h"
#include "text/TagString.h"
#include "toolkit/BackGround.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"
#include "windows/ShownToLeader.h"
#include "windows/WindowFrame.h"

namespace {

using Quest = QuestWindow::STRUCT_QUEST_DATA;
using windowframe::WindowKind;

const windowframe::WindowLook& look() { return windowframe::lookOf(WindowKind::Quest); }

// The left join keeps quests that have no row in the save, with the last three columns null. The
// first sort key is 0 for a saved quest with is_get 0 and 1 for the rest; the second then puts the
// quests without a saved is_get ahead of the done ones. readQuest addresses the columns by
// position, 0 to 11, so a change to this select list must be matched there.
constexpr const char* kQuestsSql =
    "SELECT _1.no, _1.visible_character_nos, _1.extra_level, _1.name, _1.difficulty, _1.file_source, _1.progress, "
    "_1.detail, _1.reward, _2.status, _2.is_get, _2.unread FROM main.table_quest AS _1 "
    "LEFT JOIN (SELECT * FROM save.table_quest WHERE game_no = ?1) AS _2 ON _1.no = _2.no "
    "ORDER BY (_2.is_get IS NULL OR _2.is_get = 1) ASC, _2.is_get IS NULL DESC, _1.no ASC";
constexpr const char* kReadAllSql = "UPDATE save.table_quest SET unread = 0 WHERE game_no = ?1";
// The game_no bound to ?1 in both statements, so reading and clearing marks touch the same slot.
constexpr int kWorkingSlot = 0;

constexpr pf::Color3B kDoneColor{244, 224, 113};
constexpr pf::Color3B kNotStartedColor{34, 34, 34};
constexpr pf::Color3B kBlack{0, 0, 0};
constexpr pf::Color3B kDetailGrey{166, 166, 166};

// ---- the panel's measures ----
constexpr float kCellHeight = 96;
constexpr float kPanelGap = 6;  // the panel is this much lower than its cell
constexpr float kRewardLineStep = 22;
constexpr pf::Color4B kPanelColor{52, 49, 43, 255};
constexpr float kPictureX = 24;
constexpr float kPictureDrop = 25;
constexpr float kNameX = 45;
constexpr float kRewardTagDrop = 69;
constexpr pf::Size kRewardTag{41, 23};
// Two units wider but four lower than kRewardTag: laid over it at a height of 2, it makes the
// right end of the tag step outwards.
constexpr pf::Size kRewardTagInner{43, 19};
constexpr float kSmallCaptionScale = 0.2f;
constexpr float kRewardIconX = 56;
constexpr float kRewardTextX = 69;
constexpr pf::Vec2 kGauge{60, 8};
constexpr float kPercentGap = 4;
constexpr float kPercentY = 12;
constexpr float kDifficultyRight = 27;
constexpr float kDifficultyCaptionY = 13;
constexpr float kDifficultyY = 35;
constexpr uint8_t kShadeOpacity = 128;
constexpr uint8_t kStampOpacity = 64;
constexpr float kExRight = 50;
constexpr float kExDrop = 22;

enum class State { NotStarted, Active, Done };

// The status is tested first, so a quest with a status below 1 counts as not started here even
// when is_get is set.
State stateOf(const Quest& quest) {
    if (quest.status < 1) return State::NotStarted;
    return quest.is_get ? State::Done : State::Active;
}

// The content size is the size before scaling, and labels come from the factory with a scale of
// their own, so layout sums must use these shown sizes.
float shownHeight(const pf::Node& node) { return node.getContentSize().height * node.getScaleY(); }
float shownWidth(const pf::Node& node) { return node.getContentSize().width * node.getScaleX(); }

// Returns a reference, which is why the hidden name is a static: a temporary would be gone by the
// time the caller reads it. For a started quest the reference points into the quest, which must
// outlive its use.
const std::string& shownName(const Quest& quest) {
    static const std::string hidden = shownText::kQuestHiddenName;
    return quest.status < 1 ? hidden : quest.name;
}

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
    // is_get and unread are bools while the reader fills an int, hence the detour. Each is
    // assigned only when readInt reports a value, so a quest without a saved row keeps false from
    // the struct.
    int flag = 0;
    if (reader.readInt(10, flag)) quest.is_get = flag != 0;
    flag = 0;
    if (reader.readInt(11, flag)) quest.unread = flag != 0;
    return quest;
}

// Gives the label back so that the caller can go on to colour it or read its position. The label
// is used unchecked and must not be null.
pf::Label* addLabel(pf::Node& parent, pf::Label* label, int order, const pf::Vec2& anchor, const pf::Vec2& at) {
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    parent.addChild(label, order);
    return label;
}

// The colours a state gives an element of the panel; a state without its own keeps the
// factory's colour.
struct PanelColors {
    const pf::Color3B* frame = nullptr;
    const pf::Color3B* tint = nullptr;  // the picture and the reward icons
    const pf::Color3B* name = nullptr;
    const pf::Color3B* rewardCaption = nullptr;
    const pf::Color3B* texts = nullptr;  // the reward texts and the difficulty
    // Held by value, unlike the others, because the gauge has a colour in each state and no
    // factory colour to fall back on.
    pf::Color3B gauge;
};

// The initialisers follow the field order of PanelColors: frame, tint, name, reward caption,
// texts, gauge. The pointers lead to constants, so the result stays valid after the quest is gone.
PanelColors colorsOf(const Quest& quest) {
    switch (stateOf(quest)) {
        case State::NotStarted:
            return {&kNotStartedColor, &kNotStartedColor, &kNotStartedColor, &CF::kTextColor, &kBlack,
                    kNotStartedColor};
        case State::Active:
            // An active quest can have a full gauge without being completed; the gauge then takes
            // the done colour while the rest of the panel stays as it is.
            return {nullptr, nullptr, nullptr, &CF::kTextColor, &CF::kTextColor,
                    quest.progress_rate >= 1.0f ? kDoneColor : CF::kTextColor};
        case State::Done: return {&kDoneColor, nullptr, &kDoneColor, &kDoneColor, &kDoneColor, kDoneColor};
    }
    return {};
}

void paint(pf::Node* node, const pf::Color3B* color) {
    if (node && color) node->setColor(*color);
}

// The reward lines from the caption's height down, one icon and one text each.
void addRewards(pf::Node& cell, const Quest& quest, const PanelColors& colors, const pf::Vec2& at) {
    pf::Node* lines = pf::Node::create();
    lines->setPosition(at);
    cell.addChild(lines, 3);
    for (size_t i = 0; i < quest.reward.size(); ++i) {
        const std::string& line = quest.reward[i];
        // Counted downwards from the caption: the first line lies at 0, the second at -22, the
        // third at -44. createCell makes the panel taller by the same step.
        const float y = -kRewardLineStep * float(i);
        // A line whose picture cannot be made still gets its text, at the same x as the others.
        if (pf::Sprite* icon = pf::Sprite::create(CF::getTagValue(line, "報酬:", "\n"))) {
            icon->setNearestNeighbour(true);
            icon->setPosition(kRewardIconX, y);
            paint(icon, colors.tint);
            lines->addChild(icon);
        }
        pf::Label* text = CF::createLabel(CF::getTagValue(line, "文字列:", "\n"), 64);
        text->setAnchorPoint({0, 0.5f});
        text->setPosition(kRewardTextX, y);
        paint(text, colors.texts);
        // The tag lets a caller find the reward texts among the icons, which are added without
        // one.
        lines->addChild(text, 0, QuestWindow::Tags::REWARD_TEXT);
    }
}

void addGauge(pf::Node& cell, const Quest& quest, const PanelColors& colors, float inset) {
    pf::Sprite* frame = CF::createSprite("quest_gauge_frame.png");
    // Without the frame picture there is neither fill nor percentage, because both are placed from
    // the frame's size and position.
    if (!frame) return;
    frame->setAnchorPoint({0, 0});
    frame->setPosition(inset + kGauge.x, kGauge.y);
    frame->setColor(colors.gauge);
    cell.addChild(frame, 3);
    const pf::Size gauge = frame->getContentSize();
    // The fill is a plain bar cut to the rate: at 0.25 it covers a quarter of the frame's width.
    // It takes over the frame's opacity so the two match.
    pf::ColorLayer* fill = pf::ColorLayer::create(pf::Color4B(colors.gauge, frame->getOpacity()),
                                                  gauge.width * quest.progress_rate, gauge.height);
    fill->setPosition(frame->getPosition());
    cell.addChild(fill, 3);
    char percent[32];
    // The cast cuts the fraction off, so two thirds reads 66% and an almost finished quest does
    // not get rounded up to 100%.
    std::snprintf(percent, sizeof percent, "%d%s", int(quest.progress_rate * 100), "%");
    // Placed after the frame's full width rather than the fill's end, so the number stands at the
    // same x whatever the progress.
    pf::Label* label = addLabel(cell, CF::createLabel(percent, 64), 3, {0, 0.5f},
                                {frame->getPositionX() + gauge.width + kPercentGap, kPercentY});
    label->setColor(colors.gauge);
}

void addNewMark(pf::Node& cell, bool unread, float inset, float panelHeight) {
    pf::Label* mark = CF::createLabelBold(shownText::kQuestNewMark, 64);
    mark->setScale(0.3f, 0.2f);
    mark->setTextColor({217, 164, 143, 255});
    mark->enableOutline({235, 231, 215, 255}, 6);
    mark->enableShadow({0, 0, 0, 128}, {0, -2}, 2);
    addLabel(cell, mark, 6, {0, 0.5f}, {inset, panelHeight - 2});
    // The mark is created for a read quest too, just hidden, so a caller can look it up by name
    // and switch it on.
    mark->setVisible(unread);
    mark->setName("unread");
}

void addExBadge(pf::Node& cell, float width, float inset, float panelHeight) {
    // The badge is turned and stands near the corner; the clip cuts off whatever would reach over
    // the panel's frame.
    pf::ClippingRectNode* clip = pf::ClippingRectNode::create(
        pf::Rect(2 * inset, inset, width - 2 * inset, panelHeight - 2 * inset));
    cell.addChild(clip, 0);
    pf::Label* ex = CF::createLabelBold(shownText::kQuestExtraBadge, 128);
    ex->setScale(0.625f);
    ex->setRotation(-25);
    ex->setColor(kBlack);
    ex->setOpacity(48);
    ex->setPosition(width - kExRight, panelHeight - kExDrop);
    clip->addChild(ex);
}

// Shown while a finger rests on the panel; a drag of a few moves hides it. Its tag counts the
// moves.
void followTouches(pf::Widget& cell, pf::Node& highlight) {
    // The listener holds the highlight by reference. That works because the highlight is a child
    // of the same cell; taking it out of the cell earlier would leave the reference dangling.
    cell.addTouchEventListener([&highlight](pf::Widget&, pf::Widget::TouchEventType type, const pf::Touch&) {
        using Type = pf::Widget::TouchEventType;
        if (type == Type::Began) {
            highlight.setVisible(true);
            highlight.setTag(0);
        } else if (type == Type::Moved) {
            // With kMovesOfADrag at 3, the first three moves raise the tag to 1, 2 and 3, and the
            // fourth hides the highlight. Later moves count up again without showing it, since
            // only a new touch does that.
            if (highlight.getTag() < QuestWindow::kMovesOfADrag) {
                highlight.setTag(highlight.getTag() + 1);
            } else {
                highlight.setTag(0);
                highlight.setVisible(false);
            }
        } else {
            // Reached by an end as well as a cancel, so the highlight cannot stay lit when the
            // list takes the touch over.
            highlight.setTag(0);
            highlight.setVisible(false);
        }
    });
}

}  // namespace

// ---- the model ----

bool QuestWindow::setData(std::vector<STRUCT_QUEST_DATA>& list, bool all) {
    list.clear();
    bool anyUnread = false;
    // One set of notes is shared by all the rows and logged once after the loop.
    ReadNotes notes;
    const STRUCT_CURRENT_GAME_SET& game = runningGameOrNewGame();
    DataBase::withConnection([&](sqlite3* db) {
        forEachRow(db, kQuestsSql, {std::int64_t{kWorkingSlot}}, [&](sqlite3_stmt* row) {
            std::string picture;
            std::string rewards;
            Quest quest = readQuest(RowReader(row, "table_quest", notes), picture, rewards);
            // Skipped before its unread flag is looked at, so a quest the leader cannot see does
            // not by itself make the result true.
            if (!all && !windows::isShownToLeader(quest.visible_character_nos, quest.extra_level, game)) return;
            anyUnread = anyUnread || quest.unread;
            CF::conversionString(quest.name);
            CF::conversionString(quest.difficulty);
            CF::conversionString(rewards);
            // Split after the expansion, so a "#" that comes out of a placeholder also starts a
            // new reward line.
            quest.reward = CF::toVectorString(rewards, "#");
            // An empty picture column leaves the struct's default balloon picture in place.
            if (!picture.empty()) quest.file_source = picture;
            // Needs the status, completion, progress text and step texts, all of which readQuest
            // has filled by now.
            setProgressData(quest, true);
            list.push_back(std::move(quest));
        });
    });
    notes.log("quests");
    return anyUnread;
}

void QuestWindow::setProgressData(STRUCT_QUEST_DATA& quest, bool) {
    // The first case that fits wins: completion gives 1 whatever the status, a quest not started
    // gives 0, then the progress text counts, and the step number is used when there is no such
    // text. If no case yields a rate, the one already in the quest stays, which is 0 for a fresh
    // record.
    if (quest.is_get) {
        quest.progress_rate = 1.0f;
    } else if (quest.status < 1) {
        quest.progress_rate = 0.0f;
    } else if (!quest.progress.empty()) {
        // Overwrites the stored text, so a second call on the same record starts from the expanded
        // amounts.
        CF::conversionString(quest.progress);
        const std::vector<std::string> amounts = CF::toVectorString(quest.progress, "\n");
        // "3", a line break and "10" give 0.3; "12" over "10" gives 1.2, which the clamp below
        // brings down to 1. A text that does not split into exactly two parts is ignored.
        if (amounts.size() == 2) {
            quest.progress_rate = float(std::atof(amounts[0].c_str()) / std::atof(amounts[1].c_str()));
        }
    } else if (quest.detail.size() >= 3) {
        // detail[0] is the text before the start, so five texts mean four steps: status 1 gives
        // 0/3, status 3 gives 2/3 and status 4 gives 3/3. The first step thus shows an empty gauge
        // and the last a full one. Asking for at least three texts keeps the divisor at 1 or more.
        quest.progress_rate = float(quest.status - 1) / float(quest.detail.size() - 2);
    }
    // A total of 0 divides to infinity (clamped to 1) or, over a done amount of 0, to no number
    // at all, which reads as no progress.
    quest.progress_rate = std::isnan(quest.progress_rate) ? 0.0f : std::clamp(quest.progress_rate, 0.0f, 1.0f);
    if (!quest.detail.empty()) {
        // The status is used directly as an index, 0 being the text before the start. A status
        // outside the list, such as 7 with five texts, shows the last text.
        const bool reached = quest.status >= 0 && size_t(quest.status) < quest.detail.size();
        quest.current_detail = reached ? quest.detail[size_t(quest.status)] : quest.detail.back();
    }
    // Expanded before the trailing line breaks are stripped, so breaks left at the end by a
    // placeholder go too and do not add height to the pop-up.
    CF::conversionString(quest.current_detail);
    while (!quest.current_detail.empty() && quest.current_detail.back() == '\n') quest.current_detail.pop_back();
}

// Lays the panel out from its top edge for the picture, name and reward tag, and from its bottom
// edge for the gauge and difficulty. Extra name lines and rewards therefore open up space in the
// middle. The result reflects the quest at the time of the call; later changes to the record do
// not reach the panel.
pf::Widget* QuestWindow::createCell(const STRUCT_QUEST_DATA& quest, float width, const pf::Color3B& color) {
    const PanelColors colors = colorsOf(quest);
    pf::Label* name = CF::createLabel(shownName(quest), 64);
    // The height of a single line, measured on a full-width space. What the name has beyond it is
    // the room its further lines need.
    const float lineHeight = shownHeight(*CF::createLabel("　", 64));
    const float extraLines = shownHeight(*name) - lineHeight;
    const size_t rewardLines = quest.reward.size();
    // With a one-line name, three rewards give 96 + 2 * 22 = 140 and a panel of 134; one reward or
    // none gives 96 and 90.
    const float height = kCellHeight + extraLines + (rewardLines >= 2 ? kRewardLineStep * float(rewardLines - 1) : 0);
    const float panelHeight = height - kPanelGap;

    pf::Widget* cell = pf::Widget::create();
    cell->setContentSize({width, height});
    cell->setAnchorPoint({0.5f, 0.5f});
    cell->setTouchEnabled(true);

    Window* panel = Window::create(kPanelColor, width, panelHeight, Window::FRAME_THIN);
    // The frame's thickness, by which the contents are moved in. If the panel window cannot be
    // made, the cell is still built, with no inset.
    const float inset = panel ? float(panel->param.border + panel->param.margin) : 0;
    if (panel) {
        panel->setPosition(inset, 0);
        if (colors.frame) panel->setFrameColor(*colors.frame);
        cell->addChild(panel, 0);
    }

    pf::ColorLayer* highlight =
        pf::ColorLayer::create({255, 255, 255, 128}, width - 2 * inset, panelHeight - 2 * inset);
    highlight->setPosition(2 * inset, inset);
    highlight->setVisible(false);
    highlight->setName("highLight");
    cell->addChild(highlight, 4);
    followTouches(*cell, *highlight);

    const float pictureY = panelHeight - kPictureDrop;
    if (pf::Sprite* picture = CF::createSprite(quest.file_source)) {
        picture->setNearestNeighbour(true);
        picture->setPosition(inset + kPictureX, pictureY);
        paint(picture, colors.tint);
        cell->addChild(picture, 3);
    }
    // Hung from its top left corner, half a line above the picture's centre: the first line is
    // level with the picture and further lines run down from it.
    addLabel(*cell, name, 3, {0, 1}, {inset + kNameX, pictureY + lineHeight / 2});
    paint(name, colors.name);

    pf::ColorLayer* tag = pf::ColorLayer::create(pf::Color4B(CF::kDarkColor, 255), kRewardTag.width, kRewardTag.height);
    tag->addChild(pf::ColorLayer::create(pf::Color4B(CF::kDarkColor, 255), kRewardTagInner.width, kRewardTagInner.height));
    tag->getChildren().front()->setPosition(0, 2);
    // Moves down with the extra name lines and up with the added rewards. For a one-line name the
    // tag is at 90 - 69 = 21 with one reward and 134 - 69 = 65 with three. The third reward line,
    // 44 lower than the first, then ends up just where a single reward would be.
    tag->setPosition(inset, panelHeight - kRewardTagDrop - extraLines);
    cell->addChild(tag, 5);
    pf::Label* rewardCaption = CF::createLabel(shownText::kQuestReward, 64);
    rewardCaption->setScale(kSmallCaptionScale);
    addLabel(*cell, rewardCaption, 5, {0.5f, 0.5f},
             {tag->getPositionX() + kRewardTag.width / 2 + 2, tag->getPositionY() + kRewardTag.height / 2 - 1});
    paint(rewardCaption, colors.rewardCaption);
    addRewards(*cell, quest, colors, {inset, rewardCaption->getPositionY()});

    addGauge(*cell, quest, colors, inset);

    pf::Label* difficultyCaption = CF::createLabelBold(shownText::kQuestDifficulty, 64);
    difficultyCaption->setScale(kSmallCaptionScale);
    addLabel(*cell, difficultyCaption, 3, {0.5f, 0.5f}, {width - kDifficultyRight, kDifficultyCaptionY});
    paint(difficultyCaption, colors.texts);
    // Squeezed from the labels' own scale, so that a row of stars fits beside the gauge.
    pf::Label* difficulty = CF::createLabelBold(quest.difficulty, 64);
    difficulty->setScale(difficulty->getScaleX() * 0.85f, difficulty->getScaleY() * 0.6f);
    addLabel(*cell, difficulty, 3, {0.5f, 0.5f}, {difficultyCaption->getPositionX() + 3, kDifficultyY});
    paint(difficulty, colors.texts);

    if (pf::Sprite* stamp = CF::createSprite(sysfile::kDoneStamp)) {
        stamp->setScale(0.5f);
        stamp->setOpacity(kStampOpacity);
        stamp->setPosition(width / 2, panelHeight / 2);
        // Added in either case and hidden until the quest is done, so a caller that completes a
        // quest on screen can reveal it by name. Order 1 puts it above the panel but behind the
        // texts.
        stamp->setVisible(quest.is_get);
        stamp->setName("comp");
        cell->addChild(stamp, 1);
    }
    addNewMark(*cell, quest.unread, inset, panelHeight);

    // Order 10 is above every other child added here, so the half-opaque colour dims the whole
    // panel, texts and marks included.
    pf::ColorLayer* shade = pf::ColorLayer::create(pf::Color4B(color, kShadeOpacity), width, panelHeight);
    shade->setPosition(inset, 0);
    shade->setVisible(stateOf(quest) == State::NotStarted);
    cell->addChild(shade, 10);

    if (quest.extra_level >= 1) addExBadge(*cell, width, inset, panelHeight);
    return cell;
}

// ---- the window ----

QuestWindow* QuestWindow::create() {
    return make(new (std::nothrow) QuestWindow(), [](QuestWindow& w) { return w.init(); });
}

bool QuestWindow::init() {
    if (!initFrame(look().fill())) return false;
    windowframe::addBackdrop(*this, look());
    pf::ColorLayer* bottomBar = windowframe::addBottomBar(*this, look().hasBarLine);
    windowframe::addExitIcon(*bottomBar, [this](pf::MenuItem*) { exitWindow(); });
    // Must come before the caption and the list, which count and show the loaded quests.
    setData();
    // The second line, a lone full-width space, makes the caption two lines tall; addCaption sets
    // the counter at the caption's position.
    addCaption(windowframe::addCaptionBar(*this, GC::MENU_QUEST_NAME + "\n　"));
    addListView();
    return true;
}

void QuestWindow::setData() {
    // Loading comes before the update: the other way round, the records would arrive already
    // marked as read and no NEW mark would show. With nothing unread the database is not written.
    if (!setData(quests, false)) return;
    DataBase::withConnection([](sqlite3* db) { return DataBase::execSql(db, kReadAllSql, {std::int64_t{kWorkingSlot}}); });
}

void QuestWindow::addCaption(const windowframe::CaptionBar& bar) {
    pf::Node& captionBar = *bar.bar;
    pf::Label* caption = bar.caption;
    caption->setHorizontalAlignment(pf::TextAlign::Center);

    // Completed EX quests are counted here too, while the total below leaves EX quests out, so
    // done can exceed the total.
    const int done = int(std::count_if(quests.begin(), quests.end(), [](const Quest& q) { return q.is_get; }));
    const long extra =
        long(std::count_if(quests.begin(), quests.end(), [](const Quest& q) { return q.extra_level >= 1; }));
    const long listed = long(quests.size());
    // Also true for an empty list, which shows 0／0 in the extra colour.
    const bool allExtra = extra == listed;
    // Ten quests of which three are EX, with five done, read 5／7 followed by (+3). If all ten are
    // EX, the total is 10 and no addition is shown.
    const long total = allExtra ? listed : listed - extra;
    char text[64];
    std::snprintf(text, sizeof text, "%d／%ld", done, total);
    pf::Label* counter = CF::createLabel(text, 64);
    counter->setHorizontalAlignment(pf::TextAlign::Center);
    addLabel(captionBar, counter, 0, {0.5f, 0}, caption->getPosition());
    counter->setColor(caption->getColor());
    if (allExtra) {
        counter->setColor(kExtraColor);
        return;
    }
    if (extra == 0) return;
    std::snprintf(text, sizeof text, "(+%ld)", extra);
    pf::Label* plus = CF::createLabel(text, 64);
    // Both labels are centred on their x, so half of each width plus 1 puts the addition one unit
    // to the right of the counter.
    addLabel(captionBar, plus, 0, {0.5f, 0},
             {counter->getPositionX() + shownWidth(*counter) / 2 + 1 + shownWidth(*plus) / 2, counter->getPositionY()});
    plus->setColor(kExtraColor);
    if (done <= total) return;
    const int doneLetters = int(std::to_string(done).size());
    // Colours just the digits of the done count: with 12 done of 7 the first two letters change,
    // and the slash and the total keep the caption's colour.
    for (int i = 0; i < doneLetters; ++i) {
        if (pf::Node* letter = counter->getLetter(i)) letter->setColor(kExtraColor);
    }
}

void QuestWindow::addListView() {
    const pf::Size size = getContentSize();
    const float height = size.height - windowframe::kCaptionBarHeight - windowframe::kBottomBarHeight;
    listView = windowList::create({size.width, height}, {1, 0});
    listView->setScrollBarWidth(2);
    listView->setPosition(0, windowframe::kBottomBarHeight);
    addChild(listView, 0, Tags::LIST);
    // One item per quest and nothing else in the list; a header or separator item would shift the
    // index that a tap reports.
    for (const Quest& quest : quests) listView->pushBackItem(createCell(quest, size.width, kColor));
    listView->onItemTapped = [this](size_t index) { popUpDetailWindow(long(index), true); };

    // Taken after the items are in, so that the opening position itself does not count as a new
    // centre.
    centreItem = listView->itemAtViewCentre();
    rollSounds = false;
    schedule("listView", [this](float) { rollSoundOnNewCentre(); });
}

void QuestWindow::rollSoundOnNewCentre() {
    pf::Node* centre = listView ? listView->itemAtViewCentre() : nullptr;
    // Compares the items themselves, so a fast scroll that passes several panels between two calls
    // plays one sound, not one for each.
    if (centre == centreItem) return;
    centreItem = centre;
    if (rollSounds) {
        CF::playSystemEffect(sysfile::kRollSound);
    } else {
        rollSounds = true;
    }
}

void QuestWindow::popUpDetailWindow(long index, bool withSound) {
    // The sign is checked before the cast, because a negative index would turn into a huge size_t.
    if (index < 0 || size_t(index) >= quests.size()) return;
    const Quest& quest = quests[size_t(index)];
    shownDetail = index;
    if (withSound) CF::playSystemEffect(sysfile::kDecisionSound);

    const pf::Size size = getContentSize();
    pf::Layer* dim = windowframe::addDetailPopUp(*this, Tags::DETAIL);

    if (pf::Node* list = getChildByTag(Tags::LIST)) {
        if (BackGround* lines = BackGround::createAtlas(pf::Rect(list->getPosition(), list->getContentSize()))) {
            dim->addChild(lines);
            lines->drawTiles("background/line_64x64.png", 1.0f, {255, 255, 255, 16});
        }
    }

    // Created with no height, since that depends on the texts; the contents are stacked from the
    // bottom up and the height is set afterwards.
    pf::ColorLayer* panel = pf::ColorLayer::create({81, 79, 66, 255}, size.width, 0);
    dim->addChild(panel);
    const State state = stateOf(quest);
    pf::Label* detail = CF::createLabel(CF::eraseTagLeft(quest.current_detail, ":"), 64);
    const float detailHeight = shownHeight(*detail);
    addLabel(*panel, detail, 1, {0.5f, 0.5f}, {size.width / 2, detailHeight / 2 + 36});
    pf::Label* name = CF::createLabel(shownName(quest), 64);
    const float nameY = detail->getPositionY() + detailHeight / 2 + 30;
    const float nameWidth = shownWidth(*name);
    pf::Sprite* picture = CF::createSprite(quest.file_source);
    const float pictureWidth = picture ? picture->getContentSize().width : 0;
    // Picture and name are centred as one group, measured from the picture's centre to the name's
    // right edge plus half a picture. The 21 is the distance from the picture's centre to the
    // name's left edge: with a picture 32 wide and a name of 100 the group is 137, the picture's
    // centre lies 68.5 left of the middle and the name begins 47.5 left of it.
    const float group = pictureWidth / 2 + 21 + nameWidth;
    addLabel(*panel, name, 1, {0.5f, 0.5f}, {size.width / 2 + group / 2 - nameWidth / 2 - pictureWidth / 2, nameY});
    if (picture) {
        picture->setNearestNeighbour(true);
        picture->setPosition(size.width / 2 - group / 2, nameY);
        panel->addChild(picture, 1);
    }
    if (state == State::NotStarted) {
        name->setColor(kDetailGrey);
        if (picture) picture->setColor(kDetailGrey);
    } else if (state == State::Done) {
        detail->setColor(kDoneColor);
        name->setColor(kDoneColor);
    }

    // A detail text 60 high has its centre at 66 and its top at 96, so the name's centre is at
    // 126; a name 20 high then gives 126 + 10 + 26 = 162.
    const float panelHeight = std::floor(nameY + shownHeight(*name) / 2 + 26);
    panel->setContentSize({size.width, panelHeight});
    if (BackGround* net = BackGround::createAtlas(pf::Rect(0, 6, size.width, panelHeight - 12))) {
        panel->addChild(net);
        net->drawTiles("background/net_64x64.png", 1.0f, {0, 0, 0, 32});
    }
    const float listHeight = size.height - windowframe::kCaptionBarHeight - windowframe::kBottomBarHeight;
    // Centred in the area between the two bars rather than in the whole window, and rounded down
    // to a whole unit.
    panel->setPosition(0, std::floor(listHeight / 2 - panelHeight / 2 + windowframe::kBottomBarHeight));
}

void QuestWindow::exitWindow() { windowframe::exitWindow(*this, look(), delegate, false); }
