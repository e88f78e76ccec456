// The show after a draw: the mascot jumps away, the background plays with a hint of the best
// rarity, each piece is revealed by a kind that depends on its rarity, and a ten-draw ends with a
// summary of its pieces. Its timeline runs on the standby picture and on the nodes of the effect
// layer, so a skip that stops the one and empties the other leaves nothing pending.
#include <algorithm>
#include <cstdio>

#include "data/GC.h"
#include "data/RunningGame.h"
#include "field/CEvent.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Clipping.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "platform/services/Random.h"
#include "text/ShownTexts.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SheetAnimation.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"
#include "windows/EquipWindow.h"
#include "windows/GachaParts.h"
#include "windows/GachaWindow.h"

namespace {

using Tags = GachaWindow::Tags;

// Filled in by showBackgroundFrame. The show asks for frames 1 to 23, and 23 is the picture each
// piece is finally shown on.
constexpr const char* kBackgroundFrame = "SYSTEM/image/anim/gacha/gacha_background/%d.png";
constexpr const char* kStarFrame = "menu_rare_star2.png";

// The jump sheet's length in seconds is its frame count times this, so a change here also moves
// the moment the curtain starts to close in startShow.
constexpr float kJumpFrameSeconds = 0.035f;
constexpr float kJumpSoundAt = 0.14f;
// Counted from the jump sound, not from the start: 0.14 + 1.05 puts the vanish sound 1.19 s into
// the jump.
constexpr float kVanishSoundAfter = 1.05f;
constexpr float kCurtainFadeSeconds = 0.5f;

constexpr float kFirstFramesSeconds = 0.3f;
constexpr float kLastFramesSeconds = 0.03f;
constexpr float kBlackLiftsAt = 0.5f;
constexpr float kAfterHint = 0.5f;
// Sheet frames of the leap in the hint: 13 frames at kJumpFrameSeconds take about 0.46 s, which
// fits in the 0.8 s between the middle step and effectGacha2.
constexpr std::initializer_list<int> kLeapFrames = {27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39};

constexpr float kGround = 238;
constexpr float kSilhouetteY = 316;
constexpr float kRevealScale = 10;
constexpr float kMoneyRevealScale = 5;
constexpr float kGrowSeconds = 0.2f;
constexpr float kShownFor = 1;
constexpr float kQuestionAt = 0.5f;
constexpr float kMarkFadeSeconds = 0.1f;
constexpr float kFallAt = 2.5f;
constexpr float kFallSeconds = 0.2f;
// Its lower edge at 246 lies 8 above kGround, so whatever is still below the ground line is cut
// off. The height is filled in by effectCharacterRise.
constexpr pf::Rect kRiseWindow{60, 246, 200, 0};  // as high as the screen
// Equals kQuestionAt + kShownFor + kMarkFadeSeconds (0.5 + 1 + 0.1), so the exclamation mark
// appears just as the question mark has faded. Change these together.
constexpr float kSurpriseAt = 1.6f;
constexpr float kStageFadeSeconds = 0.5f;
constexpr float kRiseAt = 3.5f;
constexpr float kRiseSeconds = 2;
constexpr float kMarkScale = 10;

constexpr float kFlashSeconds = 0.2f;
constexpr float kStarsY = 148;
constexpr float kStarsScale = 5;
constexpr float kNameY = 210;
constexpr float kNameScale = 0.375f;
constexpr float kBannerY = 445;
constexpr float kLetterBeat = 0.03f;
// A banner counts as a bonus when the quantity reached is a multiple of this: 5, 10, 15 and so on.
constexpr int kBonusEvery = 5;

constexpr float kRowStep = 32;
constexpr float kRowY = 216;
constexpr float kRowEndsDrop = 3;

constexpr pf::Color3B kGrey{166, 166, 166};
constexpr pf::Color4B kLightOutline{CF::kTextColor, 255};
constexpr pf::Color4B kDarkOutline{CF::kDarkColor, 255};
constexpr pf::Color4B kBannerShadow{0, 0, 0, 128};
constexpr pf::Color3B kNewColor{217, 164, 143};
constexpr pf::Color3B kMoneyColor{255, 206, 16};
constexpr pf::Color3B kLevelUpColor{254, 125, 6};
constexpr pf::Color3B kBonusColor{239, 34, 13};

constexpr pf::Size kOkSize{160, 70};
constexpr float kOkY = 50;

// A piece with number 0 is money, and its picture is shown at half the scale of the others. Every
// reveal and the result itself take the scale from here, so the size does not jump between them.
float revealScaleOf(const STRUCT_EQUIP_DATA& piece) { return piece.no == 0 ? kMoneyRevealScale : kRevealScale; }

void play(const char* sound) { CF::playSystemEffect(sound); }

// Only the pointer is captured, not the text, so the name passed in has to outlive the action. The
// callers pass constants.
pf::FiniteAction* playing(const char* sound) {
    return pf::act::callback([sound] { play(sound); });
}

// A mark in the middle of the screen that shows at once after `at` seconds with its sound.
pf::Sprite* addMark(pf::Node& layer, const char* picture, const char* sound, float at, const pf::Vec2& middle) {
    pf::Sprite* mark = CF::createSprite(picture);
    if (!mark) return nullptr;
    mark->setPosition(middle);
    mark->setScale(kMarkScale);
    mark->setOpacity(0);
    layer.addChild(mark, 2);
    // The mark starts at opacity 0 and is made visible by this action. The callers run a second
    // sequence on the same node to take it away, and that one counts from the same start, so its
    // delay has to include `at`.
    mark->runAction(pf::act::sequence({pf::act::delay(at), pf::act::callbackWithTarget([sound](pf::Node* node) {
                                           node->setOpacity(255);
                                           play(sound);
                                       })}));
    return mark;
}

// The look shared by the large banner and the small label in the row of pieces. Only the colour
// and the shadow differ, because the two are drawn at very different scales.
void labelLook(pf::Label& label, const pf::Color3B& color, const pf::Vec2& shadowOffset, int shadowBlur) {
    label.setTextColor({color, 255});
    label.enableOutline(kLightOutline, 6);
    label.enableShadow(kBannerShadow, shadowOffset, shadowBlur);
}

// Anchored at the middle of its feet, so `at` is the point it stands on and scaling grows it
// upwards. Returns null when the sheet can't be created, and the caller still has to add the
// result to a parent.
SheetAnimation* mascotAnimation(const char* sheet, const pf::Vec2& at, float scale) {
    SheetAnimation* mascot = SheetAnimation::create(sheet);
    if (!mascot) return nullptr;
    mascot->setAnchorPoint({0.5f, 0});
    mascot->setPosition(at);
    mascot->setScale(scale);
    return mascot;
}

}  // namespace

// ---- the opening ----

void GachaWindow::startShow() {
    const pf::Size size = getContentSize();
    // Used when there is no jump animation: 40 frames of 0.035 s give 1.4 s before the curtain
    // closes, so the show goes on at a similar pace without the sheet.
    float jumpSeconds = 40 * kJumpFrameSeconds;
    pf::Node* mascot = getChildByTag(Tags::MASCOT);
    SheetAnimation* jump = mascot ? mascotAnimation(sysfile::kGachaJumpSheet, mascot->getPosition(), mascot->getScaleX())
                                  : nullptr;
    if (jump) {
        jump->delay = kJumpFrameSeconds;
        jump->isLoop = false;
        addChild(jump, 1);
        jump->runAnimation();
        jump->runAction(pf::act::sequence({pf::act::delay(kJumpSoundAt), playing(sysfile::kGachaJumpSound),
                                           pf::act::delay(kVanishSoundAfter), playing(sysfile::kGachaVanishSound)}));
        // The old mascot goes only after its position and scale have been read for the jump. The
        // jump then takes over its tag, so the lookup by tag when the curtain has closed finds the
        // jump. If the sheet failed, the old mascot keeps the tag and is removed there instead.
        mascot->removeFromParent();
        jump->setTag(Tags::MASCOT);
        jumpSeconds = float(jump->frameRects.size()) * kJumpFrameSeconds;
    }
    // Starts fully clear and closes to opaque black once the jump is over. It lies in the effect
    // layer at order 106, above the other things the show puts there, and stays until effectGacha
    // lifts it.
    pf::ColorLayer* curtain = pf::ColorLayer::create({0, 0, 0, 0}, size.width, size.height);
    curtain->setPosition(0, 0);
    effectLayer->addChild(curtain, 106, Tags::CURTAIN);
    curtain->runAction(pf::act::sequence({pf::act::delay(jumpSeconds), pf::act::fadeTo(kCurtainFadeSeconds, 255),
                                          pf::act::callback([this] {
                                              // The swap happens while the screen is black. This
                                              // removes the window's own child; the hint's
                                              // silhouette uses the same tag but under
                                              // effectLayer, so the two don't collide.
                                              removeChildByTag(Tags::MASCOT);
                                              effectGacha();
                                          })}));
}

// ---- the background ----

pf::Node* GachaWindow::showClock() {
    // The node that carries the background timeline. flashResult stops that timeline through this
    // same method, so whoever starts a background sequence must run it on this node, or a skip
    // would not stop it.
    pf::Node* standby = getChildByTag(Tags::STANDBY);
    return standby ? standby : effectLayer;
}

// Changes the texture of the standby picture in place. Without that picture it does nothing, and
// the timeline still runs at its normal pace on effectLayer.
void GachaWindow::showBackgroundFrame(int frame) {
    auto* standby = dynamic_cast<pf::Sprite*>(getChildByTag(Tags::STANDBY));
    if (!standby) return;
    char name[96];
    std::snprintf(name, sizeof name, kBackgroundFrame, frame);
    standby->setTexture(name);
}

// Each frame is shown and then held for `perFrame`, the last one too, so the whole takes (last -
// first + 1) * perFrame. Frames 5 to 12 at 0.03 s take 0.24 s.
pf::FiniteAction* GachaWindow::backgroundFrames(int first, int last, float perFrame) {
    std::vector<pf::FiniteAction*> steps;
    for (int frame = first; frame <= last; ++frame) {
        steps.push_back(pf::act::callback([this, frame] { showBackgroundFrame(frame); }));
        steps.push_back(pf::act::delay(perFrame));
    }
    return pf::act::sequence(steps);
}

// Runs under the closed curtain. From here a tap skips to the result, since revealRunning is set.
// The hint depends on the best rarity of the whole draw, not on the piece revealed first.
void GachaWindow::effectGacha() {
    revealRunning = true;
    const pf::Size size = getContentSize();
    int best = 0;
    for (const auto& piece : resultList) best = std::max(best, piece.rare);

    // Run between background frames 3 and 4. It has to be settled before the sequence below is
    // built, because the function is handed over at that moment.
    std::function<void()> middleStep = [] {};
    // With a best rarity of 4 or less there is no silhouette. At 5 it shows and then simply
    // vanishes. At 6 or more it leaps away instead in one case out of two, so a leap is a sure
    // sign of a piece above 5.
    if (best > 4) {
        if (SheetAnimation* silhouette = mascotAnimation(sysfile::kGachaMascotSheet, {size.width / 2, kGround}, 3)) {
            silhouette->delay = 0.4f;
            silhouette->isLoop = true;
            silhouette->setColor({0, 0, 0});
            effectLayer->addChild(silhouette, 1, Tags::MASCOT);
            silhouette->runAnimation();
        }
        middleStep = [this] { effectLayer->removeChildByTag(Tags::MASCOT); };
        if (best > 5 && pf::Random::uniformInt(0, 1) == 0) {
            middleStep = [this] {
                pf::Node* silhouette = effectLayer->getChildByTag(Tags::MASCOT);
                if (!silhouette) return;
                // Position and scale are read from the silhouette before it is removed on the next
                // step, so the leap starts exactly where the silhouette stood. If the leap can't
                // be created, the silhouette just disappears.
                SheetAnimation* leap = mascotAnimation(sysfile::kGachaJumpSheet, silhouette->getPosition(),
                                                       silhouette->getScaleX());
                silhouette->removeFromParent();
                if (!leap) return;
                leap->delay = kJumpFrameSeconds;
                leap->isLoop = false;
                leap->playOrder = kLeapFrames;
                effectLayer->addChild(leap, 1, Tags::MASCOT);
                leap->runAnimation();
            };
        }
    }

    pf::Node* clock = showClock();
    // The curtain goes at 0.5 s, frames 1, 2 and 3 show at 0.5, 0.8 and 1.1 s, the middle step and
    // frame 4 come at 1.4 s, and effectGacha2 starts 0.3 + 0.5 s later, at 2.2 s.
    clock->runAction(pf::act::sequence({pf::act::delay(kBlackLiftsAt),
                                        pf::act::callback([this] { effectLayer->removeChildByTag(Tags::CURTAIN); }),
                                        backgroundFrames(1, 3, kFirstFramesSeconds), pf::act::callback(middleStep),
                                        backgroundFrames(4, 4, kFirstFramesSeconds), pf::act::delay(kAfterHint),
                                        pf::act::callback([this] { effectGacha2(); })}));
    // Runs beside the sequence above and must keep its timing: the three sounds fall at 0.8, 1.1
    // and 1.4 s, together with frames 2, 3 and 4. A change to the frames' pace needs the same
    // change here.
    clock->runAction(pf::act::sequence({pf::act::delay(kBlackLiftsAt), pf::act::delay(kFirstFramesSeconds),
                                        playing(sysfile::kGachaLightSound), pf::act::delay(kFirstFramesSeconds),
                                        playing(sysfile::kGachaLightSound), pf::act::delay(kFirstFramesSeconds),
                                        playing(sysfile::kGachaLightSound)}));
}

// Prepares the first piece, runs eight quick frames for 0.24 s, starts the actual reveal and lets
// the last eleven frames run on behind it. Both calls of effectCharacter concern the same piece.
void GachaWindow::effectGacha2() {
    effectCharacter(true);
    showClock()->runAction(pf::act::sequence({backgroundFrames(5, 12, kLastFramesSeconds),
                                              pf::act::callback([this] { effectCharacter(false); }),
                                              backgroundFrames(13, 23, kLastFramesSeconds)}));
}

// ---- the reveals ----

void GachaWindow::effectCharacter(bool prepare) {
    // Called with `prepare` true and then false for the first piece, and from nextEffect with
    // false alone for the later ones. Past the end, an empty draw included, it hands over to
    // nextEffect, which closes the show.
    if (resultIndex >= int(resultList.size())) {
        nextEffect();
        return;
    }
    if (resultIndex == 0) {
        // The hint's silhouette or leap goes; the silhouette set while preparing stays for the reveal.
        if (prepare) effectLayer->removeAllChildren();
        if (!prepare) {
            // The first piece follows the kind stored by the preparing call, so the false call
            // depends on the true one having come before it.
            switch (revealKind) {
                case 1: effectCharacterUp(); break;
                case 2: effectCharacterFall(); break;
                case 3: effectCharacterRise(); break;
                default: break;
            }
            return;
        }
    }
    const int rarity = resultList[size_t(resultIndex)].rare;
    // Up to 4 the piece grows from a silhouette, at 5 it falls from the top, above 5 it rises from
    // below. Only the first kind shows something while preparing; the other two just note their
    // kind so that the surprise isn't given away.
    if (rarity <= 4) {
        if (prepare) {
            revealKind = 1;
            effectCharacterSet();
        } else {
            effectCharacterUp();
        }
    } else if (rarity == 5) {
        if (prepare) revealKind = 2;
        else effectCharacterFall();
    } else {
        if (prepare) revealKind = 3;
        else effectCharacterRise();
    }
}

// Puts the current piece as a black silhouette into effectLayer, its shadow beneath it, and
// returns it still owned by that layer. Null means that the index is out of range or that not even
// the dummy could be made; the reveals then move on to the next piece.
CEvent* GachaWindow::effectCharacterSet() {
    if (resultIndex < 0 || resultIndex >= int(resultList.size())) return nullptr;
    CEvent* character = characterOf(resultList[size_t(resultIndex)]);
    if (!character) return nullptr;
    effectLayer->addChild(character, 1);
    if (pf::Sprite* shadow = character->createShadow()) effectLayer->addChild(shadow);
    character->setPosition(getContentSize().width / 2, kSilhouetteY);
    character->setColor({0, 0, 0});
    return character;
}

// Grows and settles to the ground in 0.2 s, stays for a second and then calls effectResult. The
// timeline runs on the character, so emptying effectLayer on a skip cancels that call.
void GachaWindow::effectCharacterUp() {
    CEvent* character = effectCharacterSet();
    if (!character) {
        nextEffect();
        return;
    }
    play(sysfile::kGachaGrowSound);
    const float scale = revealScaleOf(resultList[size_t(resultIndex)]);
    character->runAction(pf::act::sequence(
        {pf::act::spawn({pf::act::scaleTo(kGrowSeconds, scale),
                         pf::act::moveTo(kGrowSeconds, {character->getPositionX(), kGround})}),
         pf::act::delay(kShownFor), pf::act::callback([this] { effectResult(false); })}));
}

void GachaWindow::effectCharacterFall() {
    CEvent* character = effectCharacterSet();
    if (!character) {
        nextEffect();
        return;
    }
    const pf::Size size = getContentSize();
    const float x = character->getPositionX();
    character->setScale(revealScaleOf(resultList[size_t(resultIndex)]));
    // The order matters: the character is put on the ground first, then isFloating is set, and
    // only then is it lifted to the top of the screen.
    character->setPosition(x, kGround);
    if (character->shadow) character->shadow->setScale(0);
    character->isFloating = true;
    character->setPosition(x, size.height);

    if (pf::Sprite* mark = addMark(*effectLayer, "gacha_hatena.png", sysfile::kGachaQuestionSound, kQuestionAt,
                                   {size.width / 2, size.height / 2})) {
        mark->runAction(pf::act::sequence(
            {pf::act::delay(kQuestionAt + kShownFor), pf::act::fadeOut(kMarkFadeSeconds), pf::act::removeSelf()}));
    }
    character->runAction(pf::act::sequence({pf::act::delay(kFallAt), playing(sysfile::kGachaFallSound),
                                            pf::act::moveTo(kFallSeconds, {x, kGround}), pf::act::delay(kShownFor),
                                            pf::act::callback([this] { effectResult(false); })}));
}

void GachaWindow::effectCharacterRise() {
    const pf::Size size = getContentSize();
    pf::ClippingRectNode* clip =
        pf::ClippingRectNode::create(pf::Rect(kRiseWindow.origin, pf::Size(kRiseWindow.size.width, size.height)));
    effectLayer->addChild(clip, 1);
    CEvent* character = effectCharacterSet();
    if (!character) {
        nextEffect();
        return;
    }
    const float x = character->getPositionX();
    character->setScale(revealScaleOf(resultList[size_t(resultIndex)]));
    character->setPosition(x, kGround);
    {
        // effectCharacterSet has already put the character into effectLayer, and a node has one
        // parent at a time. Removing it drops the layer's reference, so this one keeps it alive
        // until the clip has taken it.
        pf::RefPtr<pf::Node> keep(character);
        character->removeFromParent(false);
        clip->addChild(character, 1);
    }
    // Lowered by its full drawn height: a picture 32 high at scale 10 starts at 238 - 320 = -82.
    // The clip hides it there until it rises.
    character->setPositionY(kGround - character->getContentSize().height * character->getScaleY());
    if (character->shadow) character->shadow->setOpacity(0);
    character->isShadowOpacityIgnored = true;

    if (pf::Node* standby = getChildByTag(Tags::STANDBY)) {
        if (pf::Sprite* stage = CF::createSprite(sysfile::kGachaStagePicture)) {
            // Takes the anchor and position of the standby picture so that it covers the same
            // place. At order 0 it stays behind the clip with the character.
            stage->setAnchorPoint(standby->getAnchorPoint());
            stage->setPosition(standby->getPosition());
            stage->setOpacity(0);
            effectLayer->addChild(stage, 0);
            stage->runAction(pf::act::sequence(
                {pf::act::delay(kSurpriseAt), pf::act::delay(0.5f), pf::act::fadeIn(kStageFadeSeconds)}));
        }
    }
    const pf::Vec2 middle(size.width / 2, size.height / 2);
    if (pf::Sprite* mark = addMark(*effectLayer, "gacha_hatena.png", sysfile::kGachaQuestionSound, kQuestionAt, middle)) {
        mark->runAction(pf::act::sequence(
            {pf::act::delay(kQuestionAt + kShownFor), pf::act::fadeOut(kMarkFadeSeconds), pf::act::removeSelf()}));
    }
    if (pf::Sprite* mark = addMark(*effectLayer, "gacha_exclamation.png", sysfile::kGachaSurpriseSound, kSurpriseAt,
                                   middle)) {
        // It is hidden at once rather than faded, a second after it appeared, at 2.6 s.
        mark->runAction(
            pf::act::sequence({pf::act::delay(kSurpriseAt + kShownFor), pf::act::hide(), pf::act::removeSelf()}));
    }
    character->runAction(pf::act::sequence({pf::act::delay(kRiseAt), playing(sysfile::kGachaRiseSound),
                                            pf::act::moveTo(kRiseSeconds, {x, kGround}), pf::act::delay(kShownFor),
                                            pf::act::callback([this] { effectResult(false); })}));
}

// ---- a piece on show ----

int GachaWindow::laterResultsWith(int number) const {
    // Counts further copies of the number after the piece on show. The quantities in the game
    // already include the whole draw, so subtracting this gives the quantity as of the current
    // piece. In the summary the index is past the end and the count is 0. The lower bound keeps a
    // negative index from becoming a huge size_t.
    int count = 0;
    for (size_t i = size_t(std::max(resultIndex + 1, 0)); i < resultList.size(); ++i) {
        if (resultList[i].no == number) ++count;
    }
    return count;
}

// Reached at the end of a reveal with `skip` false, or from a tap with true. Clearing
// revealRunning first means that further taps are ignored until waitingTap is set, so a piece
// can't be skipped twice.
void GachaWindow::effectResult(bool skip) {
    revealRunning = false;
    play(sysfile::kGachaResultSound);
    if (resultIndex < 0 || resultIndex >= int(resultList.size())) {
        nextEffect();
        return;
    }
    const STRUCT_EQUIP_DATA& piece = resultList[size_t(resultIndex)];
    // Drops the reveal's nodes together with their pending actions, including the one that would
    // have called this method again after a skip. It has to come before the result's own nodes are
    // added.
    effectLayer->removeAllChildren();
    flashResult();
    addResultCharacter(piece);
    pf::Layer* stars = addResultStars(piece);
    pf::Label* name = addResultName(piece);
    addResultBanner(bannerOf(piece));

    const bool alone = resultList.size() <= 1;
    // After a skip the stars and the name are simply left visible and the next tap counts at once.
    // A single draw has no summary, so its OK button appears here.
    if (skip) {
        waitingTap = true;
        if (alone) effectAllEnd();
        return;
    }
    revealStarsThenName(*stars, *name, piece.rare, alone);
}

void GachaWindow::flashResult() {
    const pf::Size size = getContentSize();
    pf::ColorLayer* flash = pf::ColorLayer::create({255, 255, 255, 255}, size.width, size.height);
    flash->setPosition(0, 0);
    effectLayer->addChild(flash, 106, Tags::CURTAIN);
    flash->runAction(pf::act::sequence({pf::act::fadeTo(kFlashSeconds, 0), pf::act::removeSelf()}));
    // A skip can come while the background is still running. Its remaining steps would start
    // another reveal over this result, so they are stopped and the last frame is set directly.
    showClock()->stopAllActions();
    showBackgroundFrame(23);
}

// The piece's character on its shadow, a button that opens the piece's detail.
void GachaWindow::addResultCharacter(const STRUCT_EQUIP_DATA& piece) {
    // Two separate characters, because the normal and the pressed image are two nodes of one
    // button. Without the normal one there is no button; without the pressed one there still is.
    CEvent* normal = characterOf(piece);
    CEvent* pressed = characterOf(piece);
    if (!normal) return;
    const pf::Size size = getContentSize();
    normal->setScale(1);
    if (pf::Sprite* shadow = normal->createShadow()) {
        effectLayer->addChild(shadow);
        // The shadow is placed by hand here: at scale 10 its middle lies at 10 * 2 + 238 = 258. It
        // keeps that scale for money too, whose picture is only half as large.
        normal->isShadowPositionIgnored = normal->isShadowScaleIgnored = true;
        shadow->setScale(kRevealScale);
        shadow->setPosition(size.width / 2, kRevealScale * 2 + kGround);
    }
    // The images are centred and unscaled inside the button, and the button gets the character's
    // own anchor and scale instead. The piece therefore stands where the bare character would.
    const pf::Vec2 ownAnchor = normal->getAnchorPoint();
    normal->setAnchorPoint({0.5f, 0.5f});
    if (pressed) {
        pressed->setScale(1);
        pressed->setAnchorPoint({0.5f, 0.5f});
    }
    const pf::Vec2 onTheGround(size.width / 2, kGround);
    addDetailButton(*effectLayer, {normal, pressed}, piece.no, revealScaleOf(piece), ownAnchor, onTheGround);
}

// `images.normal` must not be null, since imageButton gives no button without it; both callers
// return early in that case. The tap handler keeps the number by value and doesn't refer to the
// piece.
void GachaWindow::addDetailButton(pf::Node& layer, const ResultImages& images, int number, float scale,
                                  const pf::Vec2& anchor, const pf::Vec2& at) {
    pf::ImageMenuItem* button = gacha::imageButton(images.normal, images.pressed, [this, number](pf::MenuItem*) {
        play(sysfile::kDecisionSound);
        popUpResultDetailWindow(number);
    });
    button->setScale(scale);
    button->setAnchorPoint(anchor);
    button->setPosition(at);
    button->setTag(number);
    pf::Menu* menu = pf::Menu::create({button});
    // With the menu at the origin, the button's position is in the coordinates of `layer`.
    menu->setPosition(0, 0);
    layer.addChild(menu, 1);
}

pf::Layer* GachaWindow::addResultStars(const STRUCT_EQUIP_DATA& piece) {
    // The row is grown about its middle, which stays where the unscaled row's middle would be.
    pf::Layer* stars = CF::createRareLayer(piece.rare, kStarFrame);
    stars->setIgnoreAnchorPointForPosition(false);
    stars->setAnchorPoint({0.5f, 0.5f});
    stars->setScale(kStarsScale);
    stars->setPosition(getContentSize().width / 2, kStarsY + stars->getContentSize().height / 2);
    effectLayer->addChild(stars, 2);
    return stars;
}

pf::Label* GachaWindow::addResultName(const STRUCT_EQUIP_DATA& piece) {
    const float width = getContentSize().width;
    pf::Label* name = CF::createLabel(piece.name, 64);
    name->setPosition(width / 2, kNameY);
    name->setScale(kNameScale);
    name->setTextColor(kLightOutline);
    name->enableOutline(kDarkOutline, 6);
    name->setHorizontalAlignment(pf::TextAlign::Center);
    // The width is given before scaling: on a window 320 wide the text wraps at 320 / 0.375, about
    // 853, which is 320 again once drawn. The height 0 leaves the number of lines open.
    name->setDimensions(width / kNameScale, 0);
    name->setLineBreakWithoutSpace(true);
    effectLayer->addChild(name, 2);
    return name;
}

// The cases are tried in order, so a new piece is announced as new whatever its quantity. A
// negative number gives an empty text, for which addResultBanner shows nothing.
GachaWindow::Banner GachaWindow::bannerOf(const STRUCT_EQUIP_DATA& piece) const {
    if (piece.unread) return {shownText::kGachaNew, kNewColor};
    if (piece.no == 0) return {shownText::kGachaMoneyLabel, kMoneyColor};
    if (piece.no < 0) return {};
    const auto& owned = runningGameOrNewGame().equips;
    const auto entry = std::find_if(owned.begin(), owned.end(), [&](const auto& e) { return e.no == piece.no; });
    // The quantity reached with this copy. If 7 are owned after the draw and two more copies are
    // still to come, this one reached 5 and gets the bonus banner, while the next one, at 6, gets
    // the level-up.
    const int reached = (entry == owned.end() ? 0 : entry->qty) - laterResultsWith(piece.no);
    if (reached % kBonusEvery == 0) return {gacha::formatted(shownText::kGachaBonus, reached), kBonusColor};
    return {shownText::kGachaLevelUp, kLevelUpColor};
}

void GachaWindow::addResultBanner(const Banner& shown) {
    if (shown.text.empty()) return;
    pf::Label* banner = CF::createLabelBold(shown.text, 64);
    banner->setPosition(getContentSize().width / 2, kBannerY);
    banner->setScale(0.9f, 0.7f);
    banner->setOpacity(255);
    labelLook(*banner, shown.color, {0, -2}, 2);
    effectLayer->addChild(banner, 2);
}

// The stars show one by one on the beat, the name after the last; then the show waits for a tap.
void GachaWindow::revealStarsThenName(pf::Node& stars, pf::Node& name, int rare, bool alone) {
    // Each star waits its tag times 0.03 s. With a rarity of 5 the name follows after 4 * 0.03 =
    // 0.12 s; the maximum keeps the delay at 0 for a rarity of 0.
    for (pf::Node* star : stars.getChildren()) {
        star->setVisible(false);
        star->runAction(pf::act::sequence({pf::act::delay(float(star->getTag()) * kLetterBeat), pf::act::show()}));
    }
    name.setVisible(false);
    name.runAction(pf::act::sequence({pf::act::delay(std::max(0, rare - 1) * kLetterBeat), pf::act::show(),
                                      pf::act::callback([this, alone] {
                                          // Set only now, so a tap during this short reveal does
                                          // nothing. The action runs on the name, which stays in
                                          // effectLayer until nextEffect empties it.
                                          waitingTap = true;
                                          if (alone) effectAllEnd();
                                      })}));
}

// ---- after a piece ----

void GachaWindow::nextEffect() {
    // Ends the piece on show and decides what follows: the next reveal, the summary, or the end.
    // It is called by taps, by the OK button and by reveals that have no character to show. Each
    // call raises resultIndex, so a run of such failures still comes to an end.
    revealRunning = true;
    waitingTap = false;
    effectLayer->removeAllChildren();
    const int count = int(resultList.size());
    // In a multiple draw the finished piece joins the row in contentLayer, which outlives the
    // clearing of effectLayer. The index is past the end when OK is tapped in the summary, so
    // nothing is added then.
    if (count > 1 && resultIndex >= 0 && resultIndex < count) {
        if (CEvent* character = createResultChara(resultIndex)) {
            contentLayer->addChild(character, 2);
            if (pf::Sprite* shadow = character->createShadow()) contentLayer->addChild(shadow, 1);
        }
    }
    ++resultIndex;
    if (resultIndex < count) {
        effectCharacter(false);
        return;
    }
    // A single or empty draw ends here at once. A multiple draw passes the first time to show its
    // summary and ends here on the second call, made by the OK button.
    if (count < 2 || summaryShown) {
        summaryShown = true;
        gacha::stopMusicSoftly(gacha::kActionMusicRecord, 100);
        CF::playSystemBackgroundMusic(gacha::kStandbyMusicName, -1);
        reloadWindow();  // the window is gone now
        return;
    }

    revealRunning = false;
    waitingTap = true;
    summaryShown = true;
    // The row built up piece by piece is replaced by the same pieces as buttons.
    contentLayer->removeAllChildren();
    for (int i = 0; i < count; ++i) addSummaryCharacter(i);
    effectAllEnd();
}

// One piece of the summary of a multiple draw at its place, a button to its detail.
void GachaWindow::addSummaryCharacter(int index) {
    CEvent* normal = createResultChara(index);
    if (!normal) return;
    CEvent* pressed = createResultChara(index);
    // Scale, anchor and position are read before the loop below resets them, as the button takes
    // them over from the image.
    const float scale = normal->getScaleX();
    const pf::Vec2 anchor = normal->getAnchorPoint();
    const pf::Vec2 at = normal->getPosition();
    for (CEvent* image : {normal, pressed}) {
        if (!image) continue;
        image->setScale(1);
        image->setAnchorPoint({0.5f, 0.5f});
        image->setPosition(0, 0);
    }
    if (pf::Sprite* shadow = normal->createShadow()) {
        contentLayer->addChild(shadow);
        normal->isShadowPositionIgnored = normal->isShadowScaleIgnored = true;
        // Money stands at scale 1 and the other pieces at 2, so doubling it gives all shadows of
        // the row the same size, 2, and the same lift of 4.
        const float shadowScale = resultList[size_t(index)].no == 0 ? 2 * scale : scale;
        shadow->setScale(shadowScale);
        shadow->setPosition(at.x, at.y + shadowScale * 2);
    }
    addDetailButton(*contentLayer, {normal, pressed}, resultList[size_t(index)].no, scale, anchor, at);
}

// Builds one piece of the row with its stars and, if unread, its label as children, so they move
// and scale with it. The caller has to add it to a parent. Used for the growing row and, twice per
// piece, for the summary's buttons.
CEvent* GachaWindow::createResultChara(int index) {
    if (index < 0 || index >= int(resultList.size())) return nullptr;
    const STRUCT_EQUIP_DATA& piece = resultList[size_t(index)];
    CEvent* character = characterOf(piece);
    if (!character) return nullptr;
    const int count = int(resultList.size());
    const bool atAnEnd = index == 0 || index == count - 1;
    character->setScale(piece.no == 0 ? 1 : 2);
    // Centres the row on the window. With ten pieces on a width of 320, the first stands at 16 and
    // the last at 304. Those two stand at 213, the ones between at 216.
    character->setPosition((float(index) + 0.5f) * kRowStep + getContentSize().width / 2 - float(count) * kRowStep / 2,
                           kRowY - (atAnEnd ? kRowEndsDrop : 0));
    const pf::Size own = character->getContentSize();

    // Placed by its top middle, which is where the feet are.
    pf::Layer* stars = CF::createRareLayer(piece.rare, kStarFrame);
    stars->setIgnoreAnchorPointForPosition(false);
    stars->setAnchorPoint({0.5f, 1});
    stars->setScale(0.25f);
    stars->setPosition(own.width / 2 - 0.5f, 0.25f);
    character->addChild(stars, 2);

    if (piece.unread) {
        pf::Label* fresh = CF::createLabelBold(shownText::kGachaNew, 64);
        fresh->setPosition(own.width / 2, own.height / 2 + fresh->getContentSize().height * fresh->getScaleY() / 2 + 1);
        fresh->setScale(0.1125f, 0.0875f);
        labelLook(*fresh, kNewColor, {0, -0.5f}, 0);
        character->addChild(fresh, 2);
    }
    return character;
}

// Falls back to the dummy when the icon gives no character. The result can still be null, so
// callers have to check it.
CEvent* GachaWindow::characterOf(const STRUCT_EQUIP_DATA& piece) {
    CEvent* character = CEvent::create(piece.getIconFilePath(), 0);
    return character ? character : createDummy();
}

// An invisible character that carries the money unit as text. Size 128 at scale 0.125 comes to 16
// within the picture, and it is enlarged again with its parent, which is why the letters are set
// to nearest neighbour.
CEvent* GachaWindow::createDummy() {
    CEvent* dummy = CEvent::create(sysfile::kNowLoadingPicture, 0);
    if (!dummy) return nullptr;
    dummy->setOpacity(0);
    pf::Label* unit = CF::createLabel(GC::MONEY_UNIT_STR, 128);
    unit->setScale(0.125f);
    unit->setAnchorPoint({0.5f, 0.5f});
    const pf::Size own = dummy->getContentSize();
    unit->setPosition(own.width / 2, own.height / 2);
    unit->enableOutline(kDarkOutline, 12);
    for (int i = 0; i < unit->getStringLength(); ++i) {
        if (auto* letter = dynamic_cast<pf::Sprite*>(unit->getLetter(i))) letter->setNearestNeighbour(true);
    }
    dummy->addChild(unit);
    return dummy;
}

// ---- the end ----

void GachaWindow::effectAllEnd() {
    // From now on onTouchBegan ignores taps on the window, so only the OK button leads on. It ends
    // a single draw's result as well as the summary.
    okShown = true;
    const pf::Size size = getContentSize();
    Window* panel = Window::create({CF::kDarkColor, 240}, kOkSize.width, kOkSize.height, Window::FRAME_THICK);
    if (!panel) return;
    panel->setPosition(size.width / 2 - kOkSize.width / 2, kOkY);
    addChild(panel, 100);
    pf::Label* ok = CF::createLabelBold(shownText::kGachaOk, 64);
    ok->setPosition(kOkSize.width / 2, kOkSize.height / 2 - 4);
    ok->setScale(kNameScale);
    panel->contentLayer->addChild(ok);
    gacha::addInvisibleButton(*panel, [this](pf::MenuItem*) {
        play(sysfile::kDecisionSound);
        // Must stay the last step: at this point nextEffect reloads the window, and nothing of it
        // may be used afterwards.
        nextEffect();
    });
}

// A positive number opens the equipment's detail. Any other number is treated as money and gets a
// notice with the amount.
void GachaWindow::popUpResultDetailWindow(int number) {
    if (number > 0) {
        const int later = laterResultsWith(number);
        STRUCT_CURRENT_GAME_SET* game = runningGame();
        auto* entry = [&]() -> ::STRUCT_EQUIP_DATA* {
            if (!game) return nullptr;
            for (auto& owned : game->equips)
                if (owned.no == number) return &owned;
            return nullptr;
        }();
        // The equipment window shows the quantity this very draw reached.
        if (entry) entry->qty -= later;
        EquipWindow* details = EquipWindow::create(false, std::to_string(number));
        if (entry) entry->qty += later;
        if (!details) return;
        details->setPosition(0, 0);
        addChild(details, Zs::CONFIRM);
        return;
    }
    const bool withIcon = !GC::MONEY_UNIT_PATH.empty();
    const int amount = gachaIndex >= 0 && gachaIndex < int(gachaList.size())
                           ? cappedPieceMoney(gachaList[size_t(gachaIndex)].cost)
                           : 0;
    char text[256];
    std::snprintf(text, sizeof text, withIcon ? shownText::kGachaMoneyNoticeWithIcon : shownText::kGachaMoneyNotice,
                  amount, GC::MONEY_UNIT_STR.c_str());
    pf::Layer* notice = CF::createConfirmWindow(
        CF::kDarkColor, text, {},
        [this](pf::MenuItem*) {
            play(sysfile::kDecisionSound);
            removeChildByTag(Tags::CONFIRM);
        },
        {}, 0);
    notice->setPosition(0, 0);
    addChild(notice, Zs::CONFIRM, Tags::CONFIRM);
    if (!withIcon) return;
    auto* message = dynamic_cast<Window*>(notice->getChildByTag(CF::CONFIRM_MESSAGE_TAG));
    pf::Sprite* icon = CF::createSprite(GC::MONEY_UNIT_PATH);
    if (!message || !icon) return;
    const pf::Size panel = message->getContentSize();
    icon->setPosition(panel.width / 2 - 86, panel.height / 2 - 7);
    message->contentLayer->addChild(icon);
}

// ---- taps ----

void GachaWindow::onTouchBegan(const pf::Touch&) {
    if (okShown) return;
    if (waitingTap) {
        nextEffect();
    } else if (revealRunning) {
        effectResult(true);
    }
}
