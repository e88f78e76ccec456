// The end of a fight: the enemy's state kept for its revival, the outcome, the reward with its
// vanishing and coin effects, the party back on its tiles, and the script going on.
#include <cstdint>
#include <cstdio>
#include <string>

#include "data/GameState.h"
#include "data/MapMenus.h"
#include "data/RunningGame.h"
#include "field/Battle.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "platform/services/NumberCast.h"
#include "platform/tiled/TiledMap.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SheetAnimation.h"
#include "text/TagString.h"
#include "toolkit/SystemFiles.h"

namespace {

// The frames and timing of the vanishing sheet, as its name gives them, for when it is missing.
constexpr float kVanishSheetSeconds = 18 * 0.04f;
constexpr float kVanishTail = 0.1f;
constexpr float kVanishWidthUnit = 34;
constexpr int kEffectOrder = 2000;
constexpr pf::Color4B kMoneyColor{255, 255, 0, 255};
constexpr pf::Color4B kBonusColor{33, 167, 213, 255};
constexpr pf::Color4B kLossColor{255, 0, 0, 255};
constexpr pf::Color4B kMoneyOutline{CF::kDarkColor, 255};
constexpr int kMoneyOutlineWidth = 4;
constexpr float kMoneyLabelRaise = 5;

// How a fight ended, with the jump it takes when its target is set.
enum class Outcome { ConditionsMet, Lost, Won, Cancelled, Undecided };

Outcome outcomeOf(Dungeon& field) {
    const Dungeon::STRUCT_BATTLE_DATA& battle = field.battleData;
    if (battle.isConditionMet) return Outcome::ConditionsMet;
    if (CF::getCurrentHp(battle::leaderNo()) <= 0) return Outcome::Lost;
    if (battle::enemyOf(field).current_hp <= 0 && battle.isEnemyBeatable) return Outcome::Won;
    if (battle.isCanceled) return Outcome::Cancelled;
    return Outcome::Undecided;
}

const std::string& targetOf(const Dungeon::STRUCT_BATTLE_DATA& battle, Outcome outcome) {
    static const std::string none;
    switch (outcome) {
        case Outcome::ConditionsMet: return battle.conditionJump;
        case Outcome::Lost: return battle.loseJump;
        case Outcome::Won: return battle.winJump;
        case Outcome::Cancelled: return battle.cancelJump;
        case Outcome::Undecided: break;
    }
    return none;
}

// The money a win pays: the rate counts in whole per cents (+ 0.001 so that 1.15 is 115, not
// 114), the product in 64 bits, held at the int range for the money store's own limits.
int rewardOf(int money, float moneyUpRate) {
    const std::int64_t percent = pf::saturatedCast<std::int64_t>((double(moneyUpRate) + 0.001) * 100);
    const std::int64_t product = pf::saturatedCast<std::int64_t>(double(money) * double(percent));
    return pf::saturatedCast<int>(double(product) * 0.01);
}

pf::Label* createMoneyLabel(const std::string& text, const pf::Color4B& color) {
    pf::Label* label = CF::createLabel(text, 64);
    label->setTextColor(color);
    label->enableOutline(kMoneyOutline, kMoneyOutlineWidth);
    return label;
}

// A label that fades in above the coin, rises and fades out again.
void floatMoneyLabel(pf::Node& parent, pf::Label* label, const pf::Vec2& at) {
    label->setPosition(at);
    label->setOpacity(0);
    parent.addChild(label, kEffectOrder);
    label->runAction(pf::act::sequence({pf::act::fadeIn(0.1f), pf::act::moveBy(0.3f, {0, kMoneyLabelRaise}),
                                        pf::act::fadeOut(0.1f), pf::act::removeSelf()}));
}

// The coin rising from where the enemy vanished, with the enemy's money and, when the rate
// changed it, the difference one label below.
void showMoney(const pf::Node& carrier, float enemyScale, int baseMoney, int paid) {
    pf::Node* parent = carrier.getParent();
    if (!parent) return;
    CF::playSystemEffect(sysfile::kCoinGetSound);
    if (SheetAnimation* coin = SheetAnimation::create(sysfile::kCoinSheet)) {
        coin->setAnchorPoint(carrier.getAnchorPoint());
        coin->setPosition(carrier.getPosition());
        coin->setScale(enemyScale);
        coin->isLoop = true;
        parent->addChild(coin, carrier.getLocalZOrder());
        coin->runAnimation();
        const float height = coin->getContentSize().height * coin->getScaleY();
        coin->runAction(pf::act::sequence({pf::act::moveBy(0.1f, {0, height}), pf::act::delay(0.3f),
                                           pf::act::fadeOut(0.1f), pf::act::removeSelf()}));
    }
    const pf::Vec2 labelAt = carrier.getPosition() + pf::Vec2(0, kMoneyLabelRaise);
    pf::Label* base = createMoneyLabel(std::to_string(baseMoney), kMoneyColor);
    const float lineHeight = base->getContentSize().height * base->getScaleY();
    floatMoneyLabel(*parent, base, labelAt);
    const std::int64_t difference = std::int64_t(paid) - baseMoney;
    if (difference == 0) return;
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld ", difference > 0 ? "+" : "", static_cast<long long>(difference));
    floatMoneyLabel(*parent, createMoneyLabel(text, difference > 0 ? kBonusColor : kLossColor),
                    labelAt - pf::Vec2(0, lineHeight));
}

// The vanishing animation where the enemy stood, then the coin; without the picture an empty
// node keeps the same place and time.
void vanishEnemy(Dungeon& field, const CEvent& enemy, int paid, bool showsVanish, bool showsMoney) {
    pf::Node* carrier = nullptr;
    float wait = kVanishSheetSeconds + kVanishTail;
    SheetAnimation* sheet = SheetAnimation::create(sysfile::kEnemyVanishSheet);
    if (sheet) {
        carrier = sheet;
        wait = sheet->delay * float(sheet->playOrder.size()) + kVanishTail;
    } else {
        carrier = pf::Node::create();
        carrier->setAnchorPoint({0.5f, 0.5f});
    }
    carrier->setPosition(getNodeCenterPosition(&enemy));
    carrier->setScale(enemy.getContentSize().width * enemy.getScaleX() / kVanishWidthUnit * enemy.getScaleX());
    field.tiledMap->addChild(carrier, kEffectOrder);
    if (showsVanish) {
        if (sheet) sheet->runAnimation();
        CF::playSystemEffect(sysfile::kEnemyVanishSound);
    } else {
        carrier->setVisible(false);
        wait = 0;
    }
    const float enemyScale = enemy.getScaleX();
    const int baseMoney = enemy.enemyData.money;
    carrier->runAction(pf::act::sequence(
        {pf::act::delay(wait), pf::act::callbackWithTarget([=](pf::Node* node) {
             if (showsMoney && paid >= 1) showMoney(*node, enemyScale, baseMoney, paid);
         }),
         pf::act::removeSelf()}));
}

void payReward(Dungeon& field, CEvent& enemy) {
    const int paid = rewardOf(enemy.enemyData.money, runningGameOrNewGame().money_up_rate);
    CF::setMoney(paid);
    field.disableEvent(enemy.eventNo);
    const Dungeon::STRUCT_BATTLE_DATA& battle = field.battleData;
    vanishEnemy(field, enemy, paid, !battle.isVanishEffectOmitted, !battle.isMoneyEffectOmitted);
}

// The player's drawing order back, and every party sprite shown on its own tile.
void restoreParty(Dungeon& field) {
    CEvent* player = field.player;
    if (player && player->getParent()) player->getParent()->reorderChild(player, field.battleData.playerZOrder);
    for (CEvent* member : field.partyEvents) {
        const pf::Vec2 tile(float(member->tilePos.x), float(member->tilePos.y));
        member->setPosition(Dungeon::convertEventPosition(field.getMapPositionFromTilePos(tile)));
        member->setVisible(true);
    }
}

}  // namespace

void Dungeon::endBattle() {
    enemyHpVisibleNo = -1;
    CEvent* enemy = currentEvent;
    if (enemy) CF::setTmpEnemyData(enemy->eventNo, enemy->enemyData.current_hp, enemy->enemyData.status);

    const Outcome outcome = outcomeOf(*this);
    if (outcome == Outcome::Won && enemy) {
        payReward(*this, *enemy);
    } else if (enemy) {
        // Every other end leaves a living enemy standing on the map.
        enemy->setVisible(true);
    }
    restoreParty(*this);
    removeChildByTag(TAG_BATTLE_LAYER);

    const std::string target = targetOf(battleData, outcome);
    battleData.reset();
    if (!target.empty()) {
        setCurrentEventFromWhoStr(CF::getTagValue(target, ",", "\n"), CF::eraseTagRight(target, ","));
        runEvent();
    } else if (outcome == Outcome::Cancelled) {
        endEvent();
    } else {
        feedBackEvent();
    }
}
