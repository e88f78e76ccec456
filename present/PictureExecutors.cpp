// The pictures scripts put on the field: dot images centred on tiles (on the field scene or
// inside the tiled map, always sharp) and images in screen space (at a point, at a displayed size
// or fitted to the screen). Their effect steps move, fade, tint, scale and blink them on the
// shared step vocabulary (effect::Step); a dot-image step also jumps, takes the default look and
// comes to the front, and runs on sheet animations for the animation-effect command. The waiting
// stop gives a stopped picture its look and place back without putting it on a tile.
#include <algorithm>
#include <functional>
#include <optional>

#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/tiled/TiledMap.h"
#include "present/EffectSteps.h"
#include "text/TagString.h"
#include "toolkit/ScreenShots.h"
#include "toolkit/SheetAnimation.h"

namespace {

constexpr const char* kYes = "する";
constexpr const char* kDelete = "削除";
constexpr float kJumpHeight = 32;
constexpr uint8_t kOpaque = 255;
constexpr int kFrontOrder = 1000;  // "最前面" on the field scene

const std::string kDotImageAdd = "#ドット画像追加:";
const std::string kImageAdd = "#画像追加:";

// The key's value in a picture's add text.
std::string valueOf(const std::string& text, const std::string& key) { return CF::getTagValue(text, key, "\n"); }

// The add text's picture: its file, or with "スクリーンショット使用:" "する" the file of that name in
// the running game's picture folder. Null (the texture cache logs the file) when it does not load.
pf::Sprite* loadPicture(const std::string& text, const std::string& keyword) {
    const std::string file = valueOf(text, keyword);
    const bool fromPictureFolder = valueOf(text, "スクリーンショット使用:") == kYes;
    pf::Sprite* picture = pf::Sprite::create(fromPictureFolder ? CF::getCurrentImgDataFullPath(file) : file);
    if (picture && fromPictureFolder) picture->setNearestNeighbour(true);
    return picture;
}

uint8_t opacityOrOpaque(const std::string& value) { return value.empty() ? kOpaque : effect::opacityOf(value); }

// "[x,y]": x between "[" and the first ",", y the rest after it (so the "]" is passed over);
// without "[" x is 0, without "," y is 0.
pf::Vec2 readPoint(const std::string& value) {
    const size_t open = value.find('[');
    const size_t comma = value.find(',');
    float x = 0;
    if (open != std::string::npos && (comma == std::string::npos || open < comma)) {
        x = CF::toFloat(value.substr(open + 1, comma == std::string::npos ? std::string::npos : comma - open - 1));
    }
    const float y = comma == std::string::npos ? 0 : CF::toFloat(value.substr(comma + 1));
    return {x, y};
}

// The scale that shows a picture of its own size at the displayed width and height: both given,
// each axis its own; one given, both axes alike; none, no change.
std::optional<pf::Vec2> displayedScale(const std::string& width, const std::string& height, const pf::Size& own) {
    if (!width.empty() && !height.empty()) return pf::Vec2(CF::toFloat(width) / own.width, CF::toFloat(height) / own.height);
    if (!width.empty()) return pf::Vec2(1, 1) * (CF::toFloat(width) / own.width);
    if (!height.empty()) return pf::Vec2(1, 1) * (CF::toFloat(height) / own.height);
    return std::nullopt;
}

// A picture larger than the box shrinks to fit it, its proportions kept; a smaller one keeps its size.
float fittingScale(const pf::Size& own, const pf::Size& box) {
    const float across = own.width < box.width ? 1 : box.width / own.width;
    const float down = own.height < box.height ? 1 : box.height / own.height;
    return std::min(across, down);
}

pf::Sprite* findPicture(const std::vector<pf::Sprite*>& pictures, const std::string& tag) {
    if (tag.empty()) return nullptr;
    const auto found = std::find_if(pictures.begin(), pictures.end(), [&](const pf::Sprite* p) { return p->getName() == tag; });
    return found == pictures.end() ? nullptr : *found;
}

bool holds(const std::vector<pf::Sprite*>& pictures, const pf::Sprite* picture) {
    return std::find(pictures.begin(), pictures.end(), picture) != pictures.end();
}

}  // namespace

// ---- look-ups ----

pf::Sprite* Dungeon::getDotImage(const std::string& tag) const { return findPicture(dotImages, tag); }

pf::Sprite* Dungeon::getImage(const std::string& tag) const { return findPicture(images, tag); }

SheetAnimation* Dungeon::findSheetAnimation(const pf::Node& parent, const std::string& name) {
    for (pf::Node* child : parent.getChildren()) {
        if (child->getName() != name) continue;
        if (auto* animation = dynamic_cast<SheetAnimation*>(child)) return animation;
    }
    return nullptr;
}

SheetAnimation* Dungeon::getSheetAnimation(const std::string& name) const {
    if (SheetAnimation* onScene = findSheetAnimation(*this, name)) return onScene;
    return tiledMap ? findSheetAnimation(*tiledMap, name) : nullptr;
}

pf::Vec2 Dungeon::getTileCentreIn(const pf::Node& parent, const pf::Vec2& tile) const {
    const pf::Vec2 centre = getMapPositionFromTilePos(tile);
    return &parent == this ? getScreenPositionFromMapPosition(centre) : centre;
}

void Dungeon::deletePicture(std::vector<pf::Sprite*>& pictures, pf::Sprite* picture) {
    pictures.erase(std::remove(pictures.begin(), pictures.end(), picture), pictures.end());
    picture->removeFromParent();
}

void Dungeon::waitingPictureStop(std::vector<pf::Sprite*>& pictures) {
    effect::waitForStops(
        *this, effect::retained(pictures),
        [](pf::Node& picture, const pf::Node& kept) {
            picture.setPosition(kept.getPosition());
            picture.setColor(kept.getColor());
            picture.setOpacity(kept.getOpacity());
            picture.setScale(kept.getScaleX(), kept.getScaleY());
        },
        continueAfterWait());
}

// ---- dot images ----

void Dungeon::doEventDotImageAdd(const std::string& text) {
    if (text.empty()) return;
    const std::string tag = valueOf(text, "タグ:");
    const std::string x = valueOf(text, "x:");
    const std::string y = valueOf(text, "y:");
    if (valueOf(text, kDotImageAdd).empty() || tag.empty() || x.empty() || y.empty() || getDotImage(tag)) return;
    pf::Sprite* picture = loadPicture(text, kDotImageAdd);
    if (!picture) return;

    const std::string layerName = valueOf(text, "レイヤー:");
    if (const int order = toLocalZorder(layerName); order != -1) {
        addChild(picture, order);
    } else {
        pf::TileLayer* layer = tiledMap->getLayer(layerName);
        if (!layer) layer = tiledMap->getLayer("fg");
        if (!layer) return;
        tiledMap->addChild(picture, layer->getLocalZOrder());
    }
    picture->setPosition(getTileCentreIn(*picture->getParent(), {CF::toFloat(x), CF::toFloat(y)}));
    picture->setNearestNeighbour(true);
    picture->setName(tag);
    picture->setOpacity(opacityOrOpaque(valueOf(text, "透明:")));
    dotImages.push_back(picture);
}

void Dungeon::doEventDotImageEffect(int index, std::vector<std::string>& steps) {
    effect::runStepChain(index, steps, std::bind_front(&Dungeon::doEventDotImageEffectStep, this), continueAfterWait());
}

// A step naming no picture is skipped: the command goes on, it does not end.
void Dungeon::doEventDotImageEffectStep(const effect::StepKeys& keys, const std::function<void()>& next,
                                        const std::function<void()>&) {
    // The animation-effect command's steps name sheet animations ("タグ:" already holds "anim_").
    const bool isAnimationStep = keys.text.find("アニメーションエフェクト:") != std::string::npos;
    const std::string tag = keys.value("タグ:");
    pf::Sprite* target = nullptr;
    if (!isAnimationStep) {
        target = getDotImage(tag);
    } else if (!tag.empty()) {  // untagged animations have no name: an empty tag names none of them
        target = getSheetAnimation(tag);
    }
    if (!target) {
        next();
        return;
    }
    pf::Node* parent = target->getParent();
    if (keys.value("重なり順:") == "最前面") {
        if (parent == this) {
            reorderChild(target, kFrontOrder);
        } else if (parent == tiledMap) {
            tiledMap->reorderChild(target, target->getLocalZOrder());  // last among its equals
        }
    }
    if (keys.value("ドット画像エフェクト:") == kDelete) {
        if (holds(dotImages, target)) deletePicture(dotImages, target);
        next();
        return;
    }

    effect::Step step(*target, keys);
    const float t = keys.seconds;
    if (keys.has("x:") && keys.has("y:")) {
        // Under any other parent (a grid around the picture) the picture stays where it is.
        const bool placedOnTiles = parent == this || parent == tiledMap;
        const pf::Vec2 tile(CF::toFloat(keys.value("x:")), CF::toFloat(keys.value("y:")));
        step.moveTo(placedOnTiles ? getTileCentreIn(*parent, tile) : target->getPosition());
    }
    if (keys.has("透明:")) step.fadeTo(effect::opacityOf(keys.value("透明:")));
    if (keys.has("色:")) step.tintTo(CF::toColor(keys.value("色:")));
    // The axes of the two size keys are the other way round than on events.
    if (const auto scales = effect::scalesOf(keys, "サイズ縦:", "サイズ横:")) step.scaleTo(scales->x, scales->y);
    if (keys.has("跳躍:")) step.addBothWays(pf::act::jumpBy(t, {0, 0}, kJumpHeight, effect::countOf(keys.value("跳躍:"))));
    if (keys.has("点滅:")) step.addBothWays(pf::act::blink(t, effect::countOf(keys.value("点滅:"))));
    if (keys.isDefault) step.backToDefaultLook();
    step.run(pf::Action::kNoTag, next);
}

void Dungeon::waitingDotImageEffectStop(std::vector<pf::Sprite*>& pictures) { waitingPictureStop(pictures); }

// ---- images ----

void Dungeon::doEventImageAdd(const std::string& text) {
    if (text.empty()) return;
    const std::string tag = valueOf(text, "タグ:");
    if (valueOf(text, kImageAdd).empty() || tag.empty() || getImage(tag)) return;
    pf::Sprite* picture = loadPicture(text, kImageAdd);
    if (!picture) return;

    const int order = toLocalZorder(valueOf(text, "レイヤー:"));
    addChild(picture, order == -1 ? 0 : order);
    const std::string point = valueOf(text, "位置:");
    picture->setPosition(point.empty() ? pf::Vec2(visibleSize.width / 2, visibleSize.height / 2) : readPoint(point));
    picture->setName(tag);
    picture->setOpacity(opacityOrOpaque(valueOf(text, "透明:")));
    const pf::Size own = picture->getContentSize();
    const pf::Vec2 scale = displayedScale(valueOf(text, "横幅:"), valueOf(text, "縦幅:"), own)
                               .value_or(pf::Vec2(1, 1) * fittingScale(own, visibleSize));
    picture->setScale(scale.x, scale.y);
    if (valueOf(text, "アンチエイリアス:") == "しない") picture->setNearestNeighbour(true);
    images.push_back(picture);
}

void Dungeon::doEventImageEffect(int index, std::vector<std::string>& steps) {
    effect::runStepChain(index, steps, std::bind_front(&Dungeon::doEventImageEffectStep, this), continueAfterWait());
}

void Dungeon::doEventImageEffectStep(const effect::StepKeys& keys, const std::function<void()>& next,
                                     const std::function<void()>&) {
    pf::Sprite* target = getImage(keys.value("タグ:"));
    if (!target) {
        next();
        return;
    }
    if (keys.value("画像エフェクト:") == kDelete) {
        deletePicture(images, target);
        next();
        return;
    }
    effect::Step step(*target, keys);
    if (keys.has("位置:")) step.moveTo(readPoint(keys.value("位置:")));
    if (keys.has("透明:")) step.fadeTo(effect::opacityOf(keys.value("透明:")));
    if (keys.has("色:")) step.tintTo(CF::toColor(keys.value("色:")));
    if (const auto scale = displayedScale(keys.value("横幅:"), keys.value("縦幅:"), target->getContentSize())) {
        step.scaleTo(scale->x, scale->y);
    }
    if (keys.has("点滅:")) step.addBothWays(pf::act::blink(keys.seconds, effect::countOf(keys.value("点滅:"))));
    step.run(pf::Action::kNoTag, next);
}

void Dungeon::waitingImageEffectStop(std::vector<pf::Sprite*>& pictures) { waitingPictureStop(pictures); }
