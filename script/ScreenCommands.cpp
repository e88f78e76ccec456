// The screen commands: "#画面移動:" pans the map to another screen area; "#画面エフェクト:"
// flashes colour layers over the screen, shakes the map once or endlessly, zooms and turns the
// field scene (the black frame around the field hides the rest while it comes back), and waits.
#include <cmath>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/core/Scene.h"
#include "platform/tiled/TiledMap.h"
#include "present/EffectSteps.h"
#include "text/TagString.h"

namespace {

constexpr const char* kYes = "する";
constexpr const char* kDefault = "デフォルト";
constexpr const char* kDefaultFlashLayer = "メニュー";
constexpr float kFrameSide = 320;

std::string valueOf(const std::string& line, const char* key) { return CF::getTagValue(line, key, "\n"); }

// The pause after each pass of a screen shake: the number between "][" and the next "]".
float shakePause(const std::string& value) {
    const size_t start = value.find("][");
    if (start == std::string::npos) return 0;
    const size_t end = value.find(']', start + 2);
    return CF::toFloat(value.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2));
}

// Whether the turn ends upright: the angle, cut toward zero, a whole number of full turns.
bool endsUpright(double degrees) { return std::fmod(std::trunc(degrees), 360.0) == 0; }

}  // namespace

void Dungeon::runEventScreenMove(const std::string& line) {
    pf::Vec2 tile(float(CF::toInt(valueOf(line, "x:"))), float(CF::toInt(valueOf(line, "y:"))));
    if (valueOf(line, "#画面移動:") == "元の位置" && player) tile = tileOf(*player);
    if (!tiledMap) {
        feedBackEvent();
        return;
    }
    tiledMap->runAction(pf::act::sequence({pf::act::moveTo(CF::toFloat(valueOf(line, "時間:")), getTileMapPositionFromPos(tile)),
                                           pf::act::callback(continueAfterWait())}));
}

void Dungeon::runEventScreenEffect(const std::string& line) {
    const float seconds = CF::toFloat(valueOf(line, "時間:"));
    if (!valueOf(line, "フラッシュ:").empty()) doScreenFlash(line, seconds);
    pf::FiniteAction* shake = valueOf(line, "揺らす:").empty() ? nullptr : doScreenShake(line, seconds);
    if (const std::string zoom = valueOf(line, "画面倍率:"); !zoom.empty()) {
        const float scale = zoom == kDefault ? 1 : CF::toFloat(zoom);
        if (scale == 1) showScreenEffectFrameFor(seconds);
        runAction(pf::act::scaleTo(seconds, scale));
    }
    if (const std::string angle = valueOf(line, "角度:"); !angle.empty()) {
        const float degrees = angle == kDefault ? -getRotation() : CF::toFloat(angle);
        if (endsUpright(double(getRotation()) + double(degrees))) showScreenEffectFrameFor(seconds);
        runAction(pf::act::rotateBy(seconds, degrees));
    }
    const bool isAsync = valueOf(line, "非同期:") == kYes;
    if (!tiledMap) {
        feedBackEvent();
        return;
    }
    pf::FiniteAction* wait = pf::act::spawn({pf::act::delay(seconds), shake});
    if (isAsync) {
        tiledMap->runAction(wait);
        feedBackEvent();
        return;
    }
    tiledMap->runAction(pf::act::sequence({wait, pf::act::callback(continueAfterWait())}));
}

void Dungeon::doScreenFlash(const std::string& line, float seconds) {
    const std::string flash = valueOf(line, "フラッシュ:");
    const bool isErase = flash == "消去";
    const bool isKept = !isErase && valueOf(line, "フラッシュ継続:") == kYes;
    const pf::Color3B color = isErase ? pf::Color3B::white() : CF::toColor(flash);
    const std::string opacityText = valueOf(line, "透明:");
    const uint8_t opacity = opacityText.empty() ? 255 : effect::opacityOf(opacityText);
    std::string name = valueOf(line, "レイヤー:");
    if (name.empty()) name = kDefaultFlashLayer;

    // A flash comes and goes in the time; an erase and a kept flash take the whole time to come.
    const float fadeSeconds = isErase || isKept ? seconds : seconds / 2;
    pf::FiniteAction* ending = isKept ? nullptr
                                      : pf::act::sequence({pf::act::fadeTo(fadeSeconds, 0), pf::act::removeSelf()});
    pf::ColorLayer* layer = nullptr;
    for (pf::Node* child : getChildren()) {
        auto* candidate = dynamic_cast<pf::ColorLayer*>(child);
        if (candidate && candidate->getTag() == TAG_SCREEN_FLASH && candidate->getName() == name) {
            layer = candidate;
            break;
        }
    }
    pf::FiniteAction* first = nullptr;
    if (layer) {
        if (isErase) {
            first = pf::act::delay(0);
        } else if (isKept) {
            first = pf::act::spawn({pf::act::tintTo(seconds, color),
                                    opacityText.empty() ? nullptr : pf::act::fadeTo(seconds, opacity)});
        } else {
            first = pf::act::tintTo(seconds / 2, color);
        }
    } else {
        layer = pf::ColorLayer::create(pf::Color4B(color, 255), visibleSize.width, visibleSize.height);
        layer->setOpacity(0);
        layer->setPosition(0, 0);
        addChild(layer, toLocalZorder(name), TAG_SCREEN_FLASH);
        layer->setName(name);
        first = pf::act::fadeTo(fadeSeconds, opacity);
    }
    layer->runAction(pf::act::sequence({first, ending}));
}

pf::FiniteAction* Dungeon::doScreenShake(const std::string& line, float seconds) {
    if (!tiledMap) return nullptr;
    const std::string value = valueOf(line, "揺らす:");
    // A running endless shake ends at its next check, also when a new one starts.
    effect::askToStop(*tiledMap);
    if (value == "停止") return nullptr;
    const bool isEndless = valueOf(line, "揺らす継続:") == kYes;
    const effect::ShakeFigure figure = effect::readShakeFigure(value);
    const float pause = shakePause(value);
    // The pause counts even when it is 0 or less. Passes that count no time would never reach
    // the time, and passes whose parts take none would all run in one frame: no shake then.
    const float passSeconds = effect::shakePassSeconds(figure) + pause;
    const bool takesTime = effect::takesTime(figure.moveSeconds) || effect::takesTime(pause);
    if (passSeconds <= 0 || !takesTime) return nullptr;
    const unsigned passes = isEndless && seconds <= 0 ? 1 : effect::passesToReach(seconds, passSeconds);
    if (passes == 0) return nullptr;
    std::vector<pf::FiniteAction*> pass{effect::shakePass(figure)};
    if (pause > 0) {
        if (isEndless) pass.push_back(screenShakeCheck());
        pass.push_back(pf::act::delay(pause));
    }
    std::vector<pf::FiniteAction*> shake{pf::act::delay(0), pf::act::repeat(pf::act::sequence(pass), passes)};
    if (!isEndless) return pf::act::sequence(shake);
    shake.push_back(screenShakeCheck());
    pf::Action* endless = pf::act::repeatForever(pf::act::sequence(shake));
    endless->setTag(effect::kRepeatTag);
    tiledMap->runAction(endless);
    return nullptr;
}

// The check of an endless screen shake: a shake asked to stop ends there, and the map snaps back
// to the area the middle of the screen shows.
pf::FiniteAction* Dungeon::screenShakeCheck() {
    return pf::act::callback([this] {
        if (!tiledMap || !tiledMap->getActionByTag(effect::kStoppingTag)) return;
        tiledMap->stopActionByTag(effect::kStoppingTag);
        const pf::Vec2 middle(visibleSize.width / 2, visibleSize.height / 2);
        tiledMap->setPosition(getTileMapPositionFromPos(getTilePosFromMapPosition(middle - tiledMap->getPosition())));
    });
}

// Each zoom or turn back holds the frame for its time; the frame goes with the last of them, so a
// turn asked for while a zoom's frame is about to go keeps it.
void Dungeon::showScreenEffectFrameFor(float seconds) {
    createScreenEffectFrame()->runAction(pf::act::sequence(
        {pf::act::delay(seconds), pf::act::callbackWithTarget([](pf::Node* frame) {
             if (frame->getNumberOfRunningActions() <= 1) frame->removeFromParent();
         })}));
}

pf::Layer* Dungeon::createScreenEffectFrame() {
    if (auto* frame = dynamic_cast<pf::Layer*>(getChildByTag(TAG_SCREEN_EFFECT_FRAME))) return frame;
    pf::Layer* frame = pf::Layer::create();
    frame->setContentSize({kFrameSide, kFrameSide});
    const float bandTop = mapMenuHomePos.y + (mapMenuLayer ? mapMenuLayer->getContentSize().height : 0);
    frame->setPosition(0, bandTop);
    addChild(frame, Z_SCREEN_EFFECT_FRAME, TAG_SCREEN_EFFECT_FRAME);
    const float w = visibleSize.width, h = visibleSize.height;
    const struct {
        pf::Size size;
        pf::Vec2 position;
    } bars[] = {
        {{w, 2 * h}, {-w, kFrameSide / 2 - h}},  // left
        {{w, 2 * h}, {w, kFrameSide / 2 - h}},   // right
        {{2 * w, h}, {-w, kFrameSide}},          // top
        {{2 * w, h}, {-w, -h}},                  // bottom
    };
    for (const auto& bar : bars) {
        pf::ColorLayer* black = pf::ColorLayer::create({0, 0, 0, 255}, bar.size.width, bar.size.height);
        black->setPosition(bar.position);
        frame->addChild(black);
    }
    return frame;
}
