// The ending screen: how complete the game is over the categories the settings name, a capture
// of the screen to share, a review button, and the end button that moves the game on.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "data/DataBase.h"
#include "data/GC.h"
#include "data/RowReader.h"
#include "data/RunningGame.h"
#include "data/SaveLoad.h"
#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "text/ShownTexts.h"
#include "text/TagString.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/ShareBar.h"
#include "toolkit/SystemFiles.h"
#include "windows/AchievementWindow.h"
#include "windows/EquipWindow.h"
#include "windows/QuestWindow.h"

namespace {

// Runs the ending as one layer found again by its tag at each later stage. The line handler
// averages the chosen categories, lets the layer rise from below and then captures the screen. A
// finished capture adds the share bar, the review button and the end button; a failed one, or five
// seconds without an end panel, adds the end button alone. That button writes the start map and
// position into the game, saves, steps the script and removes the layer. The command's line is
// kept in endingMenuLine between the first stage and the last.
constexpr int TAG_COMPLETION_LABEL = 1;
constexpr int TAG_ICON_MENU = 2;
constexpr int Z_RECORD_WINDOW = 1001;
constexpr float kIconY = 134.5f;
constexpr float kRiseSeconds = 1.5f;
constexpr float kFallbackSeconds = 5.0f;
constexpr const char* kEndPanelName = "endWindow";

std::string valueOf(const std::string& text, const char* key) { return CF::getTagValue(text, key, "\n"); }

// A share of `part` in `whole`, truncated; 0 when there is nothing to count.
int percentage(int part, int whole) { return whole > 0 ? int(double(part) / double(whole) * 100) : 0; }

// The left join keeps achievements that have no row in the save; their is_get is NULL, which
// SQLite reads as 0, so they count in the total but not as got.
int achievementPercentage() {
    int rows = 0;
    int got = 0;
    DataBase::withConnection([&](sqlite3* db) {
        forEachRow(db,
                   "SELECT m.no, s.is_get FROM main.table_achievement AS m "
                   "LEFT JOIN save.table_achievement AS s ON m.no = s.no",
                   {}, [&](sqlite3_stmt* row) {
                       ++rows;
                       got += sqlite3_column_int(row, 1) > 0 ? 1 : 0;
                   });
    });
    // Two got out of three rows give 66.
    return percentage(got, rows);
}

// Over the entries shown for the party leader: those that count as got against those of no
// extra level. Nothing counts without a leader.
template <class Entry>
int leaderPercentage(const std::vector<Entry>& entries, bool (*isGot)(const Entry&)) {
    const STRUCT_CURRENT_GAME_SET& game = runningGameOrNewGame();
    // Must come before the loop, which reads the front of this list as the leader.
    if (game.party_nos.empty()) return 0;
    int got = 0;
    int base = 0;
    for (const Entry& entry : entries) {
        const std::vector<int>& nos = entry.visible_character_nos;
        if (std::find(nos.begin(), nos.end(), game.party_nos.front()) == nos.end()) continue;
        // An entry with an extra level can raise the got count but not the base, so the share can
        // pass 100: four plain entries and one extra, all got, give 125.
        got += isGot(entry) ? 1 : 0;
        base += entry.extra_level < 1 ? 1 : 0;
    }
    return percentage(got, base);
}

int equipmentPercentage() {
    std::vector<EquipWindow::STRUCT_EQUIP_DATA> pieces;
    EquipWindow::setData(pieces, true);
    return leaderPercentage<EquipWindow::STRUCT_EQUIP_DATA>(pieces, [](const auto& piece) { return piece.owned; });
}

int questPercentage() {
    std::vector<QuestWindow::STRUCT_QUEST_DATA> quests;
    QuestWindow::setData(quests, true);
    return leaderPercentage<QuestWindow::STRUCT_QUEST_DATA>(quests, [](const auto& quest) { return quest.is_get; });
}

// One kind of record: the word that selects it in the settings, how its share is worked out, and
// the picture and window behind its icon. The path is held by pointer, so it is read when the icon
// is made and not when the list is built.
struct Category {
    const char* word;
    int (*percentage)();
    const std::string* iconPath;
    std::function<pf::Node*()> openWindow;
};

// The list is static because the icon callbacks keep references to its elements long after the
// loop that made them has ended.
const std::vector<Category>& categories() {
    static const std::vector<Category> list = {
        {"実績", &achievementPercentage, &GC::MENU_ACHIEVEMENT_PATH, [] { return AchievementWindow::create(); }},
        {"装备", &equipmentPercentage, &GC::MENU_EQUIP_PATH, [] { return EquipWindow::create(false); }},
        {"任务", &questPercentage, &GC::MENU_QUEST_PATH, [] { return QuestWindow::create(); }},
    };
    return list;
}

// The icon, and its pressed look in grey; an empty node stands in for a picture that is missing.
pf::Node* iconImage(const std::string& path, bool pressed) {
    pf::Sprite* icon = CF::createSprite(path);
    if (!icon) return pf::Node::create();
    if (pressed) icon->setColor({166, 166, 166});
    return icon;
}

// Opens the category's window over the whole screen inside the ending layer, while it is there.
void openRecordWindow(Dungeon& field, const Category& category) {
    // Looked up at the tap rather than captured, so a layer that has been removed is noticed here.
    pf::Node* layer = field.getChildByTag(Dungeon::TAG_ENDING_LAYER);
    if (!layer) return;
    CF::playSystemEffect(sysfile::kDecisionSound);
    if (pf::Node* window = category.openWindow()) {
        layer->addChild(window, Z_RECORD_WINDOW);
        // Cancels the layer's own offset: with the layer at (0, -20) the window goes to (0, 20)
        // inside it and so starts at the field's origin.
        window->setPosition(-layer->getPosition());
    }
}

// A panel with the caption in its middle and an item that lights up while pressed.
Window* captionedPanel(const pf::Color4B& color, const std::string& caption, pf::MenuItem* item) {
    Window* panel = Window::create(color, 140, 44, Window::FRAME_THIN);
    if (!panel) return nullptr;
    pf::Label* label = CF::createLabel(caption, 64);
    label->setPosition(panel->getContentSize().width / 2, panel->getContentSize().height / 2);
    panel->contentLayer->addChild(label);
    item->setPosition(panel->getInnerRect().origin);
    pf::Menu* menu = pf::Menu::create({item});
    menu->setPosition(0, 0);
    panel->backgroundLayer->addChild(menu);
    return panel;
}

}  // namespace

void Dungeon::runEventEndingMenu(const std::string& line) {
    // The end button reads the start map and position from this copy, long after the command has
    // returned.
    endingMenuLine = line;
    // Drops the layer of an earlier run, so the lookups by tag find the new one.
    removeChildByTag(TAG_ENDING_LAYER);
    pf::Layer* layer = pf::Layer::create();
    addChild(layer, Z_WINDOW, TAG_ENDING_LAYER);

    int sum = 0;
    std::vector<pf::MenuItem*> icons;
    for (const Category& category : categories()) {
        // A category whose word is not in the setting gets no icon and does not enter the average.
        if (GC::COMPLETE_ITEMS.find(category.word) == std::string::npos) continue;
        sum += category.percentage();
        icons.push_back(pf::ImageMenuItem::create(iconImage(*category.iconPath, false),
                                                  iconImage(*category.iconPath, true),
                                                  [this, &category](pf::MenuItem*) { openRecordWindow(*this, category); }));
    }
    // Mean of truncated shares, truncated again: 50, 67 and 100 sum to 217 and give 72. Without
    // icons it is 0, which also avoids dividing by zero.
    const int completion = icons.empty() ? 0 : sum / int(icons.size());

    const std::string text =
        std::string(shownText::kEndingCompletion) + ":" + std::to_string(completion) + shownText::kEndingPercentSign;
    pf::Label* label = CF::createLabel(text, 64);
    // The content size ignores scaling, so the height on screen needs the label's scale factor.
    const float labelHeight = label->getContentSize().height * label->getScaleY();
    label->setPosition(visibleSize.width / 2, 100 + labelHeight / 2);
    label->setColor({254, 219, 24});
    label->enableOutline({0, 0, 0, 255}, 2);
    layer->addChild(label, 0, TAG_COMPLETION_LABEL);

    const float iconWidth = icons.empty() ? 0 : icons.front()->getContentSize().width;
    for (size_t i = 0; i < icons.size(); ++i) {
        // Centres the row, using the first icon's width as the step: three icons of width 60 stand
        // at -60, 0 and +60 from the middle.
        icons[i]->setPosition(visibleSize.width / 2 - iconWidth * float(icons.size() - 1) / 2 + iconWidth * float(i),
                              kIconY);
    }
    pf::Menu* menu = pf::Menu::create(icons);
    menu->setPosition(0, 0);
    // The icons take no taps until showEndingShare has moved them aside.
    menu->setEnabled(false);
    layer->addChild(menu, 0, TAG_ICON_MENU);

    // The name carries the completion text to showEndingShare, which puts it into the shared
    // message.
    layer->setName(text);
    // Starts low enough that the label's top edge lies at the bottom of the screen: a label 64
    // high tops out at 164, so the layer begins at -164.
    layer->setPosition(0, -(label->getPositionY() + labelHeight / 2));
    // A capture that fails leaves the end panel of the fallback.
    const auto capture = [this] {
        captureScreen(
            "ending.png", [this](const std::string& path) { showEndingShare(path); },
            [this] { addEndingEndPanel({0, 0, 0, 255}, false); });
    };
    // The capture follows the rise in one sequence, so the picture is taken with the layer at rest
    // at (0, 0).
    layer->runAction(pf::act::sequence({pf::act::moveTo(kRiseSeconds, {0, 0}), pf::act::callback(capture)}));
    // Runs on the field beside the rise, so its five seconds include the 1.5 of the rise. It adds
    // an end panel only if the layer is still there and has none by that name.
    runAction(pf::act::sequence({pf::act::delay(kFallbackSeconds), pf::act::callback([this] {
                                     pf::Node* shown = getChildByTag(TAG_ENDING_LAYER);
                                     if (shown && !shown->getChildByName(kEndPanelName)) {
                                         addEndingEndPanel({0, 0, 0, 255}, false);
                                     }
                                 })}));
}

void Dungeon::showEndingShare(const std::string& picturePath) {
    pf::Node* layer = getChildByTag(TAG_ENDING_LAYER);
    pf::Node* menu = layer ? layer->getChildByTag(TAG_ICON_MENU) : nullptr;
    pf::Node* label = layer ? layer->getChildByTag(TAG_COMPLETION_LABEL) : nullptr;
    // The capture reports back later; if the layer or either part is gone by then, nothing is
    // added.
    if (!menu || !label) return;

    const std::string text = std::string(shownText::kEndingShareLead) + GC::APP_NAME + shownText::kEndingShareAfterApp +
                             "\n" + layer->getName();
    if (pf::Layer* bar = CF::createSNSMenu({0, 56}, text, picturePath)) {
        layer->addChild(bar);
        // Starts just past the right edge and slides in by its own width within a second.
        bar->setPosition(visibleSize.width, 100);
        bar->runAction(pf::act::moveTo(1, {visibleSize.width - bar->getContentSize().width, 100}));
    }
    // Makes room for the share bar: on a width of 640 the label and icons move 150 to the left.
    const float shift = -visibleSize.width / 4 + 10;
    label->runAction(pf::act::moveBy(1, {shift, 0}));
    // Enabling comes second in the sequence, so the icons can be tapped only once they have
    // stopped moving.
    menu->runAction(pf::act::sequence({pf::act::moveBy(1, {shift, 0}), pf::act::callback([menu] {
                                           static_cast<pf::Menu*>(menu)->setEnabled(true);
                                       })}));
    addEndingEndPanel({34, 34, 34, 255}, true);

    // Same size as the panel that captionedPanel builds, so the item and its pressed highlight
    // match it.
    const pf::Size panelSize(140, 44);
    pf::MenuItem* reviewItem = pf::ImageMenuItem::create(
        pf::ColorLayer::create({255, 255, 255, 0}, panelSize.width, panelSize.height),
        pf::ColorLayer::create({255, 255, 255, 128}, panelSize.width, panelSize.height), [](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kDecisionSound);
            CF::openReview();
        });
    if (Window* review = captionedPanel({0, 128, 128, 255}, shownText::kEndingReview, reviewItem)) {
        // Its left edge lies one panel width left of the middle, where the end panel begins, so
        // the two stand side by side.
        review->setPosition(visibleSize.width / 2 - review->getContentSize().width, 50);
        // Without cascading, the caption and the button would not follow the panel's opacity
        // during the fade.
        review->setCascadeOpacityEnabled(true);
        review->setOpacity(0);
        layer->addChild(review);
        review->runAction(pf::act::fadeIn(1));
    }
}

void Dungeon::addEndingEndPanel(const pf::Color4B& color, bool fadingIn) {
    pf::Node* layer = getChildByTag(TAG_ENDING_LAYER);
    if (!layer) return;
    pf::MenuItem* item = pf::ImageMenuItem::create(pf::ColorLayer::create({255, 255, 255, 0}, 140, 44),
                                                   pf::ColorLayer::create({255, 255, 255, 128}, 140, 44),
                                                   [this](pf::MenuItem*) { endEndingMenu(); });
    Window* panel = captionedPanel(color, shownText::kEndingEnd, item);
    if (!panel) return;
    // The five-second fallback looks for this name to tell that an end button already exists.
    panel->setName(kEndPanelName);
    panel->setPosition(visibleSize.width / 2, 50);
    layer->addChild(panel);
    if (fadingIn) {
        panel->setCascadeOpacityEnabled(true);
        panel->setOpacity(0);
        panel->runAction(pf::act::fadeIn(1));
    }
}

void Dungeon::endEndingMenu() {
    CF::playSystemEffect(sysfile::kDecisionSound);
    const std::string map = valueOf(endingMenuLine, "開始マップ:");
    const std::string x = valueOf(endingMenuLine, "x:");
    const std::string y = valueOf(endingMenuLine, "y:");
    // Cleared only after the three values have been read from it.
    endingMenuLine.clear();

    STRUCT_CURRENT_GAME_SET& game = gameSet();
    game.map_name = map.empty() ? GC::FIRST_MAP_NAME : map;
    // The display name is the map name without its ":" part: "cave:2" shows as "cave".
    game.map_display_name = CF::eraseTagRight(game.map_name, ":");
    CF::conversionString(game.map_display_name);
    // The position counts only as a pair: with x given and y missing, both coordinates come from
    // the first map's position, even when the line names another map.
    const bool placed = !x.empty() && !y.empty();
    game.map_pos_x = placed ? float(CF::toInt(x)) : GC::FIRST_MAP_POS.x;
    game.map_pos_y = placed ? float(CF::toInt(y)) : GC::FIRST_MAP_POS.y;
    ++game.ending_count;
    // Saved after the map, position and ending count are set, so the stored game already contains
    // them.
    CF::saveTmpDbAndCopyTo({-1});
    feedBackEvent();
    // Comes last, as it takes away the layer holding the button whose tap is being handled.
    removeChildByTag(TAG_ENDING_LAYER);
}
