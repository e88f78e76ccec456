/*
 * Draws one frame of the change from one scene to another, for a progress from 0 to 1. A scene
 * that is fully visible is visited directly. One that fades in or breaks into tiles is first drawn
 * into a texture, so it changes as one picture and its overlapping nodes do not show through each
 * other. The grid made by makeTransitionGrid is kept by the caller and updated in place at each
 * drawing.
 */
#include "platform/render/TransitionDrawing.h"

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/graphics/Texture.h"
#include "platform/render/Quads.h"
#include "platform/render/Renderer.h"

namespace pf {

namespace {

// Rounds to the nearest step: 0.5 gives 127.5 and so 128.
uint8_t opacityOf(float fraction) { return uint8_t(std::lround(std::clamp(fraction, 0.0f, 1.0f) * 255)); }

void drawCover(Renderer& renderer, const Node& source, const Texture* texture, const Size& design, Color4B color) {
    const Quad quad = makeQuad(Affine::identity(), Rect(Vec2(), design), wholeTextureUvs(), color);
    renderer.drawQuads({&source, texture, Sampling::Smooth, nullptr, std::span(&quad, 1), {}});
}

void drawFade(Renderer& renderer, const Transition& transition, float progress, Scene& outgoing, Scene& incoming,
              const Size& design) {
    Scene& shown = progress < 0.5f ? outgoing : incoming;
    shown.visit(renderer, DrawState{});
    // The cover is full at the moment the scenes swap, which hides the swap: progress 0.25 and
    // 0.75 both give 0.5, and 0.5 gives 1.
    const float cover = progress < 0.5f ? progress * 2 : (1 - progress) * 2;
    drawCover(renderer, shown, nullptr, design, Color4B(transition.color, opacityOf(cover)));
}

// The scene drawn off-screen over the design area.
RefPtr<Texture> drawnOffScreen(Renderer& renderer, Scene& scene, const Size& design) {
    // This refers into the renderer's stack of targets, which beginTarget grows, so it must not be
    // used after that call. Taking the viewport's size keeps the texture at the screen's
    // resolution.
    const PixelRect& screen = renderer.currentViewport();
    renderer.beginTarget(std::max(screen.width, 1), std::max(screen.height, 1), Rect(Vec2(), design));
    scene.visit(renderer, DrawState{});
    Image picture = renderer.endTarget();
    return RefPtr<Texture>(Texture::createWithPixels(picture.width, picture.height, std::move(picture.rgba)));
}

void drawCrossFade(Renderer& renderer, float progress, Scene& outgoing, Scene& incoming, const Size& design) {
    outgoing.visit(renderer, DrawState{});
    RefPtr<Texture> texture = drawnOffScreen(renderer, incoming, design);
    // Without a texture the outgoing scene simply stays visible.
    if (texture) drawCover(renderer, incoming, texture.get(), design, Color4B(Color3B::white(), opacityOf(progress)));
}

void drawTiles(Renderer& renderer, TransitionGrid& tiles, float progress, Scene& outgoing, Scene& incoming,
               const Size& design) {
    // Sets the tiles for this progress before they are drawn below.
    tiles.effect->update(tiles.grid, progress);
    incoming.visit(renderer, DrawState{});
    RefPtr<Texture> texture = drawnOffScreen(renderer, outgoing, design);
    if (texture) tiles.grid.draw(renderer, outgoing, *texture, Color4B(255, 255, 255, 255));
}

}  // namespace

std::unique_ptr<TransitionGrid> makeTransitionGrid(const Transition& transition, const Size& designSize) {
    // Tiles of about a twelfth of the width, as square as the design area allows.
    const int columns = 12;
    // A design area of 640 by 960 gives 12 * 960 / 640 = 18 rows.
    const int rows = std::max(1, int(std::lround(columns * designSize.height / std::max(designSize.width, 1.0f))));
    const GridSize size{columns, rows};
    std::unique_ptr<GridEffect> effect;
    switch (transition.kind) {
        case TransitionKind::TurnOffTiles: effect = grid::turnOffTiles(size); break;
        case TransitionKind::FadeTilesTopRight: effect = grid::fadeOutTopRightTiles(size); break;
        case TransitionKind::FadeTilesBottomLeft: effect = grid::fadeOutBottomLeftTiles(size); break;
        default: return nullptr;
    }
    auto tiles = std::make_unique<TransitionGrid>(
        TransitionGrid{std::move(effect), Grid(Grid::Kind::Tiled, size, Rect(Vec2(), designSize))});
    // Started only now, on the grid in its final place inside the struct.
    tiles->effect->start(tiles->grid);
    return tiles;
}

void drawTransition(Renderer& renderer, const Transition& transition, float progress, Scene& outgoing,
                    Scene& incoming, const Size& designSize, TransitionGrid* grid) {
    // A grid decides between tiles and cross-fade, so a tile kind that comes without one
    // cross-fades.
    if (transition.kind == TransitionKind::Fade) {
        drawFade(renderer, transition, progress, outgoing, incoming, designSize);
    } else if (grid) {
        drawTiles(renderer, *grid, progress, outgoing, incoming, designSize);
    } else {
        drawCrossFade(renderer, progress, outgoing, incoming, designSize);
    }
}

}  // namespace pf
