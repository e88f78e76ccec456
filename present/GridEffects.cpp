// The grid-effect executor: each step breaks a picture into a grid and runs one grid action on
// it, and the picture targets that grid effects and shaders share.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/actions/GridActions.h"
#include "platform/graphics/GridNode.h"
#include "platform/tiled/TiledMap.h"
#include "platform/services/Log.h"
#include "present/EffectSteps.h"
#include "text/TagString.h"
#include "toolkit/SheetAnimation.h"

namespace {

constexpr int kShakeRange = 5;
constexpr unsigned kShuffleSeed = 25;

// "[columns,rows]": the text between "[" and the first ",", and between that and the next "]".
// Letters, negative numbers and missing parts give an empty grid.
pf::GridSize gridSizeOf(const std::string& value) {
    const std::string columns = CF::getTagValue(value, "[", ",");
    const std::string rows = CF::getTagValue(value, "[" + columns + ",", "]");
    // Held within what an int takes; the grid actions refuse what is too large.
    auto count = [](const std::string& text) { return int(std::clamp(CF::toFloat(text), -1.0f, 1e6f)); };
    return {count(columns), count(rows)};
}

// The grid action of the step's kind; null for a kind outside the table and for a grid (or split
// count) that has no cells.
pf::FiniteAction* gridActionOf(const effect::StepKeys& keys) {
    const std::string kind = keys.value("グリッドエフェクト:");
    const float t = keys.seconds;
    const pf::GridSize size = gridSizeOf(keys.value("グリッド数:"));
    const int split = CF::toInt(keys.value("スプリット数:"));
    using Maker = std::function<pf::FiniteAction*()>;
    const std::pair<const char*, Maker> kinds[] = {
        {"ページ", [&] { return pf::act::pageTurn(t, size); }},
        {"シェイク", [&] { return pf::act::shaky3D(t, size, kShakeRange, false); }},
        {"タイルブレイク", [&] { return pf::act::shatteredTiles3D(t, size, kShakeRange, true); }},
        {"タイルシャッフル", [&] { return pf::act::shuffleTiles(t, size, kShuffleSeed); }},
        {"タイルフェード上げ", [&] { return pf::act::fadeOutTopRightTiles(t, size); }},
        {"タイルフェード下げ", [&] { return pf::act::fadeOutBottomLeftTiles(t, size); }},
        {"タイルフェードランダム", [&] { return pf::act::turnOffTiles(t, size); }},
        {"短冊フェード上げ", [&] { return pf::act::fadeOutUpTiles(t, size); }},
        {"短冊フェード下げ", [&] { return pf::act::fadeOutDownTiles(t, size); }},
        {"スプリット横", [&] { return pf::act::splitRows(t, split); }},
        {"スプリット縦", [&] { return pf::act::splitColumns(t, split); }},
    };
    for (const auto& [name, make] : kinds) {
        if (kind != name) continue;
        pf::FiniteAction* action = make();
        if (!action) pf::Log::line("#グリッドエフェクト: " + kind + " without cells: no grid action");
        return action;
    }
    if (!kind.empty()) pf::Log::line("#グリッドエフェクト: unknown kind \"" + kind + "\": no grid action");
    return nullptr;
}

// The sheet animation itself, or the one a grid node wraps.
SheetAnimation* sheetAnimationIn(pf::Node* node) {
    if (auto* animation = dynamic_cast<SheetAnimation*>(node)) return animation;
    if (!dynamic_cast<pf::GridNode*>(node)) return nullptr;
    for (pf::Node* child : node->getChildren()) {
        if (auto* animation = dynamic_cast<SheetAnimation*>(child)) return animation;
    }
    return nullptr;
}

pf::Sprite* firstNamed(const std::vector<pf::Sprite*>& pictures, const std::string& name) {
    for (pf::Sprite* picture : pictures) {
        if (picture && picture->getName() == name) return picture;
    }
    return nullptr;
}

}  // namespace

pf::Sprite* Dungeon::getPictureTarget(const std::string& kind, const std::string& tag) const {
    if (tag.empty()) return nullptr;
    if (kind == "画像") return firstNamed(images, tag);
    if (kind == "ドット画像") return firstNamed(dotImages, tag);
    if (kind != "アニメーション") return nullptr;
    const std::string name = "anim_" + tag;
    if (SheetAnimation* animation = sheetAnimationIn(getChildByName(name))) return animation;
    return tiledMap ? sheetAnimationIn(tiledMap->getChildByName(name)) : nullptr;
}

pf::Node* Dungeon::gridNodeFor(pf::Sprite& picture) {
    pf::Node* parent = picture.getParent();
    if (!parent || dynamic_cast<pf::GridNode*>(parent)) return parent;
    pf::GridNode* grid = pf::GridNode::create();
    grid->setName(picture.getName());
    const int order = picture.getLocalZOrder();
    parent->addChild(grid, order);
    // Moved without cleanup, so that its running actions go on inside the grid node.
    pf::RefPtr<pf::Sprite> keep(&picture);
    picture.pause();
    parent->removeChild(&picture, false);
    grid->addChild(&picture, order);
    picture.resume();
    return grid;
}

void Dungeon::removePicture(pf::Node* picture) {
    if (!picture) return;
    pf::Node* parent = picture->getParent();
    if (dynamic_cast<pf::GridNode*>(parent)) {
        parent->removeFromParent();
    } else {
        picture->removeFromParent();
    }
}

void Dungeon::doEventGridEffect(int index, std::vector<std::string>& steps) {
    effect::runStepChain(
        index, steps, [this](const effect::StepKeys& keys, const std::function<void()>& next,
                             const std::function<void()>&) { doEventGridEffectStep(keys, next); },
        continueAfterWait());
}

void Dungeon::doEventGridEffectStep(const effect::StepKeys& keys, const std::function<void()>& next) {
    const std::string kind = keys.value("ノード:");
    const std::string tag = keys.value("タグ:");
    pf::Sprite* picture = getPictureTarget(kind, tag);
    pf::Node* grid = picture ? gridNodeFor(*picture) : nullptr;
    if (!grid) {
        pf::Log::line("#グリッドエフェクト: no picture \"" + tag + "\" of kind \"" + kind + "\": step skipped");
        next();
        return;
    }
    pf::FiniteAction* action = gridActionOf(keys);
    if (keys.isAsync) {
        if (action) grid->runAction(action);
        next();
        return;
    }
    grid->runAction(pf::act::sequence({action, pf::act::callback(next)}));
}
