// The fight itself: its start, the alternating half-second turn steps timed on the fighters
// layer, the end test and the ACTION / FINISH panel.
#include <algorithm>
#include <climits>

#include "data/Condition.h"
#include "data/GameState.h"
#include "data/Variables.h"
#include "field/Battle.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "platform/services/NumberCast.h"
#include "platform/tiled/TiledMap.h"
#include "text/ShownTexts.h"
#include "toolkit/Gauges.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SheetAnimation.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"

namespace {

// The cloud's scale is the two fighters' widths over this.
constexpr float kCloudWidthUnit = 36;
constexpr int kEnemyHalfOrder = 1;
constexpr int kFlashOrder = 2;

constexpr pf::Color3B kActionColor{189, 184, 161};
constexpr pf::Color3B kFinishColor{31, 195, 195};
constexpr float kActionPanelWidth = 200;
constexpr float kActionPanelHeight = 44;
constexpr int kActionTextTag = 1;
constexpr int kActionOutline = 6;

float scaledWidth(const pf::Node& node) { return node.getContentSize().width * node.getScaleX(); }

SheetAnimation* addSheet(pf::Node& parent, const char* file, int order, int tag, float scale, const pf::Vec2& at) {
    SheetAnimation* sheet = SheetAnimation::create(file);
    if (!sheet) return nullptr;
    sheet->setScale(scale);
    sheet->setPosition(at);
    parent.addChild(sheet, order, tag);
    return sheet;
}

// Where the enemy's upper half shows above a cloud that covers the enemy alone.
void addEnemyUpperHalf(pf::Node& fighters, const CEvent& enemy, const pf::Vec2& mapOffset) {
    pf::Sprite* half = enemy.cloneSprite();
    if (!half) return;
    const float frameHeight = half->getTextureRect().size.height;
    battle::cropToUpperPart(*half, 0.5f);
    half->setPosition(enemy.getPosition() + mapOffset + pf::Vec2(0, frameHeight / 2 * enemy.getScaleY()));
    fighters.addChild(half, kEnemyHalfOrder);
}

Window* createActionPanel(Dungeon& field, const pf::Color3B& color) {
    Window* panel = Window::create(pf::Color4B(color, 255), kActionPanelWidth, kActionPanelHeight, Window::FRAME_THICK);
    if (!panel) return nullptr;
    const pf::Node& band = *field.mapMenuLayer;
    panel->setPosition(field.visibleSize.width / 2 - kActionPanelWidth / 2,
                       band.getPositionY() + band.getContentSize().height - 2);
    pf::Label* text = CF::createLabelBold("", 64);
    text->setPosition(kActionPanelWidth / 2, kActionPanelHeight / 2);
    panel->contentLayer->addChild(text, 0, kActionTextTag);
    const pf::Size size(kActionPanelWidth, kActionPanelHeight);
    pf::Menu* menu = battle::createPressButton(size, {size.width / 2, size.height / 2}, [&field] {
        if (pf::Node* layer = battle::battleLayer(field)) layer->removeChildByTag(battle::ACTION_PANEL);
        if (field.isBattleEndStatus() || field.battleData.isCanceled) return;
        CF::playSystemEffect(sysfile::kDecisionSound);
        field.rouletteAcAction();
    });
    panel->addChild(menu, 1);
    return panel;
}

// The next turn step, timed on the fighters layer so that pausing the layer holds it.
void scheduleNextStep(Dungeon& field, pf::Node& fighters) {
    fighters.runAction(
        pf::act::sequence({pf::act::delay(battle::kTurnSeconds), pf::act::callback([&field] { field.doBattle(); })}));
}

// The enemy's next action from its pattern: skill numbers above 0, a plain attack 0, a pause
// below 0; an empty pattern always attacks. An index beyond the pattern takes the first entry
// and starts the pattern over.
int nextEnemyAction(CEvent::STRUCT_ENEMY_DATA& enemy) {
    const std::vector<int>& pattern = enemy.battle_pattern;
    if (pattern.empty()) return 0;
    const int count = int(std::min(pattern.size(), size_t(INT_MAX)));
    const int index = enemy.battle_pattern_index;
    const bool inside = index >= 0 && index < count;
    enemy.battle_pattern_index = inside && index < count - 1 ? index + 1 : 0;
    return pattern[inside ? size_t(index) : 0];
}

}  // namespace

bool Dungeon::isBattleEndStatus() {
    STRUCT_BATTLE_DATA& battle = battleData;
    if (!battle.isConditionMet && !battle.endConditions.empty()) {
        battle.isConditionMet = std::all_of(battle.endConditions.begin(), battle.endConditions.end(),
                                            [this](const std::string& line) { return CF::isIf(line, player); });
    }
    const CEvent::STRUCT_ENEMY_DATA& enemy = battle::enemyOf(*this);
    return CF::getCurrentHp(battle::leaderNo()) <= 0 || (enemy.current_hp <= 0 && battle.isEnemyBeatable) ||
           battle.isConditionMet;
}

void Dungeon::startBattle() {
    pf::Node* layer = battle::battleLayer(*this);
    if (!layer || !layer->getChildByTag(battle::ENEMY_GAUGE) || !currentEvent || !player) {
        endBattle();
        return;
    }
    battleData.isStarted = true;
    CF::setVariableInt(battle::kTurnVariable, 0, false);

    pf::ColorLayer* gauge = CF::createLifeLayer(battle::leaderNo());
    gauge->setPosition(battle::lifeColumnX(*this), mapMenuLayer->getContentSize().height - gauge->getContentSize().height);
    layer->addChild(gauge, 0, battle::PLAYER_GAUGE);
    setBattleLabelString("");

    CEvent* enemy = currentEvent;
    for (CEvent* member : partyEvents) member->setVisible(false);
    enemy->setVisible(false);

    pf::Layer* fighters = pf::Layer::create();
    fighters->setPosition(0, 0);
    layer->addChild(fighters, 0, battle::FIGHTERS);
    const pf::Vec2 mapOffset = tiledMap->getPosition();
    const float cloudScale = (scaledWidth(*player) + scaledWidth(*enemy)) / kCloudWidthUnit;
    const pf::Vec2 enemyCentre = getNodeCenterPosition(enemy);
    const pf::Vec2 cloudAt =
        (battleData.isEnemyMoving ? (getNodeCenterPosition(player) + enemyCentre) * 0.5f : enemyCentre) + mapOffset;
    if (SheetAnimation* cloud = addSheet(*fighters, sysfile::kCloudSheet, 0, battle::CLOUD, cloudScale, cloudAt)) {
        cloud->isLoop = true;
        cloud->runAnimation();
    }
    if (!battleData.isEnemyMoving && battleData.isEnemyVisible) addEnemyUpperHalf(*fighters, *enemy, mapOffset);
    if (SheetAnimation* flash = addSheet(*fighters, sysfile::kCloudFlashSheet, kFlashOrder, battle::FLASH, cloudScale, cloudAt)) {
        flash->isLoop = false;
        flash->runAnimation();
    }

    popUpAcButton();
    doBattle();
}

void Dungeon::doBattle() {
    STRUCT_BATTLE_DATA& battle = battleData;
    if ((battle.isCanceled && battle.isPlayerTurn) || isBattleEndStatus()) {
        endBattle();
        return;
    }
    CF::setVariableInt(battle::kTurnVariable, 1, true);
    pf::Node* fighters = battle::fightersLayer(*this);
    if (!fighters) return;

    if (battle.isPlayerTurn) {
        if (battle.playerInvincibleTurns >= 1 && !battle.isInvincibleFresh) {
            --battle.playerInvincibleTurns;
            updateLifeInvincible(true);
        }
        for (STRUCT_SKILL_DATA& skill : battle.battleSkills) {
            if (skill.default_size != 0) skill.gauge_size = calcBattleRecoverySizeWidth(skill);
        }
        doDamage(false, pf::saturatedCast<int>(CF::getAtk(battle::leaderNo())));
        effectBattleAttackSprite(*this, player);
        battle.isPlayerTurn = false;
        scheduleNextStep(*this, *fighters);
        popUpAcButton();
    } else {
        battle.isInvincibleFresh = false;
        if (battle.enemyInvincibleTurns >= 1) {
            --battle.enemyInvincibleTurns;
            updateLifeInvincible(false);
        }
        CEvent::STRUCT_ENEMY_DATA& enemy = battle::enemyOf(*this);
        const int action = nextEnemyAction(enemy);
        battle.enemySkillNo = action;
        if (action >= 1) {
            // The skill's end runs the next step.
            effectSkill(action, false);
            return;
        }
        if (action == 0) {
            doDamage(true, pf::saturatedCast<int>(enemy.atk));
            if (battle.isEnemyVisible && battle.isEnemyMoving) effectBattleAttackSprite(*this, currentEvent);
        }
        battle.isPlayerTurn = true;
        scheduleNextStep(*this, *fighters);
        if (battle::battleChild(*this, battle::ACTION_PANEL)) popUpAcButton();
    }
    // The fight ends at the next step; the player may not act any more.
    if (isBattleEndStatus() || battle.isCanceled) {
        if (pf::Node* layer = battle::battleLayer(*this)) layer->removeChildByTag(battle::ACTION_PANEL);
    }
}

void Dungeon::popUpAcButton() {
    pf::Node* layer = battle::battleLayer(*this);
    if (!layer) return;
    const CEvent::STRUCT_ENEMY_DATA& enemy = battle::enemyOf(*this);
    bool isFinish = false;
    if (enemy.current_hp <= 0 && enemy.finish_no > 0) {
        isFinish = true;
    } else if (battleData.skillNos.empty()) {
        return;
    }
    if (isBattleEndStatus() || battleData.isCanceled) return;

    const pf::Color3B color = isFinish ? kFinishColor : kActionColor;
    auto* panel = dynamic_cast<Window*>(layer->getChildByTag(battle::ACTION_PANEL));
    if (panel) {
        panel->backgroundLayer->setColor(color);
    } else {
        panel = createActionPanel(*this, color);
        if (!panel) return;
        layer->addChild(panel, battle::kBattleLayerOrder, battle::ACTION_PANEL);
    }
    if (auto* text = dynamic_cast<pf::Label*>(panel->contentLayer->getChildByTag(kActionTextTag))) {
        text->setString(isFinish ? shownText::kBattleFinish : shownText::kBattleAction);
        text->enableOutline(pf::Color4B(color, 255), kActionOutline);
    }
}
