// A skill being played: its sheet animation on the skill effect layer, whose hit frames apply the
// skill and whose end closes it, with the skill's sound and its name bar. The player's skill may
// interrupt the enemy's, which then waits paused, sound included, on the same layer.
#include <algorithm>

#include "data/Variables.h"
#include "field/Battle.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "toolkit/AudioManager.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SheetAnimation.h"
#include "text/TagString.h"

namespace {

constexpr pf::Color4B kShade{0, 0, 0, 64};
constexpr int kShadeOrder = 1;
constexpr int kAnimationOrder = 1;
constexpr float kAnimationScale = 2;
constexpr int kNameBarOrder = 2;
constexpr pf::Color4B kNameBarColor{0, 0, 0, 192};
constexpr pf::Color4B kNameBarOverColor{0, 0, 0, 255};
constexpr float kNameBarHeight = 20;
constexpr float kNameLift = 2;
constexpr float kNameSlideSeconds = 0.2f;
constexpr float kNameGrowSeconds = 0.1f;

const char* sideName(bool isPlayer) { return isPlayer ? "player" : "enemy"; }
const char* nameBarName(bool isPlayer) { return isPlayer ? "player_skill_name" : "enemy_skill_name"; }

pf::Node* effectLayer(const Dungeon& field) { return battle::battleChild(field, battle::SKILL_EFFECT); }

// The shade over the field between the two bands that the skills play on.
pf::Node* effectLayerOrNew(Dungeon& field, pf::Node& battleLayer) {
    if (pf::Node* layer = effectLayer(field)) return layer;
    const float bottom = field.menuBarLayer->getContentSize().height;
    const float height = field.visibleSize.height - bottom - field.topBarLayer->getContentSize().height;
    pf::ColorLayer* layer = pf::ColorLayer::create(kShade, field.visibleSize.width, height);
    layer->setPosition(0, bottom);
    battleLayer.addChild(layer, kShadeOrder, battle::SKILL_EFFECT);
    return layer;
}

// The skill's sheet; null when there is none to play, so the skill ends at once.
SheetAnimation* createSkillAnimation(const STRUCT_SKILL_DATA& skill) {
    if (skill.animation_file_source.empty()) return nullptr;
    std::string file = skill.animation_file_source;
    CF::conversionString(file);
    SheetAnimation* animation = SheetAnimation::create(file);
    if (!animation || !animation->isReady) return nullptr;
    if (skill.interval > 0) animation->delay = skill.interval;
    if (!skill.index_pattern.empty()) animation->playOrder = CF::toVectorInt(skill.index_pattern);
    // A play order that names no frame would never reach its end.
    const size_t frames = animation->frameRects.size();
    const bool playsAFrame = std::any_of(animation->playOrder.begin(), animation->playOrder.end(),
                                         [frames](int frame) { return frame >= 0 && size_t(frame) < frames; });
    return playsAFrame ? animation : nullptr;
}

// The skill's name across the field: it grows open, or slides in over an interrupted enemy
// skill's bar.
void addNameBar(pf::Node& layer, const std::string& name, bool isPlayer, float width) {
    const bool overEnemy = layer.getChildByName(nameBarName(false)) != nullptr;
    pf::ColorLayer* bar = pf::ColorLayer::create(overEnemy ? kNameBarOverColor : kNameBarColor, width, kNameBarHeight);
    bar->setIgnoreAnchorPointForPosition(false);
    bar->setAnchorPoint({0.5f, 0.5f});
    bar->setName(nameBarName(isPlayer));
    const pf::Vec2 centre(layer.getContentSize().width / 2, layer.getContentSize().height / 2);
    pf::Label* label = CF::createLabel(name, 64);
    label->setPosition(width / 2, kNameBarHeight / 2 - kNameLift);
    bar->addChild(label);
    layer.addChild(bar, kNameBarOrder);
    if (overEnemy) {
        bar->setPosition(-width / 2, centre.y);
        bar->runAction(pf::act::moveTo(kNameSlideSeconds, centre));
    } else {
        bar->setPosition(centre);
        bar->setScaleY(0);
        bar->runAction(pf::act::scaleTo(kNameGrowSeconds, 1, 1));
    }
}

AudioManager* soundManager() { return AudioManager::getInstance(); }

}  // namespace

void Dungeon::effectSkill(int no, bool isPlayer) {
    pf::Node* battleLayer = battle::battleLayer(*this);
    if (!battleLayer) return;
    pauseBattle();
    battleData.isSkillEffectRunning = true;
    const STRUCT_SKILL_DATA* found = battle::battleSkill(*this, no);
    const STRUCT_SKILL_DATA skill = found ? *found : STRUCT_SKILL_DATA{};
    pf::Node* layer = effectLayerOrNew(*this, *battleLayer);
    (isPlayer ? battleData.playerHitCount : battleData.enemyHitCount) = 0;

    SheetAnimation* animation = createSkillAnimation(skill);
    if (!animation) {
        effectSkillEnd(isPlayer);
        return;
    }
    const pf::Size area = layer->getContentSize();
    const float quarter = area.height / 4;
    animation->setScale(kAnimationScale);
    animation->setPosition(area.width / 2, area.height / 2 + (isPlayer ? -quarter : quarter));
    animation->isLoop = false;
    animation->endCallback = [this, animation, isPlayer] {
        if (pf::Node* bar = animation->getParent()->getChildByName(nameBarName(isPlayer))) bar->removeFromParent();
        effectSkillEnd(isPlayer);
    };
    animation->setName(sideName(isPlayer));
    animation->setTag(skill.se.empty() ? pf::Node::kNoTag : CF::playEffect(skill.se, false));
    layer->addChild(animation, kAnimationOrder);
    const std::vector<int> hitFrames = skill.hit_index;
    animation->runAnimation([this, animation, hitFrames, no, isPlayer] {
        const int shown = animation->getCurrentAnimationIndex();
        if (std::find(hitFrames.begin(), hitFrames.end(), shown) != hitFrames.end()) doSkill(no, isPlayer);
    });
    if (!skill.name.empty()) addNameBar(*layer, skill.name, isPlayer, visibleSize.width);
}

void Dungeon::effectSkillEnd(bool isPlayer) {
    pf::Node* battleLayer = battle::battleLayer(*this);
    if (!battleLayer) return;
    STRUCT_BATTLE_DATA& battle = battleData;
    const auto closeEffects = [&] {
        battle.isSkillEffectRunning = false;
        battleLayer->removeChildByTag(battle::SKILL_EFFECT);
    };
    const bool enemyFinished = battle::enemyOf(*this).current_hp <= 0;
    if (!isPlayer) {
        stopSkillEffect(false);
        battle.enemySkillNo = 0;
        closeEffects();
        battle.isPlayerTurn = true;
        resumeBattle();
        doBattle();
        return;
    }
    stopSkillEffect(true);
    if (battle.isEnemyBeatable && battle::enemyOf(*this).finish_no >= 1) {
        // The finishing blow landed.
        stopSkillEffect(false);
        closeEffects();
        endBattle();
    } else if (battle.enemySkillNo < 1) {
        // No enemy skill waits: the paused turn step goes on.
        closeEffects();
        resumeBattle();
    } else if (battle.isEnemyBeatable && enemyFinished) {
        closeEffects();
        endBattle();
    } else {
        resumeSkillEffect(false);
    }
}

pf::Node* Dungeon::getSkillEffectNode(bool isPlayer) const {
    const pf::Node* layer = effectLayer(*this);
    return layer ? layer->getChildByName(sideName(isPlayer)) : nullptr;
}

void Dungeon::stopSkillEffect(bool isPlayer) {
    auto* animation = dynamic_cast<SheetAnimation*>(getSkillEffectNode(isPlayer));
    if (!animation) return;
    if (AudioManager* sounds = soundManager()) sounds->stop(animation->getTag());
    animation->removeFromParent();
}

void Dungeon::pauseSkillEffect(bool isPlayer) {
    auto* animation = dynamic_cast<SheetAnimation*>(getSkillEffectNode(isPlayer));
    if (!animation) return;
    if (AudioManager* sounds = soundManager()) sounds->pause(animation->getTag());
    animation->pause();
}

void Dungeon::resumeSkillEffect(bool isPlayer) {
    auto* animation = dynamic_cast<SheetAnimation*>(getSkillEffectNode(isPlayer));
    if (!animation) return;
    if (AudioManager* sounds = soundManager()) sounds->resume(animation->getTag());
    animation->resume();
}
