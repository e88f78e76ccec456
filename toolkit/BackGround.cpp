/*
 * Fills a clipped area with a grid of equal tiles and animates them by tint waves, random twinkles
 * or scrolling. Creation sets the clip and, where a texture is at hand, the batch; drawTiles then
 * works out rows and cols, which stay zero until then, and adds the tagged tiles. The waves and
 * the twinkle find tiles by tag and run actions on them, so a wave started before drawTiles does
 * nothing. Scrolling is a scheduled tick that moves the tiles themselves. Starting an animation
 * does not end those already running; stopAll does that.
 */
#include "toolkit/BackGround.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/actions/Actions.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/SpriteBatch.h"
#include "platform/graphics/SpriteFrame.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "toolkit/MenuAtlas.h"

namespace {

// Room the batch makes ahead of time; more tiles still fit.
constexpr size_t kBatchCapacity = 29;
constexpr const char* kMoveKey = "BackGround::tickMove";

// Loop conditions of the waves; `limit` is a member read when the wave starts.
BackGround::Condition below(const int& limit) {
    // Holds the limit by reference, so the condition must not outlive the BackGround it came from.
    // runTo is done with it before it returns.
    return [&limit](int value) { return value < limit; };
}
bool notNegative(int value) { return value >= 0; }

// A tile of the named frame, or of the whole texture when there is no name.
pf::Sprite* makeTile(const std::string& frameName, pf::Texture* texture) {
    return frameName.empty() ? pf::Sprite::createWithTexture(texture) : pf::Sprite::createWithSpriteFrameName(frameName);
}

// Colour and opacity are changed by separate actions, run side by side over the same time so that
// both arrive together.
pf::FiniteAction* tintTo(const pf::Color4B& color, float seconds) {
    return pf::act::spawn({pf::act::tintTo(seconds, color.rgb()), pf::act::fadeTo(seconds, color.a)});
}

}  // namespace

BackGround* BackGround::createAtlas(const pf::Rect& clip) { return createWithBatch("", clip); }

BackGround* BackGround::create(const std::string& fileName, const pf::Rect& clip) {
    return createWithBatch(fileName, clip);
}

BackGround* BackGround::createWithBatch(const std::string& fileName, const pf::Rect& clip) {
    auto* background = new BackGround();
    background->autorelease();
    // The clip has to be set before the batch is made, because createBatch copies its size as the
    // area to be tiled.
    background->setClippingRegion(clip);
    background->initBatchNode(fileName);
    return background;
}

void BackGround::initBatchNode(const std::string& fileName) {
    // The atlas is loaded first so that its texture can be asked for in the next step.
    if (fileName.empty()) menuAtlas::load();
    pf::Texture* texture = fileName.empty() ? menuAtlas::texture()
                                            : pf::TextureCache::instance().addImage(fileName);
    if (texture) createBatch(texture);
}

void BackGround::createBatch(pf::Texture* texture) {
    batchNode = pf::SpriteBatch::create(texture, kBatchCapacity);
    addChild(batchNode);
    // drawTiles reads this size as the area to cover. It is copied once, so a clip changed later
    // does not alter the grid.
    batchNode->setContentSize(getClippingRegion().size);
    batchNode->setPosition(0, 0);
}

void BackGround::drawTiles(const std::string& frameName, float scale, const pf::Color4B& color) {
    pf::SpriteFrame* frame = nullptr;
    if (!frameName.empty()) {
        frame = pf::SpriteFrameCache::instance().getSpriteFrame(frameName);
        if (!frame) {
            pf::Log::write("missing sprite frame:%s", frameName.c_str());
            return;
        }
        if (!batchNode) createBatch(frame->getTexture());
    }
    if (!batchNode) return;
    pf::Texture* texture = batchNode->getTexture();
    // A sprite batch draws from a single texture, so a frame from another one is refused before
    // any tile is made.
    if (frame && frame->getTexture() != texture) {
        pf::Log::write("tile %s is not on the background's texture", frameName.c_str());
        return;
    }

    const pf::Size frameSize = frame ? frame->getOriginalSize() : texture->getContentSize();
    const pf::Size tile(frameSize.width * scale, frameSize.height * scale);
    // Guards the divisions below. Written as a negated test, it also turns away a NaN size, which
    // a plain "<= 0" would let pass.
    if (!(tile.width > 0 && tile.height > 0)) {
        pf::Log::write("background tile %s has no size", frameName.c_str());
        return;
    }
    // Kept as the resting colour that waves and twinkles return to.
    tileColor = color;
    const pf::Size area = batchNode->getContentSize();
    // The fraction is cut off after adding one: an area 640 wide with tiles of 100 gives 7.4, so 7
    // columns, and one 600 wide also gives 7.
    cols = std::max(0, int(area.width / tile.width + 1));
    rows = std::max(0, int(area.height / tile.height + 1));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < cols; ++column) {
            pf::Sprite* sprite = makeTile(frameName, texture);
            sprite->setScale(scale);
            // With the anchor in the corner, column and row times the tile size give the position
            // directly, and the first tile sits at the origin.
            sprite->setAnchorPoint({0, 0});
            sprite->setPosition(float(column) * tile.width, float(row) * tile.height);
            sprite->setColor(color.rgb());
            sprite->setOpacity(color.a);
            // With 7 columns, the tile in column 2 of row 3 gets tag 1 + 2 + 21 = 24. tileAt
            // repeats this formula, so the two must change together.
            batchNode->addChild(sprite, 0, 1 + column + row * cols);
        }
    }
}

// The column must be below cols: a column equal to cols would give the tag of the first tile in
// the next row. The result is null when there is no batch or no such tile.
pf::Node* BackGround::tileAt(int column, int row) const {
    return batchNode ? batchNode->getChildByTag(1 + column + row * cols) : nullptr;
}

pf::FiniteAction* BackGround::tintAndBack(const pf::Color4B& color, float half) const {
    return pf::act::sequence({tintTo(color, half), tintTo(tileColor, half)});
}

void BackGround::runTo(const pf::Color4B& color, float duration, float pause, int rowStart,
                       int rowStep, const Condition& rowCondition, bool rowStagger, int colStart,
                       int colStep, const Condition& colCondition, bool colStagger) {
    const float half = duration * 0.5f;
    const float step = half * 0.125f;
    // Longer than the wait of any tile in the eight ready-made waves, so the delay after the tint
    // stays positive.
    const float wholeWave = step * float(rows) + step * float(cols);
    int r = 0;
    // r and c count loop steps, not grid positions. A wave that walks down from the top row thus
    // gives that row r = 0 and starts there.
    for (int row = rowStart; rowCondition(row); row += rowStep, ++r) {
        int c = 0;
        for (int column = colStart; colCondition(column); column += colStep, ++c) {
            pf::Node* tile = tileAt(column, row);
            // The counters still advance past a missing tile, so the tiles behind it keep their
            // place in the wave.
            if (!tile) continue;
            // With duration 1.6 the step is 0.1. In a grid of 4 rows and 6 columns the whole wave
            // is 1.0, and a tile at r = 2, c = 3 waits 0.5, tints for 1.6, then rests 0.5 plus the
            // pause. The two waits add up to 1.0 for each tile, so all cycles last 2.6 plus the
            // pause and the offsets survive every repeat.
            const float wait = step * float(rowStagger ? r : 0) + step * float(colStagger ? c : 0);
            tile->runAction(pf::act::repeatForever(pf::act::sequence(
                {pf::act::delay(wait), tintAndBack(color, half), pf::act::delay(wholeWave - wait),
                 pf::act::delay(pause)})));
        }
    }
}

void BackGround::runToLBRT(const pf::Color4B& color, float duration, float pause) {
    runTo(color, duration, pause, 0, 1, below(rows), true, 0, 1, below(cols), true);
}

void BackGround::runToLTRB(const pf::Color4B& color, float duration, float pause) {
    // Row 0 is at the bottom, so a wave from the top starts at rows - 1 and counts down. With no
    // rows that is -1, and the loop ends before its first pass.
    runTo(color, duration, pause, rows - 1, -1, notNegative, true, 0, 1, below(cols), true);
}

void BackGround::runToRBLT(const pf::Color4B& color, float duration, float pause) {
    runTo(color, duration, pause, 0, 1, below(rows), true, cols - 1, -1, notNegative, true);
}

void BackGround::runToRTLB(const pf::Color4B& color, float duration, float pause) {
    runTo(color, duration, pause, rows - 1, -1, notNegative, true, cols - 1, -1, notNegative, true);
}

void BackGround::runToBT(const pf::Color4B& color, float duration, float pause) {
    // Without the column stagger all tiles of a row share one wait, so the row tints as a single
    // band.
    runTo(color, duration, pause, 0, 1, below(rows), true, 0, 1, below(cols), false);
}

void BackGround::runToTB(const pf::Color4B& color, float duration, float pause) {
    runTo(color, duration, pause, rows - 1, -1, notNegative, true, 0, 1, below(cols), false);
}

void BackGround::runToLR(const pf::Color4B& color, float duration, float pause) {
    runTo(color, duration, pause, 0, 1, below(rows), false, 0, 1, below(cols), true);
}

void BackGround::runToRL(const pf::Color4B& color, float duration, float pause) {
    runTo(color, duration, pause, 0, 1, below(rows), false, cols - 1, -1, notNegative, true);
}

void BackGround::runToRandom(const pf::Color4B& color, float duration, int perCycle) {
    // Zero would divide by zero in the delay below, and a negative count would make the delay
    // negative.
    if (perCycle < 1) {
        pf::Log::write("background twinkle of %d tiles per cycle twinkles nothing", perCycle);
        return;
    }
    if (!batchNode) return;
    // The first tile starts at once, since the repeated sequence begins with its delay. With
    // duration 2 and 4 tiles per cycle another follows every 0.5 seconds, so about four are
    // tinting at any time.
    twinkleOneTile(color, duration);
    batchNode->runAction(pf::act::repeatForever(pf::act::sequence(
        {pf::act::delay(duration / float(perCycle)),
         pf::act::callback([this, color, duration] { twinkleOneTile(color, duration); })})));
}

void BackGround::twinkleOneTile(const pf::Color4B& color, float duration) {
    // Both numbers are drawn whatever the counts, so a seeded run replays the same tiles.
    const std::uint32_t rowDraw = pf::Random::next();
    const std::uint32_t columnDraw = pf::Random::next();
    // Without a grid the remainders below would divide by zero.
    if (rows <= 0 || cols <= 0) return;
    // The remainder is taken on unsigned values, so a large draw cannot become a negative index.
    const int row = int(rowDraw % std::uint32_t(rows));
    const int column = int(columnDraw % std::uint32_t(cols));
    if (pf::Node* tile = tileAt(column, row)) tile->runAction(tintAndBack(color, duration * 0.5f));
}

// Angle 0 moves the tiles right and 90 moves them up. Calling this again while scrolling only
// changes the step, as the tick reads moveX and moveY each frame and is not scheduled twice.
void BackGround::runMove(float speed, float angle) {
    moveSpeed = speed;
    const float radians = angle * std::numbers::pi_v<float> / 180;
    moveX = std::cos(radians) * speed;
    moveY = std::sin(radians) * speed;
    if (!isScheduled(kMoveKey)) schedule(kMoveKey, [this](float dt) { tickMove(dt); });
}

// Steps a fixed distance a frame; dt is not used, so the speed is in points per frame.
void BackGround::tickMove(float) {
    if (!batchNode) return;
    const pf::Size clip = getClippingRegion().size;
    for (pf::Node* tile : batchNode->getChildren()) {
        // The content size is unscaled, so the scale is applied to get the same spacing that
        // drawTiles used.
        const float w = tile->getContentSize().width * tile->getScaleX();
        const float h = tile->getContentSize().height * tile->getScaleY();
        pf::Vec2 p = tile->getPosition() + pf::Vec2(moveX, moveY);
        if (p.x - w * 0.5f > clip.width) {
            // The jump is the width of the whole grid, 700 points for 7 columns of 100, so the
            // tile keeps its spacing to the others in the row.
            p.x -= w * float(cols);
        } else if (p.x + w * 0.5f < 0) {
            p.x += w * float(cols);
        }
        if (p.y - h * 0.5f > clip.height) {
            p.y -= h * float(rows);
        } else if (p.y + h * 0.5f < 0) {
            p.y += h * float(rows);
        }
        tile->setPosition(p);
    }
}

void BackGround::stopAll() {
    if (isScheduled(kMoveKey)) unschedule(kMoveKey);
    if (!batchNode) return;
    // The batch runs the action that starts new twinkles, while the tints run on the tiles, so
    // both have to be stopped. Tiles stay where they are and keep whatever colour they had at that
    // moment.
    batchNode->stopAllActions();
    for (pf::Node* tile : batchNode->getChildren()) tile->stopAllActions();
}
