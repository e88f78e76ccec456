// Building blocks for the quads that nodes hand the renderer.
#pragma once

#include <array>

#include "platform/core/Types.h"
#include "platform/render/Renderer.h"

namespace pf {

class Texture;

// Texture coordinates of the corners bottom-left, bottom-right, top-left, top-right.
using CornerUvs = std::array<Vec2, 4>;

// The whole texture the right way up.
CornerUvs wholeTextureUvs();
// A region of an atlas frame, given in frame pixels from the frame's top-left corner, mapped
// through where the frame lies in the texture (`frameRect`, texture pixels) and whether it is
// stored turned a quarter turn clockwise. Flips mirror the region.
CornerUvs frameRegionUvs(const Texture& texture, const Rect& frameRect, bool rotated, const Rect& region,
                         bool flippedX = false, bool flippedY = false);

// The quad over `rect` of node space, carried into the world.
Quad makeQuad(const Affine& world, const Rect& rect, const CornerUvs& uvs, Color4B color);
// Corner colours in the same corner order.
Quad makeQuad(const Affine& world, const Rect& rect, const CornerUvs& uvs, const std::array<Color4B, 4>& colors);

// A colour multiplied with the displayed colour and opacity.
Color4B tinted(Color4B color, const DrawState& state);
// The displayed colour and opacity themselves.
inline Color4B displayedColor(const DrawState& state) { return {state.color, state.opacity}; }

// A node's own quads with its texture's sampling and its program.
void drawTextured(Renderer& renderer, const Node& node, const Texture* texture, std::span<const Quad> quads,
                  BlendFunc blend = {});

}  // namespace pf
