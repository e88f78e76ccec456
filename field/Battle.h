// What the files of the field battle share: the tags of the battle layer's children, the
// fighters' records and the placement helpers. The battle itself is member functions of Dungeon.
#pragma once

#include <functional>

#include "field/CEvent.h"

class Dungeon;
struct STRUCT_CHARACTER_DATA;
struct STRUCT_EQUIP_DATA;
struct STRUCT_SKILL_DATA;
namespace pf {
class Menu;
}

namespace battle {

// Children of the battle layer (tag Dungeon::TAG_BATTLE_LAYER), found by these tags.
enum Tag : int {
    CANCEL_PANEL = 1,
    TAP_BLOCKER = 2,
    PLAYER_GAUGE = 3,
    PLAYER_MARKER = 4,  // a gauge's invincibility marker is gauge + 1, its turn count gauge + 2
    PLAYER_TURNS = 5,
    ENEMY_GAUGE = 6,
    ENEMY_MARKER = 7,
    ENEMY_TURNS = 8,
    FIGHTERS = 9,
    LABEL = 10,
    CANCEL_CONFIRM = 11,
    ACTION_PANEL = 12,
    ROULETTE = 14,
    SKILL_EFFECT = 15,
};
// Children of the fighters layer.
enum FighterTag : int {
    CLOUD = 1,
    FLASH = 11,
};
inline constexpr int kBattleLayerOrder = 1000;
inline constexpr float kTurnSeconds = 0.5f;
inline const char* const kTurnVariable = "%SYSTEM_BATTLE_TURN%";

pf::Node* battleLayer(const Dungeon& field);
// A child of the battle layer; null when it or the layer is missing.
pf::Node* battleChild(const Dungeon& field, int tag);
pf::Node* fightersLayer(const Dungeon& field);
int gaugeTag(bool isPlayer);

// The party leader's number, 0 without a party; its record in the running game, null without one.
int leaderNo();
STRUCT_CHARACTER_DATA* leaderRecord();
// The fight's enemy: the current event's record. A fight that has lost its event reads a blank
// record (no hit points), so nothing it writes outlives the call.
CEvent::STRUCT_ENEMY_DATA& enemyOf(Dungeon& field);

// A menu at (0, 0) holding one transparent button of that size centred at `at`, white at half
// opacity while pressed.
pf::Menu* createPressButton(const pf::Size& size, const pf::Vec2& at, const std::function<void()>& onTap);

// Cuts a sprite's texture rectangle to the upper `share` of its height.
void cropToUpperPart(pf::Sprite& sprite, float share);

// X of the life gauges: the column of the menu-bar life slot, slot 1 when the bar shows none.
float lifeColumnX(const Dungeon& field);

// The first battle skill of that number; null when the fight has none.
STRUCT_SKILL_DATA* battleSkill(Dungeon& field, int no);

// Reads the next occurrence of an equipment tag that has a value ("#技size:10:3,4"): the value
// raised by the piece's owned count and cut to a whole number, and the skills it names (without
// a list, the player's skills and the enemy's finish skill). The keys of that occurrence and of
// empty ones before it are taken out of `text`, so reading again finds the next. False when no
// occurrence with a value is left; `skills` is then empty.
bool readSkillEquipTag(Dungeon& field, const STRUCT_EQUIP_DATA& piece, const std::string& tag, std::string& text,
                       std::vector<int>& skills, int& value);

}  // namespace battle

// A node's visual centre in its parent's space: its position moved by its scaled size from the
// anchor to the middle.
pf::Vec2 getNodeCenterPosition(const pf::Node* node);

// The attack flourish: a copy of the fighter's figure jumps out of the fight cloud and back.
void effectBattleAttackSprite(Dungeon& field, const CEvent* fighter);
