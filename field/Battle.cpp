// The battle's shared look-ups, and the small operations others call on a running fight: pause
// and resume, the label, the leader's worn piece.
#include "field/Battle.h"

#include "data/GameState.h"
#include "data/RunningGame.h"
#include "field/Dungeon.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "toolkit/Labels.h"

namespace battle {

pf::Node* battleLayer(const Dungeon& field) { return field.getChildByTag(Dungeon::TAG_BATTLE_LAYER); }

pf::Node* battleChild(const Dungeon& field, int tag) {
    const pf::Node* layer = battleLayer(field);
    return layer ? layer->getChildByTag(tag) : nullptr;
}

pf::Node* fightersLayer(const Dungeon& field) { return battleChild(field, FIGHTERS); }

int gaugeTag(bool isPlayer) { return isPlayer ? PLAYER_GAUGE : ENEMY_GAUGE; }

int leaderNo() {
    const STRUCT_CURRENT_GAME_SET* game = runningGame();
    return game && !game->party_nos.empty() ? game->party_nos.front() : 0;
}

// The pointer leads into the running game's own list, so writing through it changes the saved hit
// points directly; it should not be kept across changes to that list.
STRUCT_CHARACTER_DATA* leaderRecord() {
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    if (!game || game->party_nos.empty()) return nullptr;
    for (STRUCT_CHARACTER_DATA& character : game->characters) {
        if (character.no == game->party_nos.front()) return &character;
    }
    return nullptr;
}

CEvent::STRUCT_ENEMY_DATA& enemyOf(Dungeon& field) {
    if (field.currentEvent) return field.currentEvent->enemyData;
    // All callers share this one record and each call blanks it again, so a second call also wipes
    // what was written through an earlier reference.
    static CEvent::STRUCT_ENEMY_DATA blank;
    blank = {};
    return blank;
}

pf::Menu* createPressButton(const pf::Size& size, const pf::Vec2& at, const std::function<void()>& onTap) {
    pf::MenuItem* button = pf::ImageMenuItem::create(pf::ColorLayer::create({255, 255, 255, 0}, size.width, size.height),
                                                     pf::ColorLayer::create({255, 255, 255, 128}, size.width, size.height),
                                                     [onTap](pf::MenuItem*) { onTap(); });
    button->setPosition(at);
    pf::Menu* menu = pf::Menu::create({button});
    // With the menu at the origin, `at` is read in the coordinates of whatever node the menu is
    // added to.
    menu->setPosition(0, 0);
    return menu;
}

void cropToUpperPart(pf::Sprite& sprite, float share) {
    pf::Rect rect = sprite.getTextureRect();
    // The origin stays and only the height shrinks, so a share of 0.75 turns a rectangle 64 high
    // into one of 48. Calling it again cuts the shortened rectangle further.
    rect.size.height *= share;
    sprite.setTextureRect(rect);
}

float lifeColumnX(const Dungeon& field) {
    const int slot = field.lifeMenuSlot == 0 ? 1 : field.lifeMenuSlot;
    // The result is an offset from column 1, not an absolute place: slot 1, and slot 0 treated as
    // slot 1, both give 0.
    return CF::getMenuPositionX(slot) - CF::getMenuPositionX(1);
}

}  // namespace battle

// A node of 100 by 40 at (10, 10), scaled by 0.5 with anchor (0, 0), has its centre at (10 + 25,
// 10 + 10) = (35, 20). Rotation is not taken into account.
pf::Vec2 getNodeCenterPosition(const pf::Node* node) {
    const pf::Size& size = node->getContentSize();
    const pf::Vec2& anchor = node->getAnchorPoint();
    return node->getPosition() - pf::Vec2(size.width * node->getScaleX() * (anchor.x - 0.5f),
                                          size.height * node->getScaleY() * (anchor.y - 0.5f));
}

namespace {

// Pauses or resumes the fighters layer and each of its children, so that pending turn steps
// keep the time they had left; the cancel panel shows only while the fight runs.
void setFightRunning(const Dungeon& field, bool running) {
    pf::Node* fighters = battle::fightersLayer(field);
    if (!fighters) return;
    const auto apply = [running](pf::Node* node) {
        if (running) {
            node->resume();
        } else {
            node->pause();
        }
    };
    // The loop goes one level deep, so an action running on a deeper node is not reached by it.
    for (pf::Node* child : fighters->getChildren()) apply(child);
    apply(fighters);
    if (pf::Node* panel = battle::battleChild(field, battle::CANCEL_PANEL)) panel->setVisible(running);
}

}  // namespace

void Dungeon::pauseBattle() { setFightRunning(*this, false); }

void Dungeon::resumeBattle() { setFightRunning(*this, true); }

void Dungeon::setBattleLabelString(const std::string& text) {
    // The text is dropped when there is no battle layer or no label under that tag.
    if (auto* label = dynamic_cast<pf::Label*>(battle::battleChild(*this, battle::LABEL))) label->setString(text);
}

STRUCT_EQUIP_DATA Dungeon::getCurrentEquipData() const {
    const int index = CF::getEquipIdx(battle::leaderNo());
    const STRUCT_CURRENT_GAME_SET* game = runningGame();
    // A blank record stands for "nothing worn" as well as for an index outside the list. Otherwise
    // the caller gets a copy, and changing it leaves the running game as it is.
    if (!game || index < 0 || size_t(index) >= game->equips.size()) return {};
    return game->equips[size_t(index)];
}
