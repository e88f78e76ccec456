// The shader, mask and particle executors: one command each, no waiting.
#include <algorithm>
#include <string>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/graphics/Clipping.h"
#include "platform/graphics/ParticleSystem.h"
#include "platform/graphics/Sprite.h"
#include "platform/render/ShaderProgram.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "text/TagString.h"
#include "toolkit/SystemFiles.h"

namespace {

// Reads the keys of one command text and changes the scene at once: a shader on a picture, a
// darkness with holes cut in it, or a particle system. The mask is one clipping node found by
// TAG_MASK; its stencil holds the hole sprites, which are found again by name. Holes that must
// keep to a tile or a character are also listed in `masks`, so a hole must leave that list
// whenever it leaves the stencil. Particle systems have no list and are found by a name made from
// their tag.
std::string valueOf(const std::string& text, const char* key) { return CF::getTagValue(text, key, "\n"); }

const char* const kDelete = "削除";
constexpr int kTileBits = 255;  // a tile coordinate a hole's colour can keep

// The fragment file of a shader kind; empty for a kind outside the table.
std::string shaderFileOf(const std::string& kind) {
    static const std::pair<const char*, const char*> kKinds[] = {
        {"ノーマル", sysfile::kNormalShader}, {"ノイズ", sysfile::kNoiseShader}, {"ノイズ2", sysfile::kSecondNoiseShader},
        {"グレースケール", sysfile::kGreyShader}, {"セピア", sysfile::kSepiaShader},
    };
    // Whole names are compared, so "ノイズ2" is never taken for "ノイズ".
    for (const auto& [name, file] : kKinds) {
        if (kind == name) return file;
    }
    return {};
}

// An opacity 0 to 255; one outside is held at the nearer end, with a log line.
uint8_t darknessOpacityOf(const std::string& value) {
    const int asked = CF::toInt(value);
    // Clamped as an int before the cast to a byte: 300 becomes 255, where the cast alone would
    // give 44.
    const int kept = std::clamp(asked, 0, 255);
    if (kept != asked) pf::Log::line("#マスク: opacity " + value + " held at " + std::to_string(kept));
    return uint8_t(kept);
}

int layerOrder(const std::string& name, int fallback) {
    // An order of -1 counts as no layer, and the caller's fallback is used.
    const int order = Dungeon::toLocalZorder(name);
    return order == -1 ? fallback : order;
}

}  // namespace

// ---- shaders ----

void Dungeon::doEventShader(const std::string& text) {
    const std::string kind = valueOf(text, "#シェーダ:");
    pf::Sprite* target = getPictureTarget(valueOf(text, "ノード:"), valueOf(text, "タグ:"));
    if (!target || kind.empty()) return;
    const std::string file = shaderFileOf(kind);
    if (file.empty()) {
        pf::Log::line("#シェーダ: unknown kind \"" + kind + "\"");
        return;
    }
    // Null (logged) when the file is missing or does not compile: the picture draws as before.
    pf::ShaderProgram* program = pf::ShaderProgram::createWithFragmentFile(file);
    if (!program) return;
    if (kind == "ノイズ") {
        const std::string opacity = valueOf(text, "ノイズ元透明:");
        const std::string density = valueOf(text, "ノイズ量:");
        // The text gives opacity as 0 to 255 and the shader takes a fraction: "51" becomes 0.2, a
        // missing value 1. Density is passed on unscaled.
        program->setUniformFloat("opacity", opacity.empty() ? 1.0f : CF::toFloat(opacity) / 255);
        program->setUniformFloat("density", density.empty() ? 0.8f : CF::toFloat(density));
    }
    target->setProgram(program);
}

// ---- masks ----

pf::Vec2 Dungeon::tileCentre(int x, int y) const {
    const float height = tiledMap->getContentSize().height;
    // Rows count down from the map's top edge while y grows upwards, hence the subtraction. With a
    // tile size of 32 and a map 320 high, tile (2, 0) would give (80, 304).
    return {float(x) * TILE_SIZE + TILE_SIZE / 2, height - float(y + 1) * TILE_SIZE + TILE_SIZE / 2};
}

void Dungeon::setMaskPosition(pf::Node* node, const pf::Vec2& mapPoint) {
    // Holes are not children of the map, so its position is added here. The result fits only where
    // the map stands at this moment.
    if (node) node->setPosition(mapPoint + tiledMap->getPosition() + pf::Vec2(0, 16));
}

// Finds the mask or makes it. On an existing mask, a colour or opacity that is not given stays as
// it was, and "レイヤー:" is read only when the mask is new.
pf::Node* Dungeon::prepareMask(const std::string& text) {
    auto* mask = dynamic_cast<pf::ClippingNode*>(getChildByTag(TAG_MASK));
    const bool isNew = !mask;
    if (isNew) mask = pf::ClippingNode::create();
    const std::string colour = valueOf(text, "背景色:");
    const std::string opacity = valueOf(text, "透明:");
    pf::Node* darkness = mask->getChildByTag(TAG_MASK_DARKNESS);
    if (!darkness) {
        darkness = pf::ColorLayer::create(pf::Color4B(colour.empty() ? pf::Color3B::black() : CF::toColor(colour), 255));
        darkness->setContentSize(visibleSize);
        mask->addChild(darkness, 1, TAG_MASK_DARKNESS);
    } else if (!colour.empty()) {
        darkness->setColor(CF::toColor(colour));
    }
    if (!opacity.empty()) darkness->setOpacity(darknessOpacityOf(opacity));
    if (isNew) {
        pf::ColorLayer* stencil = pf::ColorLayer::create(pf::Color4B(255, 255, 255, 255));
        // The stencil has no area of its own: only the holes added to it as children cut the
        // darkness, since the mask is inverted.
        stencil->setContentSize({0, 0});
        mask->setStencil(stencil);
        mask->setInverted(true);
        mask->setAlphaThreshold(0);
        addChild(mask, layerOrder(valueOf(text, "レイヤー:"), Z_MASK), TAG_MASK);
    }
    return mask;
}

void Dungeon::deleteMaskHole(pf::Node& mask, const std::string& tag) {
    if (tag.empty()) {
        // The list is emptied before the holes go with the mask, so that no entry outlasts its
        // hole.
        masks.clear();
        mask.removeFromParent();
        return;
    }
    pf::Node* hole = static_cast<pf::ClippingNode&>(mask).getStencil()->getChildByName(tag);
    if (!hole) {
        pf::Log::line("#マスク: no hole \"" + tag + "\" to delete");
        return;
    }
    // A hole may be missing from the list: one on a tile out of range, or one whose character was
    // not found, was never entered.
    const auto listed = std::find(masks.begin(), masks.end(), hole);
    if (listed != masks.end()) masks.erase(listed);
    hole->removeFromParent();
}

void Dungeon::doEventMask(const std::string& text) {
    std::string image = valueOf(text, "#マスク:");
    if (image == kDelete) {
        // Without a mask there is nothing to delete: none is made for it.
        if (!dynamic_cast<pf::ClippingNode*>(getChildByTag(TAG_MASK))) return;
        // The mask is prepared here too, so a colour or opacity given with the deletion of a
        // single hole still takes effect.
        deleteMaskHole(*prepareMask(text), valueOf(text, "タグ:"));
        return;
    }
    auto& mask = static_cast<pf::ClippingNode&>(*prepareMask(text));
    if (image.empty()) image = sysfile::kMaskPicture;
    pf::Sprite* hole = pf::Sprite::create(image);
    if (!hole) {
        pf::Log::line("#マスク: the hole image \"" + image + "\" cannot be loaded");
        return;
    }
    // This name is what a later deletion with the same tag looks for.
    hole->setName(valueOf(text, "タグ:"));
    mask.getStencil()->addChild(hole);
    anchorMaskHole(*hole, text);
}

void Dungeon::anchorMaskHole(pf::Sprite& hole, const std::string& text) {
    const std::string who = valueOf(text, "誰:");
    const bool follows = valueOf(text, "追尾:") == "する";
    // A hole on a fixed tile keeps the tile in its colour (blue 0) and follows the map.
    auto keepOnTile = [&](int x, int y) {
        if (x < 0 || y < 0 || x > kTileBits || y > kTileBits) {
            pf::Log::line("#マスク: tile (" + std::to_string(x) + "," + std::to_string(y) +
                          ") cannot be kept by a hole; it stays where it is put");
            return;
        }
        // Tile (12, 7) becomes the colour (12, 7, 0). Blue 0 sets even tile (255, 255) apart from
        // a white hole.
        hole.setColor({uint8_t(x), uint8_t(y), 0});
        masks.push_back(&hole);
    };
    if (who.empty()) {
        const int x = CF::toInt(valueOf(text, "x:")), y = CF::toInt(valueOf(text, "y:"));
        keepOnTile(x, y);
        setMaskPosition(&hole, tileCentre(x, y));
        return;
    }
    CEvent* event = nullptr;
    if (who == "PLAYER") {
        event = player;
    } else if (const int number = CF::toInt(who); number >= 0) {
        event = getEvent(number);
    } else if (size_t(-int64_t(number)) < partyEvents.size()) {
        // Negative numbers index the party: "-1" is entry 1 and "-2" entry 2, which needs at least
        // three entries. Widening before the negation keeps the lowest int from overflowing.
        event = partyEvents[size_t(-int64_t(number))];
    }
    if (!event) {
        pf::Log::line("#マスク: \"" + who + "\" names no character; the hole stays at the map's origin");
        setMaskPosition(&hole, {0, 0});
        return;
    }
    if (follows) {
        // A white hole follows the first event with its tag's number.
        hole.setTag(event->eventNo);
        masks.push_back(&hole);
    } else {
        // The character's present tile is stored, so the hole is bound to that tile and no longer
        // to the character.
        keepOnTile(event->tilePos.x, event->tilePos.y);
    }
    setMaskPosition(&hole, event->getPosition());
}

// ---- particles ----

void Dungeon::doEventParticle(const std::string& text) {
    const std::string file = valueOf(text, "#パーティクル:");
    const std::string tag = valueOf(text, "タグ:");
    if (file.empty() || tag.empty()) return;
    const std::string name = "particle_" + tag;
    if (file == kDelete) {
        // A system hangs on either the scene or the map, and the deletion does not say which, so
        // both are tried.
        removeChildByName(name);
        tiledMap->removeChildByName(name);
        return;
    }
    // A tag in use keeps its running system; it must be deleted before another can start under
    // that tag.
    if (getChildByName(name) || tiledMap->getChildByName(name)) return;
    pf::ParticleSystem* system = pf::ParticleSystem::create(file);
    if (!system) return;
    system->setName(name);
    system->setPosition(0, 0);
    pf::Vec2 point;
    const std::string x = valueOf(text, "x:"), y = valueOf(text, "y:");
    // Both coordinates are needed for a place on the map; with only one, the system goes on the
    // scene.
    if (!x.empty() && !y.empty()) {
        system->setAnchorPoint({0.5f, 0.5f});
        tiledMap->addChild(system, Z_PARTICLE_ON_MAP);
        point = tileCentre(CF::toInt(x), CF::toInt(y));
    } else {
        addChild(system, layerOrder(valueOf(text, "レイヤー:"), Z_PARTICLE));
        const std::string px = CF::getTagValue(text, "位置:[", ",");
        // The first number becomes part of the second key: in "位置:[120,80]", px is "120", and the
        // search for "位置:[120," up to "]" gives "80".
        const std::string py = CF::getTagValue(text, "位置:[" + px + ",", "]");
        // The system is already on the scene by now and stays at (0, 0).
        if (px.empty() || py.empty()) return;
        point = {CF::toFloat(px), CF::toFloat(py)};
    }
    // A relative system is moved as a node. For the others the node stays at (0, 0) and only the
    // source moves, so the point is applied once.
    if (system->getPositionType() == pf::ParticleSystem::PositionType::Relative) {
        system->setPosition(point);
    } else {
        system->setSourcePosition(point);
    }
}
