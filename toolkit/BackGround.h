// A clipped rectangle filled with copies of one small picture (a tile), with endless animations
// of the tiles: colour waves in eight directions, a random twinkle, or a seamless scroll. All
// tiles sit in one sprite batch, so a full screen of them draws in one go.
//
// Tiles are tagged 1 + column + row * cols, column 0 on the left and row 0 at the bottom.
#pragma once

#include <functional>
#include <string>

#include "platform/graphics/Clipping.h"
#include "platform/core/Types.h"

namespace pf {
class FiniteAction;
class SpriteBatch;
class Texture;
}  // namespace pf

class BackGround : public pf::ClippingRectNode {
public:
    using Condition = std::function<bool(int)>;

    // Tiles from any frame of the menu atlas.
    static BackGround* createAtlas(const pf::Rect& clip);
    // Tiles from the image file.
    static BackGround* create(const std::string& fileName, const pf::Rect& clip);

    // The batch on the file, or on the menu atlas texture when the name is empty. Without
    // either texture the batch waits for the first tiles and takes their texture.
    void initBatchNode(const std::string& fileName);

    // Covers the clip from its bottom-left corner with tiles of the frame (the whole batch
    // texture when the name is empty) at `scale`, in `color`, one extra tile each way. A
    // missing frame or a tile of no size draws nothing.
    void drawTiles(const std::string& frameName, float scale, const pf::Color4B& color);

    // Endless waves: each tile tints to `color` in duration / 2 and back to the tile colour in
    // duration / 2, one eighth of that half behind its predecessor along each staggered
    // direction; every tile's cycle lasts duration * (1 + (rows + cols) / 16) + pause, so the
    // wave keeps its shape.
    void runToLBRT(const pf::Color4B& color, float duration, float pause);  // bottom-left to top-right
    void runToLTRB(const pf::Color4B& color, float duration, float pause);  // top-left to bottom-right
    void runToRBLT(const pf::Color4B& color, float duration, float pause);  // bottom-right to top-left
    void runToRTLB(const pf::Color4B& color, float duration, float pause);  // top-right to bottom-left
    void runToBT(const pf::Color4B& color, float duration, float pause);    // band bottom to top
    void runToTB(const pf::Color4B& color, float duration, float pause);    // band top to bottom
    void runToLR(const pf::Color4B& color, float duration, float pause);    // band left to right
    void runToRL(const pf::Color4B& color, float duration, float pause);    // band right to left
    // The general wave: rows from rowStart by rowStep while rowCondition holds, and within each
    // row the columns likewise; a staggered direction delays each tile by its loop index.
    void runTo(const pf::Color4B& color, float duration, float pause, int rowStart, int rowStep,
               const Condition& rowCondition, bool rowStagger, int colStart, int colStep,
               const Condition& colCondition, bool colStagger);

    // Endless twinkle: every duration / perCycle seconds one tile drawn at random (row, then
    // column, from raw draws of pf::Random) tints to `color` and back in `duration`. Fewer than
    // one tile per cycle twinkles nothing.
    void runToRandom(const pf::Color4B& color, float duration, int perCycle);

    // Endless scroll by `speed` points a frame in the direction `angle` (degrees); tiles that
    // leave the clip come back on the other side.
    void runMove(float speed, float angle);
    void tickMove(float dt);

    // Ends the scroll, the twinkle and the waves.
    void stopAll();

    pf::SpriteBatch* batchNode = nullptr;
    int rows = 0;
    int cols = 0;
    pf::Color4B tileColor{0, 0, 0, 0};
    float moveSpeed = 0;
    float moveX = 0;
    float moveY = 0;

protected:
    BackGround() = default;

private:
    static BackGround* createWithBatch(const std::string& fileName, const pf::Rect& clip);
    void createBatch(pf::Texture* texture);
    // Tints the tile to `color` and back to the resting colour, `half` seconds each way.
    pf::FiniteAction* tintAndBack(const pf::Color4B& color, float half) const;
    pf::Node* tileAt(int column, int row) const;
    void twinkleOneTile(const pf::Color4B& color, float duration);
};
