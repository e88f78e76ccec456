// What a blow, a recovery or an invincibility does to the fighters' numbers, and what the player
// sees and hears of it: the heart gauges redrawn with the hearts lost or won, the invincibility
// markers with their turn counts, "MISS" labels, the map shaking, the flash on the enemy and
// the attack flourish.
#include <algorithm>
#include <cstdint>
#include <string>

#include "data/GameRecords.h"
#include "data/GameState.h"
#include "field/Battle.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/services/NumberCast.h"
#include "platform/services/Random.h"
#include "platform/tiled/TiledMap.h"
#include "text/ShownTexts.h"
#include "toolkit/Gauges.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SheetAnimation.h"
#include "toolkit/SystemFiles.h"

namespace {

// Used for the hearts that did not change: the layers of lost and won hearts lie over a full
// gauge, and only the difference may show.
constexpr pf::Color4B kClear{0, 0, 0, 0};
constexpr pf::Color4B kLostHeart{255, 255, 0, 255};
constexpr pf::Color4B kWonHeart{0, 255, 0, 255};
// Also serves as a search key: heartsOfColor() finds a marker's filled hearts by this colour
// before they are recoloured, so it must differ from the colour of empty hearts.
constexpr pf::Color4B kMarkerFull{0, 0, 0, 255};
constexpr pf::Color3B kRed{255, 0, 0};
constexpr pf::Color3B kBlinkIdle{108, 103, 110};
constexpr pf::Color3B kMissGrey{128, 128, 128};
constexpr pf::Color4B kOutline{CF::kDarkColor, 255};
constexpr int kOutlineWidth = 4;
constexpr float kCountScale = 0.5f;
constexpr float kCountInset = 30;
constexpr float kRedrawSeconds = 0.5f;
constexpr int kMarkerOrder = 1;
constexpr int kMissLabelOrder = 3;

// The values are row numbers of the table in play(), so a new sound needs its row at the same
// position there.
enum class Sound { Hit, Recovery, Invincible, DamageMiss, RecoveryMiss, InvincibleMiss, FinishMiss };

void play(Sound sound, bool isPlayer) {
    static const char* const kNames[][2] = {
        {sysfile::kPlayerDamageSound, sysfile::kEnemyDamageSound},
        {sysfile::kPlayerRecoverySound, sysfile::kEnemyRecoverySound},
        {sysfile::kPlayerInvincibleSound, sysfile::kEnemyInvincibleSound},
        {sysfile::kPlayerDamageMissSound, sysfile::kEnemyDamageMissSound},
        {sysfile::kPlayerRecoveryMissSound, sysfile::kEnemyRecoveryMissSound},
        {sysfile::kPlayerInvincibleMissSound, sysfile::kEnemyInvincibleMissSound},
        {sysfile::kPlayerFinishMissSound, nullptr},
    };
    // A null name means silence, as for the enemy's finish miss.
    if (const char* name = kNames[int(sound)][isPlayer ? 0 : 1]) CF::playSystemEffect(name);
}

// A side's hit points as the gauges count them.
struct Life {
    int cur = 0;
    int max = 0;
};

// Reads the stored points on every call. The gauge effects depend on this: they run after the
// points have changed and work back to the earlier state from the amount they are given.
Life lifeOf(Dungeon& field, bool isPlayer) {
    if (isPlayer) {
        const int leader = battle::leaderNo();
        return {pf::saturatedCast<int>(CF::getCurrentHp(leader)), pf::saturatedCast<int>(CF::getHp(leader))};
    }
    const CEvent::STRUCT_ENEMY_DATA& enemy = battle::enemyOf(field);
    return {pf::saturatedCast<int>(enemy.current_hp), pf::saturatedCast<int>(enemy.hp)};
}

// Changes a side's current hit points; a leader without a record has none to change.
void changeCurrentLife(Dungeon& field, bool isPlayer, float change) {
    if (!isPlayer) {
        battle::enemyOf(field).current_hp += change;
    } else if (STRUCT_CHARACTER_DATA* leader = battle::leaderRecord()) {
        // Nothing is clamped here; the callers limit the change beforehand so that the points stay
        // within their bounds.
        leader->current_hp += change;
    }
}

// Hit points held at the int range (an enemy's come from the content as they are).
int sum(std::int64_t a, std::int64_t b) { return pf::saturatedCast<int>(a + b); }

int& invincibleTurnsOf(Dungeon& field, bool isPlayer) {
    return isPlayer ? field.battleData.playerInvincibleTurns : field.battleData.enemyInvincibleTurns;
}

// Where a node over the side's gauge goes: the gauge's place, the player's kept at its top edge.
pf::Vec2 placeOver(const pf::Node& gauge, const pf::Node& node, bool isPlayer) {
    pf::Vec2 at = gauge.getPosition();
    // If the gauge is 60 high and the node 40, the player's node moves up by 20 so that the top
    // edges meet, while the enemy's keeps the gauge's bottom edge.
    if (isPlayer) at.y += gauge.getContentSize().height - node.getContentSize().height;
    return at;
}

// Takes the position as the lower left corner and ignores anchor and scale, unlike
// getNodeCenterPosition().
pf::Vec2 centreOf(const pf::Node& gauge) {
    const pf::Size& size = gauge.getContentSize();
    return gauge.getPosition() + pf::Vec2(size.width / 2, size.height / 2);
}

// A new gauge of the side's hit points in the old one's place, tag, colour and opacity.
pf::ColorLayer* replaceGauge(Dungeon& field, pf::Node& layer, const pf::Node& old, bool isPlayer) {
    const Life life = lifeOf(field, isPlayer);
    pf::ColorLayer* gauge = CF::createLifeLayer(life.cur, life.max);
    gauge->setPosition(placeOver(old, *gauge, isPlayer));
    gauge->setColor(old.getColor());
    gauge->setOpacity(old.getOpacity());
    // From here on two children carry the gauge's tag. The caller must remove the old gauge or
    // clear its tag before anyone looks the gauge up again.
    layer.addChild(gauge, old.getLocalZOrder(), old.getTag());
    return gauge;
}

// The hearts that a gauge fills in `color`.
std::vector<pf::Sprite*> heartsOfColor(const pf::Node* gauge, const pf::Color3B& color) {
    std::vector<pf::Sprite*> hearts = CF::getLifeLayerChildren(gauge);
    std::erase_if(hearts, [&color](const pf::Sprite* heart) { return heart->getColor() != color; });
    return hearts;
}

// A miss's sound for the side, and "MISS" over the gauge of that tag; nothing without a fight.
void showMiss(Dungeon& field, Sound sound, bool isPlayer, int gaugeTag) {
    if (!battle::battleLayer(field)) return;
    play(sound, isPlayer);
    if (const pf::Node* gauge = battle::battleChild(field, gaugeTag)) field.effectMissLabel(centreOf(*gauge));
}

// One cycle lasts 1.6 seconds: 0.3 to the text colour, 1.0 holding it and 0.3 back to the idle
// colour.
pf::FiniteAction* markerBlink() {
    return pf::act::sequence({pf::act::tintTo(0.3f, CF::kTextColor), pf::act::delay(1.0f),
                              pf::act::tintTo(0.3f, kBlinkIdle)});
}

}  // namespace

// The points change before anything is drawn, because effectLifeDamage() takes the stored points
// as the state after the blow and adds the damage to get the state before it.
void Dungeon::doDamage(bool toPlayer, int attack) {
    const int leader = battle::leaderNo();
    const CEvent::STRUCT_ENEMY_DATA& enemy = battle::enemyOf(*this);
    const float current = toPlayer ? CF::getCurrentHp(leader) : enemy.current_hp;
    const float defence = toPlayer ? CF::getDef(leader) : enemy.def;
    // Every blow that is not blocked takes at least 1, and never more than is left.
    int damage = 0;
    // An attack of 12 against a defence of 5 takes 7; an attack of 3 gives -2, which is raised to
    // 1. With invincible turns left the damage stays 0.
    if (invincibleTurnsOf(*this, toPlayer) <= 0) damage = std::max(pf::saturatedCast<int>(float(attack) - defence), 1);
    // With 4 points left, a damage of 7 is cut to 4, so the side ends at 0 and the gauge shows
    // just the hearts that were really lost.
    if (current - float(damage) < 0) damage = pf::saturatedCast<int>(current);
    changeCurrentLife(*this, toPlayer, -float(damage));

    // A blocked blow arrives here with 0 and leaves the gauge alone, but the shake or flash and
    // the hit sound below still follow.
    effectLifeDamage(toPlayer, damage);
    if (toPlayer) {
        effectDamagePlayer();
    } else {
        effectDamageEnemy();
    }
    play(Sound::Hit, toPlayer);
}

void Dungeon::doRecovery(bool toPlayer, int amount) {
    const Life life = lifeOf(*this, toPlayer);
    // At 8 of 10 points, a recovery of 5 gives min(5, 2) = 2. The difference is taken in 64 bits
    // so that it cannot overflow with extreme values.
    const int gain = pf::saturatedCast<int>(std::min<std::int64_t>(amount, std::int64_t(life.max) - life.cur));
    changeCurrentLife(*this, toPlayer, float(gain));
    effectLifeRecovery(toPlayer, gain);
    // The marker has as many filled hearts as the side has points, so a gain makes it out of date.
    // It must come after effectLifeRecovery(), since it is placed by the gauge which that call has
    // just put in.
    if (invincibleTurnsOf(*this, toPlayer) > 0) effectLifeInvincible(toPlayer);
    play(Sound::Recovery, toPlayer);
}

void Dungeon::doInvincible(bool toPlayer, int turns) {
    if (turns < 1) return;
    // The new count replaces the turns left over from before; they are not added up.
    invincibleTurnsOf(*this, toPlayer) = turns;
    effectLifeInvincible(toPlayer);
    play(Sound::Invincible, toPlayer);
}

void Dungeon::effectLifeDamage(bool isPlayer, int damage) {
    pf::Node* layer = battle::battleLayer(*this);
    pf::Node* old = battle::battleChild(*this, battle::gaugeTag(isPlayer));
    // battleChild() finds nothing without a battle layer, so a gauge that was found also proves
    // that `layer` is not null. The recovery and invincibility effects rely on the same check.
    if (damage <= 0 || !old) return;
    const Life life = lifeOf(*this, isPlayer);
    replaceGauge(*this, *layer, *old, isPlayer);
    // After a blow of 3 that left 7 points, this layer runs from 7 to 10: the first 7 are clear
    // and the lost 3 are yellow. It takes the old gauge's size and place so that its hearts lie
    // over the ones they stand for.
    pf::ColorLayer* lost =
        CF::createLifeLayer(life.cur, sum(life.cur, damage), kClear, kLostHeart, false, old->getContentSize());
    lost->setPosition(old->getPosition());
    lost->setOpacity(0);
    layer->addChild(lost, 1);
    // Removed only now because its size and position were still needed above; this also leaves the
    // new gauge as the one holder of the tag.
    old->removeFromParent();
    if (isPlayer) updateMapMenu(lifeMenuSlot);

    // On both sides the hearts finish at 0.4 seconds, exactly when their layer removes itself. A
    // longer heart action would be cut off, so the times here and below have to change together.
    for (pf::Sprite* heart : CF::getLifeLayerChildren(lost)) {
        if (isPlayer) {
            heart->runAction(pf::act::sequence({pf::act::delay(0.3f), pf::act::fadeOut(0.1f)}));
        } else {
            heart->runAction(pf::act::sequence(
                {pf::act::delay(0.2f), pf::act::spawn({pf::act::scaleTo(0.2f, 0.5f), pf::act::fadeOut(0.2f)})}));
        }
    }
    if (isPlayer) {
        lost->runAction(pf::act::sequence({pf::act::jumpBy(0.4f, {0, -15}, 10, 1), pf::act::removeSelf()}));
    } else {
        lost->runAction(pf::act::sequence({pf::act::delay(0.4f), pf::act::removeSelf()}));
    }
}

void Dungeon::effectLifeRecovery(bool isPlayer, int amount) {
    pf::Node* layer = battle::battleLayer(*this);
    pf::Node* old = battle::battleChild(*this, battle::gaugeTag(isPlayer));
    if (amount <= 0 || !old) return;
    const Life life = lifeOf(*this, isPlayer);
    pf::ColorLayer* gauge = replaceGauge(*this, *layer, *old, isPlayer);
    // The old gauge stays in view for half a second with the won hearts shown over it. Then it
    // goes and the new one appears, so all three actions use kRedrawSeconds.
    gauge->setVisible(false);
    gauge->runAction(pf::act::sequence({pf::act::delay(kRedrawSeconds), pf::act::show()}));
    // A gain of 2 that led to 10 points gives a layer from 8 to 10, with the first 8 clear and the
    // last 2 green.
    pf::ColorLayer* won =
        CF::createLifeLayer(sum(life.cur, -std::int64_t(amount)), life.cur, kClear, kWonHeart, false, old->getContentSize());
    won->setPosition(old->getPosition());
    won->setOpacity(0);
    layer->addChild(won, 2);
    for (pf::Sprite* heart : CF::getLifeLayerChildren(won))
        heart->runAction(pf::act::sequence({pf::act::delay(0.4f), pf::act::fadeOut(0.1f)}));
    won->runAction(pf::act::sequence({pf::act::delay(kRedrawSeconds), pf::act::removeSelf()}));
    // The old gauge outlives this call, and the new one already has its tag. Without clearing it,
    // a blow or a miss in the next half second could find the gauge that is about to vanish.
    old->setTag(pf::Node::kNoTag);
    old->runAction(pf::act::sequence({pf::act::delay(kRedrawSeconds), pf::act::removeSelf()}));
    if (isPlayer) updateMapMenu(lifeMenuSlot);
}

void Dungeon::effectLifeInvincible(bool isPlayer) {
    pf::Node* layer = battle::battleLayer(*this);
    const int gaugeTag = battle::gaugeTag(isPlayer);
    pf::Node* gauge = battle::battleChild(*this, gaugeTag);
    if (!gauge) return;
    const Life life = lifeOf(*this, isPlayer);
    pf::ColorLayer* marker = CF::createLifeLayer(life.cur, life.max, kMarkerFull, CF::kLifeEmptyColor, true, {});
    marker->setPosition(placeOver(*gauge, *marker, isPlayer));
    marker->setOpacity(0);
    // A marker that replaces another keeps still; a new one blinks.
    pf::Node* previous = layer->getChildByTag(gaugeTag + 1);
    for (pf::Sprite* heart : heartsOfColor(marker, kMarkerFull.rgb())) {
        heart->setColor(previous ? CF::kTextColor : kRed);
        if (!previous) heart->runAction(pf::act::repeatForever(markerBlink()));
    }
    if (previous) {
        // The replaced marker stays for the same half second that effectLifeRecovery() keeps the
        // old gauge, so after a recovery both go together. Its tag is cleared so that lookups find
        // the new marker.
        previous->setTag(pf::Node::kNoTag);
        previous->runAction(pf::act::sequence({pf::act::delay(kRedrawSeconds), pf::act::removeSelf()}));
    }
    layer->addChild(marker, kMarkerOrder, gaugeTag + 1);

    layer->removeChildByTag(gaugeTag + 2);
    pf::Label* count = CF::createLabelBold("0", 64);
    count->setTextColor(pf::Color4B(CF::kTextColor, 255));
    count->enableOutline(kOutline, kOutlineWidth);
    count->setScale(kCountScale);
    const pf::Size& size = marker->getContentSize();
    // The count sits 30 below the marker's top for the player and 30 above its bottom for the
    // enemy. These are the edges that placeOver() holds fixed, so the number stays put when the
    // gauge's height changes.
    const float y = isPlayer ? size.height - kCountInset : kCountInset;
    count->setPosition(marker->getPosition() + pf::Vec2(size.width / 2, y));
    layer->addChild(count, 3, gaugeTag + 2);
    // Replaces the "0" with the real number of turns. It finds the label by its tag, so it has to
    // follow addChild().
    updateLifeInvincible(isPlayer);
}

// Only shows the stored turns and does not count them down, so whoever lowers them has to call
// this afterwards. At 0 or less both the marker and its count are taken away.
void Dungeon::updateLifeInvincible(bool isPlayer) {
    pf::Node* layer = battle::battleLayer(*this);
    if (!layer) return;
    const int gaugeTag = battle::gaugeTag(isPlayer);
    const int turns = invincibleTurnsOf(*this, isPlayer);
    if (turns <= 0) {
        layer->removeChildByTag(gaugeTag + 1);
        layer->removeChildByTag(gaugeTag + 2);
    } else if (auto* count = dynamic_cast<pf::Label*>(layer->getChildByTag(gaugeTag + 2))) {
        count->setString(std::to_string(turns));
    }
}

void Dungeon::effectDamagePlayer() {
    if (!battle::battleLayer(*this) || !tiledMap) return;
    std::vector<pf::FiniteAction*> shake = {pf::act::delay(0)};
    // The steps add up to zero in both directions (x: -2 + 0 + 4 - 4 + 0 + 2), so the map is back
    // in its place after 0.3 seconds. A changed step needs another to balance it, or each blow
    // would shift the map a little.
    for (const pf::Vec2& step : {pf::Vec2(-2, 2), pf::Vec2(0, -2), pf::Vec2(4, 2), pf::Vec2(-4, -4), pf::Vec2(0, 4),
                                 pf::Vec2(2, -2)})
        shake.push_back(pf::act::moveBy(0.05f, step));
    tiledMap->runAction(pf::act::sequence(shake));
}

void Dungeon::effectDamageEnemy() {
    pf::Node* fighters = battle::fightersLayer(*this);
    // Does nothing without a fighters layer or a flash in it, since the cast of a null pointer
    // stays null.
    if (auto* flash = dynamic_cast<SheetAnimation*>(fighters ? fighters->getChildByTag(battle::FLASH) : nullptr))
        flash->runAnimation();
}

void Dungeon::effectDamageMiss(bool isPlayer) { showMiss(*this, Sound::DamageMiss, isPlayer, battle::gaugeTag(isPlayer)); }

void Dungeon::effectRecoveryMiss(bool isPlayer) {
    showMiss(*this, Sound::RecoveryMiss, isPlayer, battle::gaugeTag(isPlayer));
}

// The player's finishing blow missed the enemy; the enemy's miss shows nothing.
void Dungeon::effectFinishMiss(bool isPlayer) {
    // The side picks the player's sound, but the label goes over the enemy's gauge, because that
    // is where the blow should have landed.
    if (isPlayer) showMiss(*this, Sound::FinishMiss, true, battle::ENEMY_GAUGE);
}

void Dungeon::effectInvincibleMiss(bool isPlayer) {
    pf::Node* layer = battle::battleLayer(*this);
    const int gaugeTag = battle::gaugeTag(isPlayer);
    const pf::Node* gauge = battle::battleChild(*this, gaugeTag);
    if (!gauge) return;
    const Life life = lifeOf(*this, isPlayer);
    const bool hasMarker = layer->getChildByTag(gaugeTag + 1) != nullptr;
    // Without a marker the hearts start red, and the loop below looks for that red to tint and
    // fade them. With a marker they take its text colour instead, so both look alike.
    const pf::Color4B full = hasMarker ? pf::Color4B(CF::kTextColor, 255) : pf::Color4B(kRed, 255);
    pf::ColorLayer* flash = CF::createLifeLayer(life.cur, life.max, full, CF::kLifeEmptyColor, false, {});
    flash->setPosition(placeOver(*gauge, *flash, isPlayer));
    flash->setOpacity(0);
    layer->addChild(flash, kMarkerOrder);
    for (pf::Sprite* heart : heartsOfColor(flash, kRed))
        heart->runAction(pf::act::sequence({pf::act::tintTo(0.3f, CF::kTextColor), pf::act::fadeOut(0.2f)}));
    // The callback comes at 0.3 seconds, when the tint ends, and the last 0.2 seconds of movement
    // run along with the fade of the hearts.
    flash->runAction(pf::act::sequence({pf::act::delay(0.3f), pf::act::callback([this, isPlayer, gaugeTag] {
                                            play(Sound::InvincibleMiss, isPlayer);
                                            // Looked up again by tag, because the gauge may have
                                            // been replaced or removed during the delay and a
                                            // pointer kept from before would then be invalid.
                                            if (const pf::Node* now = battle::battleChild(*this, gaugeTag))
                                                effectMissLabel(centreOf(*now));
                                        }),
                                        pf::act::moveBy(0.2f, {0, -10}), pf::act::removeSelf()}));
}

void Dungeon::effectMissLabel(const pf::Vec2& position) {
    pf::Node* layer = battle::battleLayer(*this);
    if (!layer) return;
    pf::Label* miss = CF::createLabelBold(shownText::kBattleMiss, 64);
    miss->setTextColor(pf::Color4B(kMissGrey, 255));
    miss->enableOutline(kOutline, kOutlineWidth);
    miss->setScale(0.35f, 0.25f);
    miss->setPosition(position);
    layer->addChild(miss, kMissLabelOrder);
    // The rise and the delayed fade both take 0.4 seconds, so the label is invisible by the time
    // it removes itself.
    miss->runAction(pf::act::sequence(
        {pf::act::spawn({pf::act::moveBy(0.4f, {0, 15}), pf::act::sequence({pf::act::delay(0.3f), pf::act::fadeOut(0.1f)})}),
         pf::act::removeSelf()}));
}

void effectBattleAttackSprite(Dungeon& field, const CEvent* fighter) {
    pf::Node* fighters = battle::fightersLayer(field);
    const pf::Node* cloud = fighters ? fighters->getChildByTag(battle::CLOUD) : nullptr;
    if (!cloud || !fighter) return;
    pf::Sprite* copy = fighter->cloneSprite();
    if (!copy) return;
    battle::cropToUpperPart(*copy, 0.75f);
    const auto offset = [] {
        // The step is at least 1 in either direction, so the copy always starts beside the cloud's
        // position and its jump never has zero length.
        const float step = float(pf::Random::uniformInt(0, 9) + 1);
        return pf::Random::uniformInt(0, 1) == 0 ? step : -step;
    };
    const float dx = offset();
    const float dy = offset();
    pf::Vec2 at = cloud->getPosition() + pf::Vec2(dx, dy);
    // When the enemy stands still, the whole flourish is lowered by an eighth of the cloud's shown
    // height.
    if (!field.battleData.isEnemyMoving) at.y -= cloud->getContentSize().height * cloud->getScaleY() / 8;
    copy->setPosition(at);
    fighters->addChild(copy, 1);
    // Going back by twice the offset mirrors the copy to the other side: with dx = 4 it stands 4
    // to the right of the middle for 0.2 seconds, then 4 to the left for another 0.2, and is gone.
    copy->runAction(pf::act::sequence({pf::act::delay(0.2f), pf::act::place(at - pf::Vec2(2 * dx, 2 * dy)),
                                       pf::act::delay(0.2f), pf::act::removeSelf()}));
}
