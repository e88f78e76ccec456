/*
 * Keeps the picture, tile position, idle turning, balloon and shadow of one field figure in step.
 * The image size fixes the frame geometry in setEventTextureRect; later turns and walk steps only
 * move the visible rectangle over that sheet through showColumn. Position, scale, visibility and
 * opacity go to the base sprite first, because the balloon and shadow updates read the new values
 * back from it. Ignore flags switch off single parts of the shadow's share, and a scheduled tick
 * repeats the shadow update while actions run. Idle turning is set up from text by setActions and
 * advanced by repeated calls of actions.
 */
#include "field/CEvent.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "data/GC.h"
#include "platform/core/Ref.h"
#include "platform/services/NumberCast.h"
#include "platform/services/Random.h"
#include "text/TagString.h"

namespace {

constexpr const char* kTickKey = "CEvent::tick";
constexpr float kShadowBaseWidth = 18;  // content width at which the shadow keeps its own size
constexpr float kShadowFadeHeight = 32;  // height above the shadow at which a floating one vanishes

}  // namespace

// ---- records ----

void CEvent::STRUCT_MOVE_DATA::reset() {
    moveDistance = 8;
    isTurnToMove = true;
    isStepOnlyWhenMoving = true;
    isPaused = false;
    route.clear();
    tileCallbacks.clear();
    checkPoints.clear();
}

// checkPoints and tileCallbacks work as a pair: when a route crosses tile A twice, A stands twice
// in checkPoints with two queued call-backs, and each arrival uses up one of each. A tile that is
// not at the front changes nothing, so a later check point cannot fire early.
void CEvent::STRUCT_MOVE_DATA::set(const pf::Vec2& tile) {
    if (checkPoints.empty() || checkPoints.front() != tile) return;
    checkPoints.erase(checkPoints.begin());
    const auto found = tileCallbacks.find(tile);
    if (found == tileCallbacks.end() || found->second.empty()) return;
    // Taken out before it runs: a call-back may reset this very record.
    std::function<void()> callback = std::move(found->second.front());
    found->second.pop_front();
    if (callback) callback();
}

// ---- creation ----

CEvent* CEvent::create(const std::string& fileName, int eventNo) {
    // The steps depend on each other: initEvent can only choose a facing once the frame size is
    // known, and it zeroes eventNo, so the number is stored after it.
    return pf::autoreleasedIfInitialised(new CEvent(), [&](CEvent& event) {
        if (!event.initWithFile(fileName)) return false;
        event.fileName = fileName;
        event.setNearestNeighbour(true);
        event.setEventTextureRect();
        event.initEvent();
        event.eventNo = eventNo;
        event.setScale(2);
        event.setAnchorPoint(pf::Vec2(0.5f, 0));
        event.initLines.clear();
        event.asyncLines.clear();
        return true;
    });
}

bool CEvent::sortEventNo(const CEvent* a, const CEvent* b) { return a->eventNo < b->eventNo; }

void CEvent::initEvent() {
    tilePos = {0, 0};
    eventNo = 0;
    collisionType = 0;
    startType = 0;
    vPos = pf::Vec2(-1, -1);
    // With the flag down, the next setPos adds no sub-tile offset, so the -1, -1 above does not
    // leak into a position.
    hasVPos = false;
    setDirection(0);
    option.clear();
    loadTag.clear();
    enableCondition.clear();
    disableCondition.clear();
    returnLine = 0;
    stepTimer = 0;
    isStepInEvent = false;
    isDirectionFixed = false;
    stepInterval = GC::DEFAULT_STEP_INTERVAL;
    balloon = nullptr;
    shadow = nullptr;
    moveData.reset();
    terrainData.sound.clear();
    terrainData.stepCount = 1;
    terrainData.stepInterval = 1;
    terrainData.speed = 7;
    terrainData.isForced = false;
    isTickScheduled = false;
    isFloating = false;
    isShadowPositionIgnored = false;
    isShadowVisibleIgnored = false;
    isShadowScaleIgnored = false;
    isShadowOpacityIgnored = false;
}

// ---- sheet geometry ----

void CEvent::setEventTextureRect() {
    const pf::Texture* texture = getTexture();
    if (!texture) return;
    const float width = float(texture->getPixelsWide());
    const float height = float(texture->getPixelsHigh());
    sheetRect = pf::Rect(0, 0, width, height);
    frameRect = sheetRect;
    // A 64 x 128 image gives 32 x 32 frames in four rows; a 32 x 32 image stays one frame and does
    // not step.
    isStepEnabled = width != height;
    if (isStepEnabled) frameRect.size = pf::Size(width / 2, width / 2);

    // Goes back to the top left frame, so a walk step in progress is lost and setDirection below
    // finds column 0 to keep.
    setTextureRect(pf::Rect(0, 0, frameRect.size.width, frameRect.size.height));
    // A facing the new sheet has no row for falls back to the row shown.
    if (hasRow(direction)) {
        setDirection(direction);
    } else {
        direction = 0;
    }
}

void CEvent::setEventTexture(const std::string& name) {
    fileName = name;
    // A failed load leaves the sheet geometry as it was, although fileName already holds the new
    // name.
    if (!setTexture(name)) return;
    setNearestNeighbour(true);
    setEventTextureRect();
    // The shadow's scale depends on the content width, which the new sheet may have changed.
    updateShadowAllCheckIgnore();
}

// With 32-pixel frames in an image 96 high, row 2 fits exactly, as 96 >= 3 * 32, while row 3 would
// need 128.
bool CEvent::hasRow(int row) const {
    return row >= 0 && row <= 3 && sheetRect.size.height >= float(row + 1) * frameRect.size.height;
}

bool CEvent::isWiderThanFrame() const { return sheetRect.size.width > frameRect.size.width; }

// The row comes from `direction`, so a turn must store its new facing before calling this; x is in
// pixels of the sheet.
void CEvent::showColumn(float x) {
    setTextureRect(pf::Rect(x, float(direction) * frameRect.size.height, frameRect.size.width, frameRect.size.height));
}

int CEvent::directionOfWord(const std::string& word) {
    static const char* const words[] = {"下", "上", "左", "右"};  // in the order of their numbers
    for (int facing = 0; facing < 4; ++facing) {
        if (word == words[facing]) return facing;
    }
    return -1;
}

void CEvent::setDirection(int facing) {
    if (!hasRow(facing)) return;
    direction = facing;
    // Passing the current x keeps the column, so a turn in mid-walk does not restart the step.
    showColumn(getTextureRect().origin.x);
}

// A delta of (-3, 1) faces left, (2, -2) faces up, and (0, 0) keeps the facing.
void CEvent::setDirection(const pf::Vec2& delta) {
    if (std::fabs(delta.x) > std::fabs(delta.y)) {
        setDirection(delta.x < 0 ? 2 : 3);
    } else if (delta.y != 0) {
        setDirection(delta.y < 0 ? 1 : 0);
    }
}

void CEvent::actionStep(bool force) {
    // `force` overrides only isStepEnabled; without a second column the rectangle would leave the
    // image.
    if (!(isStepEnabled || force) || !isWiderThanFrame()) return;
    // With 32-pixel frames x goes from 0 to 32 and from 32 back to 0.
    showColumn(getTextureRect().origin.x < frameRect.size.width ? frameRect.size.width : 0);
}

void CEvent::actionStepLeft() {
    if (isWiderThanFrame()) showColumn(0);
}

void CEvent::actionStepRight() {
    if (isWiderThanFrame()) showColumn(frameRect.size.width);
}

// ---- tile position ----

// Saved and typed positions may lie anywhere: beyond the int range they are held at its ends.
CEvent::TilePoint CEvent::tileOf(const pf::Vec2& position) {
    return {pf::saturatedCast<int>(position.x), pf::saturatedCast<int>(position.y)};
}

void CEvent::setPos(const pf::Vec2& tile) {
    // Measured from the old tile, so it must come before tilePos changes: after setVPos(3.25, 4),
    // setPos(5, 4) finds an offset of 0.25 and leaves vPos at (5.25, 4) with tilePos (5, 4).
    const pf::Vec2 offset =
        hasVPos ? vPos - pf::Vec2(float(tilePos.x), float(tilePos.y)) : pf::Vec2();
    tilePos = tileOf(tile);
    vPos = tile + offset;
}

void CEvent::setVPos(const pf::Vec2& pos) {
    vPos = pos;
    tilePos = tileOf(pos);
    hasVPos = true;
}

// ---- idle action ----

void CEvent::setActions(const std::string& text) {
    // A fresh record also clears the list index and elapsed time of the former action. The faced
    // event has to be supplied again through setNeedCEvent.
    actionData = STRUCT_ACTION_DATA();
    needEventNo = -1;
    needCEvent = nullptr;

    const std::string type = CF::getTagValue(text, "タイプ:", "\n");
    if (type.empty() || type == "なし") {
        actionData.type = 0;
    } else if (type == "ランダム") {
        actionData.type = 2;
        actionData.interval = 1;
    } else if (type == "PLAYER") {
        actionData.type = 3;
        needEventNo = 0;
    } else if (type.find_first_of("0123456789") != std::string::npos) {
        // One digit anywhere in the text makes it an event number, which is why this is tested
        // before the list of facings.
        actionData.type = 4;
        needEventNo = CF::toInt(type);
    } else {
        actionData.type = 1;
        actionData.interval = 1;
        // Letters of three bytes each, from the start; pieces that name no facing are skipped.
        for (size_t i = 0; i < type.size(); i += 3) {
            // "下右左" is nine bytes long and becomes 0, 3, 2.
            const int facing = directionOfWord(type.substr(i, 3));
            if (facing >= 0) actionData.directions.push_back(facing);
        }
    }

    const std::string interval = CF::getTagValue(text, "時間:", "\n");
    // Read last so that it beats the defaults above. Without it, facing the player or an event
    // keeps interval 0 and turns on each update with a positive dt.
    if (!interval.empty()) actionData.interval = CF::toFloat(interval);
    actionData.isLoop = CF::getTagValue(text, "ループ:", "\n") != "しない";
}

bool CEvent::actions(float dt) {
    STRUCT_ACTION_DATA& action = actionData;
    action.elapsed += dt;
    if (action.elapsed <= action.interval) return true;
    // Surplus time is dropped, so one call makes at most one turn, even after a long frame.
    action.elapsed = 0;
    switch (action.type) {
        case 1: {
            const int count = static_cast<int>(action.directions.size());
            if (count == 0) return false;
            if (action.index >= 0 && action.index < count) {
                setDirection(action.directions[size_t(action.index)]);
                ++action.index;
                return true;
            }
            // The list has run out. For 0, 3, 2 the turns are 0, 3, 2 and then 0 again, made here;
            // a list that does not loop thus ends on its first facing, and a looping one goes on
            // with entry 1.
            action.index = 1;
            setDirection(action.directions.front());
            return action.isLoop;
        }
        case 2:
            setDirection(pf::Random::uniformInt(0, 3));
            return true;
        case 3:
        case 4:
            // needEventNo is not looked up here, so the sprite has to be handed over before the
            // action comes due.
            if (!needCEvent) return false;
            setDirection(pf::Vec2(float(needCEvent->tilePos.x - tilePos.x), float(needCEvent->tilePos.y - tilePos.y)));
            return true;
        default:
            return false;
    }
}

// ---- balloon ----

void CEvent::setBalloon(pf::Node* node) {
    // Taking the balloon it already has must not drop it from its layer.
    if (node && node == balloon) {
        updateBalloonPosition();
        return;
    }
    if (balloon) balloon->removeFromParent();
    balloon = node;
    updateBalloonPosition();
}

void CEvent::updateBalloonPosition() {
    if (balloon) balloon->setPosition(getBalloonSettingPosition(balloon));
}

pf::Vec2 CEvent::getBalloonSettingPosition(const pf::Node* node) const {
    if (!node) return {};
    // Centres a node anchored at its bottom left corner: an event at x 100 and a balloon 40 wide
    // at scale 1 give 80. The height term reaches the event's top edge because the event is
    // anchored at its feet.
    return {getPositionX() - node->getContentSize().width * node->getScaleX() / 2,
            getPositionY() + getContentSize().height * getScaleY()};
}

// ---- shadow ----

pf::Sprite* CEvent::createShadow() {
    pf::Sprite* made = pf::Sprite::createWithSpriteFrameName("event_shadow.png");
    if (!made) return nullptr;
    made->setNearestNeighbour(true);
    made->setColor(pf::Color3B::black());
    // Stored before the update, since the update methods work on this member and do nothing while
    // it is null.
    shadow = made;
    updateShadowAll();
    return made;
}

pf::Vec2 CEvent::getShadowSettingPosition(const pf::Node* node) const {
    if (!node) return {};
    return {getPositionX(), getPositionY() + 2 * getScaleY()};
}

float CEvent::getShadowDefaultScale() const {
    float scale = getScaleX() * getContentSize().width / kShadowBaseWidth;
    if (isFloating && shadow) {
        // At 8 pixels above its shadow the sprite leaves it 1 - 8 / 32 = 0.75 of the scale, and at
        // 32 or more nothing. The clamp also keeps the shadow from growing while the sprite's feet
        // are below the shadow's position, as they are on the ground.
        scale *= std::clamp(1 - (getPositionY() - shadow->getPositionY()) / kShadowFadeHeight, 0.0f, 1.0f);
    }
    return scale;
}

uint8_t CEvent::getShadowDefaultOpacity() const {
    // Full opacity gives 96 and 128 gives 48, the fraction being cut off.
    return static_cast<uint8_t>(float(getOpacity()) / 255 * 96);
}

void CEvent::updateShadowPosition() {
    if (!shadow) return;
    if (isFloating) {
        // The shadow's y stays at ground level because getShadowDefaultScale measures the height
        // from it.
        shadow->setPositionX(getPositionX());
    } else {
        shadow->setPosition(getShadowSettingPosition(shadow));
    }
}

void CEvent::updateShadowScale() {
    if (shadow) shadow->setScale(getShadowDefaultScale());
}

void CEvent::updateShadowOpacitiy() {
    if (shadow) shadow->setOpacity(getShadowDefaultOpacity());
}

// Passes over the ignore flags, so that a new shadow gets a complete first state.
void CEvent::updateShadowAll() {
    if (!shadow) return;
    shadow->setVisible(isVisible());
    updateShadowPosition();
    updateShadowScale();
    updateShadowOpacitiy();
}

void CEvent::updateShadowAllCheckIgnore() {
    if (!shadow) return;
    if (!isShadowVisibleIgnored) shadow->setVisible(isVisible());
    if (!isShadowPositionIgnored) updateShadowPosition();
    if (!isShadowScaleIgnored) updateShadowScale();
    if (!isShadowOpacityIgnored) updateShadowOpacitiy();
}

// ---- setters that carry over to balloon and shadow ----

void CEvent::setPosition(const pf::Vec2& position) {
    pf::Sprite::setPosition(position);
    updateBalloonPosition();
    if (!isShadowPositionIgnored) updateShadowPosition();
}

void CEvent::setVisible(bool visible) {
    pf::Sprite::setVisible(visible);
    if (shadow && !isShadowVisibleIgnored) shadow->setVisible(visible);
}

void CEvent::setScale(float scale) { setScale(scale, scale); }

void CEvent::setScale(float scaleX, float scaleY) {
    pf::Sprite::setScale(scaleX, scaleY);
    if (!isShadowScaleIgnored) updateShadowScale();
}

void CEvent::setOpacity(uint8_t opacity) {
    pf::Sprite::setOpacity(opacity);
    if (!isShadowOpacityIgnored) updateShadowOpacitiy();
}

pf::Action* CEvent::runAction(pf::Action* action) {
    if (!isTickScheduled) schedule(kTickKey, [this](float dt) { tick(dt); });
    return pf::Sprite::runAction(action);
}

void CEvent::tick(float) {
    isTickScheduled = true;
    // Done before the check for running actions, so the state left by the last action still
    // reaches the shadow.
    updateShadowAllCheckIgnore();
    if (getNumberOfRunningActions() == 0) {
        isTickScheduled = false;
        unschedule(kTickKey);
    }
}

// ---- copies ----

pf::Sprite* CEvent::cloneSprite() const {
    pf::Sprite* copy = pf::Sprite::createWithSpriteFrame(getSpriteFrame());
    if (!copy) return nullptr;
    copy->setAnchorPoint(getAnchorPoint());
    copy->setScale(getScaleX(), getScaleY());
    copy->setPosition(getPosition());
    // This rectangle carries over the facing and walk step shown at the moment; opacity and
    // visibility are not copied.
    copy->setTextureRect(getTextureRect());
    copy->setNearestNeighbour(true);
    return copy;
}

pf::Sprite* CEvent::cloneSpriteWithAddParent() const {
    pf::Sprite* copy = cloneSprite();
    if (copy && getParent()) getParent()->addChild(copy, getLocalZOrder());
    return copy;
}
