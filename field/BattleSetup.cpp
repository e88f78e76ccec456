// The battle command: the fight's settings from the script line, the battle layer with its tap
// blocker, cancel panel, label and the enemy's gauge, the party gathered on the player, and the
// cancel button with its question.
#include <algorithm>

#include "data/Condition.h"
#include "data/GameRecords.h"
#include "data/GameState.h"
#include "field/Battle.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "platform/services/Log.h"
#include "platform/services/NumberCast.h"
#include "text/ShownTexts.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Gauges.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"
#include "text/TagString.h"

namespace {

constexpr pf::Color4B kPanelColor{CF::kDarkColor, 255};
constexpr pf::Color3B kConfirmColor = CF::kDarkColor;
// The same width builds the panel and works out where it rests, so changing it moves both
// together.
constexpr float kCancelPanelWidth = 60;
constexpr float kCancelPanelHeight = 44;
constexpr const char* kCancelPicture = "menu_battle_cancel.png";
constexpr float kGaugeSlideSeconds = 0.5f;
constexpr float kPanelSlideSeconds = 0.1f;
constexpr float kGatherSeconds = 0.1f;
constexpr float kLabelRaise = 6;
constexpr const char* kNotUsable = "不可";

// Plain substring search, so one value can carry several words: "消滅お金" switches off both effects
// of a won fight.
bool mentions(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

std::string valueOf(const std::string& line, const char* key) { return CF::getTagValue(line, key, "\n"); }

// Every "条件:" of the line in order, up to the first that is empty.
std::vector<std::string> endConditionsOf(std::string line) {
    // The line is taken by value, so cutting it here leaves the caller's text whole. Each round
    // must cut away the condition just read, or the same one would be found again and the loop
    // would not end. "条件終了:" is not mistaken for a condition, because the colon belongs to the
    // key.
    std::vector<std::string> conditions;
    for (std::string condition = valueOf(line, "条件:"); !condition.empty(); condition = valueOf(line, "条件:")) {
        conditions.push_back(condition);
        line = CF::eraseTagLeft(line, "条件:");
    }
    return conditions;
}

// Expects freshly reset settings: with "不可" cancelJump is not written, so a target from an earlier
// fight would otherwise stay.
void readBattleLine(Dungeon::STRUCT_BATTLE_DATA& battle, const std::string& line) {
    battle.winJump = valueOf(line, "勝利:");
    battle.loseJump = valueOf(line, "敗北:");
    battle.conditionJump = valueOf(line, "条件終了:");
    const std::string cancel = valueOf(line, "キャンセル:");
    // A line without the key gives an empty value, which differs from "不可": the fight can be
    // cancelled but has no target, and endBattle then ends the event instead of jumping.
    battle.isCancelable = cancel != kNotUsable;
    // "不可" is a setting, not a line to jump to.
    if (battle.isCancelable) battle.cancelJump = cancel;
    battle.endConditions = endConditionsOf(line);
    const std::string omitted = valueOf(line, "エフェクト省略:");
    battle.isVanishEffectOmitted = mentions(omitted, "消滅");
    battle.isMoneyEffectOmitted = mentions(omitted, "お金");
    // Both looks are on unless the line names them, so a missing key means a visible, moving
    // enemy.
    const std::string enemyLook = valueOf(line, "敵エフェクト:");
    battle.isEnemyVisible = !mentions(enemyLook, "非表示");
    battle.isEnemyMoving = !mentions(enemyLook, "動かない");
}

// A transparent menu over the whole screen whose one item does nothing: taps on the field under
// the fight end there.
pf::Menu* createTapBlocker(const pf::Size& visible) {
    pf::ColorLayer* image = pf::ColorLayer::create({0, 0, 0, 0}, visible.width, visible.height);
    image->setOpacity(0);
    pf::MenuItem* item = pf::ImageMenuItem::create(image, nullptr, [](pf::MenuItem*) {});
    item->setPosition(visible.width / 2, visible.height / 2);
    // The roulette finds this node by its tag and casts it to pf::Menu to disable it while the
    // needle sweeps; with another node type there the roulette would not open.
    pf::Menu* menu = pf::Menu::create({item});
    menu->setPosition(0, 0);
    return menu;
}

// x of the cancel panel once it has slid in from the right edge.
float cancelPanelRestX(const Window& panel, float visibleWidth) {
    // With a screen 320 wide and a border and margin of 4 together, the result is 320 - 60 + 4 =
    // 264.
    return visibleWidth - kCancelPanelWidth + float(panel.param.border + panel.param.margin);
}

Window* createCancelPanel(const Dungeon& field, const std::function<void()>& onTap) {
    Window* panel = Window::create(kPanelColor, kCancelPanelWidth, kCancelPanelHeight, Window::FRAME_THIN);
    if (!panel) return nullptr;
    const float inset = float(panel->param.border + panel->param.margin);
    // Starts with its x at the right edge of the screen, from where runEventBattle slides it in.
    panel->setPosition(field.visibleSize.width, field.topBarLayer->getPositionY() + inset);
    if (pf::Sprite* picture = CF::createSprite(kCancelPicture)) {
        picture->setColor(CF::kTextColor);
        picture->setPosition(kCancelPanelWidth / 2, kCancelPanelHeight / 2);
        panel->contentLayer->addChild(picture);
    }
    const pf::Rect inner = panel->getInnerRect();
    panel->backgroundLayer->addChild(battle::createPressButton(inner.size, inner.origin, onTap));
    return panel;
}

// The cancel button answers only while a started fight can still be stopped by the player.
bool isCancelOffered(Dungeon& field) {
    // The layer test comes first and also covers askToCancel, which adds its window to the layer
    // without testing again.
    const Dungeon::STRUCT_BATTLE_DATA& battle = field.battleData;
    if (!battle::battleLayer(field)) return false;
    const bool ending = field.isBattleEndStatus();
    return battle.isStarted && !ending && !battle.isCanceled && !battle.isRouletteOpen &&
           !battle.isRouletteSelected && !battle.isSkillEffectRunning;
}

// Both answers pass through here, because resumeBattle has to undo the pause made by askToCancel.
void closeConfirmation(Dungeon& field, const char* sound) {
    if (pf::Node* layer = battle::battleLayer(field)) layer->removeChildByTag(battle::CANCEL_CONFIRM);
    CF::playSystemEffect(sound);
    field.resumeBattle();
}

// "Yes": the fight is cancelled, or given up as lost, at the next player step.
void confirmCancel(Dungeon& field) {
    closeConfirmation(field, sysfile::kDecisionSound);
    Dungeon::STRUCT_BATTLE_DATA& battle = field.battleData;
    // The flag alone does not decide the end: outcomeOf first looks at a met condition, a fallen
    // leader and a beaten enemy, and only then at the cancel.
    if (battle.isCancelable) {
        battle.isCanceled = true;
        field.setBattleLabelString(shownText::kBattleCancelling);
    } else {
        // Giving up has no outcome of its own. The leader's hit points at 0 are what outcomeOf
        // takes for Lost, so the script goes on at the "敗北:" target, if there is one.
        if (STRUCT_CHARACTER_DATA* leader = battle::leaderRecord()) leader->current_hp = 0;
        field.updateMapMenu(field.lifeMenuSlot);
    }
    if (pf::Node* layer = battle::battleLayer(field)) {
        layer->removeChildByTag(battle::ACTION_PANEL);
        layer->removeChildByTag(battle::CANCEL_PANEL);
    }
}

void askToCancel(Dungeon& field) {
    if (!isCancelOffered(field)) return;
    CF::playSystemEffect(sysfile::kDecisionSound);
    field.pauseBattle();
    // The wording depends on the same flag that confirmCancel branches on, so the player is told
    // which of the two ends "yes" brings.
    const char* question = field.battleData.isCancelable ? shownText::kBattleCancelQuestion : shownText::kBattleGiveUpQuestion;
    pf::Layer* confirm = CF::createConfirmWindow(
        kConfirmColor, question, [](pf::MenuItem*) {}, [&field](pf::MenuItem*) { confirmCancel(field); },
        [&field](pf::MenuItem*) { closeConfirmation(field, sysfile::kCancelSound); }, 0);
    confirm->setPosition(0, 0);
    battle::battleLayer(field)->addChild(confirm, battle::kBattleLayerOrder, battle::CANCEL_CONFIRM);
}

}  // namespace

void Dungeon::runEventBattle(const std::string& line) {
    // An enemy number of -1 counts as no enemy. The script still has to go on, hence feedBackEvent
    // before leaving.
    if (!currentEvent || currentEvent->enemyData.no == -1 || !player) {
        pf::Log::line("#戦闘: no running event with an enemy; no fight starts");
        feedBackEvent();
        return;
    }
    CEvent* enemy = currentEvent;
    battleData.reset();
    readBattleLine(battleData, line);
    // An enemy with a finish skill starts out not beatable: with finish_no 3 and no hit points
    // left, outcomeOf does not report Won on that alone, and the roulette offers only skill 3.
    battleData.isEnemyBeatable = enemy->enemyData.finish_no < 1;
    setBattleSkillDataFromEquipData();

    // One fight at a time: a layer left by an earlier fight goes with its nodes.
    removeChildByTag(TAG_BATTLE_LAYER);
    pf::Layer* layer = pf::Layer::create();
    layer->setPosition(0, 0);
    addChild(layer, battle::kBattleLayerOrder, TAG_BATTLE_LAYER);
    layer->addChild(createTapBlocker(visibleSize), battle::kBattleLayerOrder, battle::TAP_BLOCKER);
    Window* cancelPanel = createCancelPanel(*this, [this] { askToCancel(*this); });
    if (cancelPanel) layer->addChild(cancelPanel, battle::kBattleLayerOrder, battle::CANCEL_PANEL);
    pf::Label* label = CF::createLabel("　", 64);
    // Anchored at its right end, so longer text grows leftwards from the screen edge.
    label->setAnchorPoint({1, 0});
    label->setPosition(visibleSize.width, mapNameLayer->getPositionY() + kLabelRaise);
    layer->addChild(label, 1, battle::LABEL);

    const CEvent::STRUCT_ENEMY_DATA& foe = enemy->enemyData;
    pf::ColorLayer* gauge =
        CF::createLifeLayer(pf::saturatedCast<int>(foe.current_hp), pf::saturatedCast<int>(foe.hp));
    gauge->setColor(pf::Color3B::black());
    gauge->setOpacity(0);
    gauge->setPosition(-gauge->getContentSize().width, mapNameLayer->getPositionY());
    layer->addChild(gauge, 0, battle::ENEMY_GAUGE);
    // The field's own enemy gauge makes way for the one just added to the battle layer; otherwise
    // two would show.
    removeChildByTag(TAG_ENEMY_GAUGE);

    // The gauge already standing for this enemy does not slide again.
    const float slide = enemyHpVisibleNo == enemy->eventNo ? 0 : kGaugeSlideSeconds;
    // Set only after slide has been chosen, since the comparison needs the previous value;
    // endBattle puts it back to -1.
    enemyHpVisibleNo = enemy->eventNo;
    const pf::Vec2 gaugeRest(battle::lifeColumnX(*this), gauge->getPositionY());
    if (slide == 0) gauge->setPosition(gaugeRest);
    // startBattle hangs on the end of this sequence, so the fight waits for the slide and one
    // further turn; a gauge that does not slide waits the turn alone.
    gauge->runAction(pf::act::sequence({pf::act::moveTo(slide, gaugeRest), pf::act::delay(battle::kTurnSeconds),
                                        pf::act::callback([this] { startBattle(); })}));
    if (cancelPanel) {
        const pf::Vec2 panelRest(cancelPanelRestX(*cancelPanel, visibleSize.width), cancelPanel->getPositionY());
        // Timed to arrive together with the gauge: 0.5 - 0.1 = 0.4 seconds of waiting, then 0.1 of
        // sliding. Without a gauge slide the wait is held at 0.
        cancelPanel->runAction(pf::act::sequence({pf::act::delay(std::max(slide - kPanelSlideSeconds, 0.0f)),
                                                  pf::act::moveTo(kPanelSlideSeconds, panelRest)}));
    }

    // The party gathers on the player, who draws above every follower.
    battleData.playerZOrder = player->getLocalZOrder();
    for (CEvent* follower : partyEvents) {
        if (follower == player) continue;
        // Compares with the player's order as raised so far: a player at 5 with followers at 7 and
        // 6 goes to 7 and stays there. restoreParty later returns it to the order saved above.
        if (follower->getLocalZOrder() >= player->getLocalZOrder() && player->getParent())
            player->getParent()->reorderChild(player, follower->getLocalZOrder());
        // The difference in tiles points from follower to player: from (3, 5) to (4, 5) it is (1,
        // 0).
        follower->setDirection(pf::Vec2(float(player->tilePos.x - follower->tilePos.x),
                                        float(player->tilePos.y - follower->tilePos.y)));
        // Only the sprite moves. tilePos keeps the follower's own tile, from which restoreParty
        // puts it back after the fight.
        follower->runAction(
            pf::act::sequence({pf::act::delay(slide), pf::act::moveTo(kGatherSeconds, player->getPosition())}));
    }
}
