/*
 * Draws the leader's sprite, name plate and two value lines onto a panel from the game's current
 * data. The first party number selects the character, whose equipment decides the sprite sheet.
 * The value lines and the plate are stacked from the panel's foot upwards, each placed by the
 * height of the one below, and then slide in from the left. Parts that may not be shown are still
 * built and only hidden, so the layout stays the same. Nothing is remembered between calls, so a
 * second call on the same panel adds a second set.
 */
#include "windows/MenuLeader.h"

#include <algorithm>
#include <string>

#include "data/GameRecords.h"
#include "data/GameState.h"
#include "data/RunningGame.h"
#include "data/Variables.h"
#include "field/CEvent.h"
#include "platform/actions/Actions.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Label.h"
#include "platform/services/NumberCast.h"
#include "text/ShownTexts.h"
#include "toolkit/BackGround.h"
#include "toolkit/Labels.h"

namespace menuleader {

namespace {

constexpr float kSpriteScale = 4;
constexpr float kSpriteX = 44;
constexpr float kSpriteGap = 8;  // between the sprite's top and the band

constexpr pf::Color4B kMarkColor{9, 203, 62, 255};
constexpr float kMarkX = 4;

const pf::Color4B kPanelColor{199, 194, 171, 255};
constexpr pf::Color4B kLineColor{34, 34, 34, 255};
constexpr float kLineScale = 0.35f;
constexpr float kLineX = 7;
constexpr float kStartX = -160;  // left of the screen, where the plate and the lines wait
constexpr float kDefenceY = -2;
constexpr float kLineOverlap = 7;
constexpr int kLineOutline = 4;
constexpr int kMarkOutline = 6;

const pf::Size kPlateSize{88, 28};
const pf::Size kPlateFaceSize{90, 24};
constexpr float kPlateFaceY = 2;
constexpr pf::Color4B kMaleColor{10, 63, 110, 255};
constexpr pf::Color4B kFemaleColor{145, 46, 22, 255};

constexpr float kSlideSeconds = 0.16f;
constexpr float kPlateDelay = 0.1f;
constexpr float kAttackDelay = 0.18f;
constexpr float kDefenceDelay = 0.26f;

// Returns a copy, and a default character when the number is not found, so the caller has no null
// to check.
STRUCT_CHARACTER_DATA leaderOf(const STRUCT_CURRENT_GAME_SET& game, int no) {
    const auto found = std::find_if(game.characters.begin(), game.characters.end(),
                                    [no](const STRUCT_CHARACTER_DATA& c) { return c.no == no; });
    return found != game.characters.end() ? *found : STRUCT_CHARACTER_DATA();
}

// The pointer leads into game.equips and holds only while that list is unchanged.
const STRUCT_EQUIP_DATA* ownedPiece(const STRUCT_CURRENT_GAME_SET& game, int no) {
    const auto found = std::find_if(game.equips.begin(), game.equips.end(),
                                    [no](const STRUCT_EQUIP_DATA& e) { return e.no == no; });
    return found != game.equips.end() ? &*found : nullptr;
}

// The piece whose sheet the leader wears: the look piece when one is chosen (marked), else the
// worn piece; none when the game does not own it.
struct Costume {
    const STRUCT_EQUIP_DATA* piece = nullptr;
    bool marked = false;
};

// A chosen look piece that is not owned does not fall back to the worn piece. With look piece 7
// missing and worn piece 3 owned, the result is no piece and no mark, and addLeader then takes the
// game's player_path.
Costume costumeOf(const STRUCT_CURRENT_GAME_SET& game, const STRUCT_CHARACTER_DATA& leader) {
    if (leader.visual_equip_no != 0) {
        const STRUCT_EQUIP_DATA* piece = ownedPiece(game, leader.visual_equip_no);
        return {piece, piece != nullptr};
    }
    return {ownedPiece(game, leader.equip_no), false};
}

pf::Label* boldLabel(const std::string& text, const pf::Color4B& color, int outline) {
    pf::Label* label = CF::createLabelBold(text, 64);
    label->setTextColor(color);
    label->enableOutline(kPanelColor, outline);
    return label;
}

// "ATK" or "DEF" with the value right-aligned after four spaces.
pf::Label* addValueLine(pf::Node& panel, const char* word, float value, const pf::Vec2& at) {
    pf::Label* line = boldLabel(std::string(word) + "    ", kLineColor, kLineOutline);
    line->setScale(kLineScale);
    line->setAnchorPoint({0, 0});
    line->setPosition(at);
    panel.addChild(line);
    // A plain cast of a float beyond the range of int is undefined, so the value is limited to
    // that range first.
    pf::Label* number = boldLabel(std::to_string(pf::saturatedCast<int>(value)), kLineColor, kLineOutline);
    // Inside the line, so drawn at the line's own scale.
    number->setScale(1);
    number->setAnchorPoint({1, 0});
    // The number ends at the line's right edge and grows leftwards into the room the four spaces
    // keep free.
    number->setPosition(line->getContentSize().width, 0);
    line->addChild(number);
    return line;
}

// The content size leaves out the node's own scale: a label 80 high at scale 0.35 takes up 28 on
// the panel.
float scaledHeight(const pf::Node& node) { return node.getContentSize().height * node.getScaleY(); }

// The target height is read when this is called, so the node must already have its final y; only x
// changes during the slide.
void slideIn(pf::Node& node, float delay, float x) {
    node.runAction(pf::act::sequence(
        {pf::act::delay(delay), pf::act::moveTo(kSlideSeconds, {x, node.getPositionY()})}));
}

void addSprite(pf::Node& panel, float bandY, const std::string& file, bool marked, bool shown) {
    CEvent* sprite = CEvent::create(file, -1);
    if (sprite) {
        sprite->setScale(kSpriteScale);
        // The scale has to be set before this, as the height depends on it. A sprite 16 high
        // becomes 64, so with the band at 200 it stands at 200 - 64 - 8 = 128.
        sprite->setPosition(kSpriteX, bandY - scaledHeight(*sprite) - kSpriteGap);
        sprite->setVisible(shown);
        panel.addChild(sprite);
    }
    if (!marked) return;
    pf::Label* mark = boldLabel(shownText::kCostumeMark, kMarkColor, kMarkOutline);
    mark->setAnchorPoint({0, 1});
    mark->setScale(0.35f, 0.25f);
    mark->setPosition(kMarkX, bandY);
    // Without a sprite the mark stays hidden too, even for an owned look piece.
    mark->setVisible(sprite && shown);
    panel.addChild(mark);
}

void addNamePlate(pf::Node& panel, const STRUCT_CHARACTER_DATA& leader, float y, bool nameShown) {
    // Either spelling selects the male colour; any other text, an empty one included, gets the
    // female colour.
    const bool male = leader.sex == "男" || leader.sex == "おとこ";
    const pf::Color4B color = male ? kMaleColor : kFemaleColor;
    pf::ColorLayer* plate = pf::ColorLayer::create(color, kPlateSize.width, kPlateSize.height);
    plate->setPosition(kStartX, y);
    panel.addChild(plate);
    // The face is 24 high in a plate of 28 and starts 2 up, which leaves a strip of 2 above and
    // below without the line pattern. It is also 2 wider, so it juts out on the right.
    pf::ColorLayer* face = pf::ColorLayer::create(color, kPlateFaceSize.width, kPlateFaceSize.height);
    face->setPosition(0, kPlateFaceY);
    plate->addChild(face);
    if (BackGround* lines = BackGround::createAtlas(pf::Rect({0, 0}, kPlateFaceSize))) {
        lines->setPosition(0, 0);
        face->addChild(lines);
        lines->drawTiles("background/line_64x64.png", 1, {0, 0, 0, 16});
    }
    std::string name = leader.name;
    CF::conversionString(name);
    pf::Label* label = CF::createLabel(name, 64);
    label->setPosition(kPlateSize.width / 2, kPlateSize.height / 2);
    label->setColor(CF::kTextColor);
    // Hides the text alone; the coloured plate still slides in.
    label->setVisible(nameShown);
    plate->addChild(label);
    slideIn(*plate, kPlateDelay, 0);
}

}  // namespace

void addLeader(pf::Node& panel, float bandY, const Shown& shown) {
    const STRUCT_CURRENT_GAME_SET& game = runningGameOrNewGame();
    // An empty party uses the number of a default character, which the look-ups below take like
    // any other.
    const int no = game.party_nos.empty() ? STRUCT_CHARACTER_DATA().no : game.party_nos.front();
    const STRUCT_CHARACTER_DATA leader = leaderOf(game, no);
    const Costume costume = costumeOf(game, leader);
    std::string file = costume.piece ? costume.piece->file_source : game.player_path;
    CF::conversionString(file);
    addSprite(panel, bandY, file, costume.marked, shown.sprite);

    pf::Label* defence = addValueLine(panel, shownText::kDefenceWord, CF::getDef(no), {kStartX, kDefenceY});
    pf::Label* attack = addValueLine(panel, shownText::kAttackWord, CF::getAtk(no),
                                     {kStartX, kDefenceY + scaledHeight(*defence) - kLineOverlap});
    defence->setVisible(shown.status);
    attack->setVisible(shown.status);
    addNamePlate(panel, leader, attack->getPositionY() + scaledHeight(*attack), shown.name);
    slideIn(*attack, kAttackDelay, kLineX);
    slideIn(*defence, kDefenceDelay, kLineX);
}

}  // namespace menuleader
