// The action roulette: a bar of one coloured segment per skill, as wide as the skill's gauge,
// over which a needle sweeps until a tap stops it; the skill under the needle is used, the grey
// MISS part under it costs every sized skill.
#include <algorithm>
#include <cmath>
#include <utility>

#include "data/GameState.h"
#include "data/Variables.h"
#include "field/Battle.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/audio/SoundEffects.h"
#include "platform/input/Menu.h"
#include "platform/services/NumberCast.h"
#include "platform/services/Random.h"
#include "text/ShownTexts.h"
#include "toolkit/AudioManager.h"
#include "toolkit/BackGround.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "text/TagString.h"
#include "toolkit/SystemFiles.h"

namespace {

constexpr float kBarHeight = 40;
constexpr float kEdgeHeight = 2;
constexpr pf::Color3B kLight = CF::kTextColor;
constexpr pf::Color3B kDark = CF::kDarkColor;
constexpr pf::Color3B kMissColor{64, 64, 64};
constexpr int kEdgeOrder = 1;
constexpr int kSegmentOrder = 1;
constexpr int kMissOrder = 0;
constexpr int kNeedleOrder = 2;
constexpr const char* kSegmentName = "skillLayer";
constexpr const char* kMissName = "miss";
constexpr const char* kNeedleName = "verticalLine";
constexpr float kNeedleWidth = 6;
constexpr float kNeedleCoreWidth = 2;
constexpr const char* kNetTile = "background/net_64x64.png";
constexpr pf::Color4B kNetColor{0, 0, 0, 16};
constexpr float kNameScale = 0.15f;
constexpr int kNameOutline = 8;
// Random gaps go between segments only while more than this is left free; each takes at most
// this share of the width.
constexpr float kGapThreshold = 20;
constexpr float kGapShare = 0.25f;
constexpr float kSlowestSweep = 2.0f;
constexpr float kFastestSweep = 0.25f;
constexpr const char* kSpeedTag = "#ルーレット速度:";
constexpr pf::Color4B kFlashColor{255, 255, 255, 96};
constexpr float kSelectSeconds = 0.75f;
constexpr unsigned kFlashBlinks = 2;

// Fisher-Yates on the shared engine: for i from the last index down to 1, swap entry i with an
// entry drawn uniformly from 0..i. A seeded engine replays the same order.
void shuffle(std::vector<int>& numbers) {
    for (size_t i = numbers.size(); i > 1; --i) {
        const int j = pf::Random::uniformInt(0, int(i - 1));
        std::swap(numbers[i - 1], numbers[size_t(j)]);
    }
}

// A segment never takes less than no room.
float gaugeWidth(Dungeon& field, int no) {
    const STRUCT_SKILL_DATA* skill = battle::battleSkill(field, no);
    return skill ? std::max(skill->gauge_size, 0.0f) : 0;
}

pf::ColorLayer* addBar(pf::Node& parent, const pf::Color3B& color, const pf::Size& size, const pf::Vec2& at, int order,
                       int tag = pf::Node::kNoTag) {
    pf::ColorLayer* bar = pf::ColorLayer::create(pf::Color4B(color, 255), size.width, size.height);
    bar->setPosition(at);
    parent.addChild(bar, order, tag);
    return bar;
}

// The faint net over a segment or the MISS bar.
void coverWithNet(pf::Node& bar) {
    BackGround* net = BackGround::create(kNetTile, pf::Rect({0, 0}, bar.getContentSize()));
    if (!net) return;
    net->drawTiles("", 1, kNetColor);
    bar.addChild(net);
}

std::string expanded(std::string text) {
    CF::conversionString(text);
    return text;
}

// The icon at the bottom centre and the name at the top centre, each only where it fits.
void addIconAndName(pf::Node& segment, const STRUCT_SKILL_DATA& skill) {
    const float width = segment.getContentSize().width;
    if (!skill.icon_file_source.empty()) {
        if (pf::Sprite* icon = CF::createSprite(expanded(skill.icon_file_source))) {
            icon->setAnchorPoint({0.5f, 0});
            icon->setPosition(width / 2, 0);
            icon->setVisible(icon->getContentSize().width * icon->getScaleX() <= width);
            segment.addChild(icon);
        }
    }
    if (!skill.name.empty()) {
        pf::Label* name = CF::createLabel(expanded(skill.name), 64);
        name->setScale(kNameScale);
        name->enableOutline(pf::Color4B(kDark, 255), kNameOutline);
        name->setAnchorPoint({0.5f, 1});
        name->setPosition(width / 2, kBarHeight);
        name->setVisible(name->getContentSize().width * kNameScale <= width);
        segment.addChild(name);
    }
}

// The skills the roulette offers, in a random order: only the finish skill against a beaten
// enemy that has one.
std::vector<int> rouletteSkills(Dungeon& field) {
    const CEvent::STRUCT_ENEMY_DATA& enemy = battle::enemyOf(field);
    std::vector<int> skills = enemy.current_hp <= 0 && enemy.finish_no >= 1 ? std::vector<int>{enemy.finish_no}
                                                                              : field.battleData.skillNos;
    shuffle(skills);
    return skills;
}

// The segments side by side from the left, scaled down to the width when they need more, with
// random gaps while enough room is left.
void addSegments(Dungeon& field, pf::Node& roulette, float bottom) {
    const float width = field.visibleSize.width;
    const std::vector<int> skills = rouletteSkills(field);
    float total = 0;
    for (int no : skills) total += gaugeWidth(field, no);
    const float scale = total > width ? width / total : 1;
    float free = std::max(width - total * scale, 0.0f);
    float x = 0;
    for (int no : skills) {
        if (free > kGapThreshold) {
            const int room = pf::saturatedCast<int>(free);
            const float gap = float(std::min(int(width * kGapShare), int(pf::Random::uniformReal() * room)));
            x += gap;
            free -= gap;
        }
        const STRUCT_SKILL_DATA* skill = battle::battleSkill(field, no);
        const pf::Color3B color = skill ? skill->color : pf::Color3B::black();
        pf::ColorLayer* segment = addBar(roulette, color, {scale * gaugeWidth(field, no), kBarHeight}, {x, bottom},
                                         kSegmentOrder, no);
        segment->setName(kSegmentName);
        coverWithNet(*segment);
        if (skill) addIconAndName(*segment, *skill);
        x += segment->getContentSize().width;
    }
}

void addMissBar(pf::Node& roulette, float width, float bottom) {
    pf::ColorLayer* miss = addBar(roulette, kMissColor, {width, kBarHeight}, {0, bottom}, kMissOrder, 0);
    miss->setName(kMissName);
    coverWithNet(*miss);
    pf::Label* label = CF::createLabelBold(shownText::kBattleMiss, 64);
    label->setScale(0.2f, 0.15f);
    label->setPosition(width / 2, kBarHeight / 2);
    miss->addChild(label);
}

// The needle sweeps for ever, from a randomly chosen side to the other and back, one sweep a
// `seconds`; it keeps the looping roulette sound's play id as its tag.
void addNeedle(Dungeon& field, pf::Node& roulette, float bottom, float height, float seconds) {
    const float width = field.visibleSize.width;
    const bool fromLeft = pf::Random::uniformInt(0, 1) == 0;
    const pf::Vec2 start(fromLeft ? 0 : width, bottom);
    const pf::Vec2 end(fromLeft ? width : 0, bottom);
    pf::ColorLayer* needle = addBar(roulette, kDark, {kNeedleWidth, height}, start, kNeedleOrder);
    needle->setIgnoreAnchorPointForPosition(false);
    needle->setAnchorPoint({0.5f, 0});
    needle->setName(kNeedleName);
    addBar(*needle, kLight, {kNeedleCoreWidth, height}, {(kNeedleWidth - kNeedleCoreWidth) / 2, 0}, 0);
    needle->runAction(pf::act::repeatForever(
        pf::act::sequence({pf::act::moveTo(seconds, end), pf::act::moveTo(seconds, start)})));
    needle->setTag(CF::playSystemEffect(sysfile::kRouletteSound, true));
}

// The field between the two bands, where the needle stands.
float fieldHeight(const Dungeon& field) {
    return field.visibleSize.height - field.menuBarLayer->getContentSize().height -
           field.topBarLayer->getContentSize().height;
}

pf::Menu* tapBlocker(const Dungeon& field) { return dynamic_cast<pf::Menu*>(battle::battleChild(field, battle::TAP_BLOCKER)); }

// Every segment under the needle pays its skill's cost; the last of them is the selection.
// Null when the needle stands on the MISS bar alone.
pf::Node* paySegmentsUnder(Dungeon& field, const pf::Node& roulette, float x) {
    pf::Node* selected = nullptr;
    for (pf::Node* child : roulette.getChildren()) {
        if (child->getName() != kSegmentName) continue;
        const float left = child->getPositionX();
        if (x < left || x > left + child->getContentSize().width) continue;
        if (STRUCT_SKILL_DATA* skill = battle::battleSkill(field, child->getTag()))
            skill->gauge_size = Dungeon::calcBattleCostSizeWidth(*skill);
        selected = child;
    }
    return selected;
}

// A miss costs every skill that has a gauge.
void payMiss(Dungeon& field) {
    for (STRUCT_SKILL_DATA& skill : field.battleData.battleSkills) {
        if (skill.default_size != 0) skill.gauge_size = Dungeon::calcBattleCostSizeWidth(skill);
    }
}

// The white flash over the hit bar; the needle, in the bar's colour, comes to stand on it.
void showHit(pf::Node& roulette, pf::Node& needle, const pf::Node& hit, int flashOrder) {
    pf::ColorLayer* flash =
        pf::ColorLayer::create(kFlashColor, hit.getContentSize().width, hit.getContentSize().height);
    flash->setPosition(hit.getPosition());
    roulette.addChild(flash, flashOrder);
    flash->runAction(pf::act::blink(kSelectSeconds, kFlashBlinks));

    needle.setColor(kLight);
    const float barHeight = hit.getContentSize().height;
    const pf::Size shortened(needle.getContentSize().width, std::max(needle.getContentSize().height - barHeight, 0.0f));
    needle.setContentSize(shortened);
    needle.setPositionY(needle.getPositionY() + barHeight);
    for (pf::Node* core : needle.getChildren()) {
        core->setColor(hit.getColor());
        core->setContentSize({core->getContentSize().width, shortened.height});
    }
}

}  // namespace

void Dungeon::rouletteAcAction() {
    pf::Node* layer = battle::battleLayer(*this);
    pf::Menu* blocker = tapBlocker(*this);
    if (!layer || !battle::fightersLayer(*this) || !blocker) return;
    battleData.isRouletteOpen = true;
    blocker->setEnabled(false);
    if (battleData.enemySkillNo >= 1 && getSkillEffectNode(false)) pauseSkillEffect(false);
    pauseBattle();

    layer->removeChildByTag(battle::ROULETTE);
    pf::Layer* roulette = pf::Layer::create();
    roulette->setPosition(0, 0);
    layer->addChild(roulette, battle::kBattleLayerOrder, battle::ROULETTE);
    const float width = visibleSize.width;
    const float bottom = menuBarLayer->getContentSize().height;
    addBar(*roulette, kLight, {width, kEdgeHeight}, {0, bottom + kBarHeight}, kEdgeOrder);
    addBar(*roulette, kDark, {width, kEdgeHeight}, {0, bottom + kBarHeight + kEdgeHeight}, kEdgeOrder);
    addSegments(*this, *roulette, bottom);
    addMissBar(*roulette, width, bottom);
    addNeedle(*this, *roulette, bottom, fieldHeight(*this), getCalcAcRouletteSpeed());
}

float Dungeon::getCalcAcRouletteSpeed() {
    const CEvent::STRUCT_ENEMY_DATA& enemy = battle::enemyOf(*this);
    // Stronger enemies than the leader sweep faster; one without hit points sweeps slowest.
    const int leaderMaxHp = std::max(pf::saturatedCast<int>(CF::getHp(battle::leaderNo())), 1);
    const double strength = double(pf::saturatedCast<int>(enemy.hp)) / double(leaderMaxHp);
    double seconds = strength > 0 ? (double(enemy.roulette_speed) + 1) / strength : kSlowestSweep;
    const STRUCT_EQUIP_DATA piece = getCurrentEquipData();
    const std::string bonus = CF::getTagValue(piece.special, kSpeedTag, "\n");
    if (!bonus.empty()) seconds += CF::calcEquipValue(CF::toFloat(bonus), piece.rare, piece.qty);
    // Written so that a NaN takes the floor.
    if (!(seconds > kFastestSweep)) seconds = kFastestSweep;
    return float(std::min(seconds, double(kSlowestSweep)));
}

void Dungeon::rouletteAcActionSelect() {
    pf::Menu* blocker = tapBlocker(*this);
    pf::Node* roulette = battle::battleChild(*this, battle::ROULETTE);
    pf::Node* needle = roulette ? roulette->getChildByName(kNeedleName) : nullptr;
    if (!blocker || !needle) return;
    STRUCT_BATTLE_DATA& battle = battleData;
    battle.isRouletteOpen = false;
    blocker->setEnabled(true);
    battle.isRouletteSelected = true;
    needle->stopAllActions();

    pf::Node* selected = paySegmentsUnder(*this, *roulette, needle->getPositionX());
    pf::Node* hit = selected;
    if (!selected) {
        payMiss(*this);
        hit = roulette->getChildByName(kMissName);
    }
    if (AudioManager* sounds = AudioManager::getInstance()) {
        if (needle->getTag() != pf::SoundEffects::kInvalidId) {
            sounds->stop(needle->getTag());
        } else {
            sounds->stop("");
        }
    }
    CF::playSystemEffect(selected ? sysfile::kRouletteHitSound : sysfile::kRouletteMissSound);
    if (hit) showHit(*roulette, *needle, *hit, selected ? kSegmentOrder : kMissOrder);

    const int selection = selected ? selected->getTag() : 0;
    roulette->runAction(pf::act::sequence({pf::act::delay(kSelectSeconds), pf::act::callback([this, roulette, selection] {
                                               battleData.isRouletteSelected = false;
                                               roulette->removeFromParent();
                                               effectSkill(selection, true);
                                           })}));
}
