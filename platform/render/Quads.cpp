/*
 * Works out the positions, texture coordinates and colours of quads and passes them to the
 * renderer. Coordinates from wholeTextureUvs or frameRegionUvs and a colour, perhaps from tinted,
 * come together in makeQuad, and drawTextured submits the result. The corner arrays share one
 * order, which lets makeQuad pair their entries by index.
 */
#include "platform/render/Quads.h"

#include <algorithm>
#include <utility>

#include "platform/core/Node.h"
#include "platform/graphics/Texture.h"

namespace pf {

namespace {

// Treats b as a fraction of 255 and rounds down: 255 leaves a as it is, 128 with 128 gives 64.
uint8_t multiply(uint8_t a, uint8_t b) { return uint8_t(a * b / 255); }

}  // namespace

CornerUvs wholeTextureUvs() { return {Vec2(0, 1), Vec2(1, 1), Vec2(0, 0), Vec2(1, 0)}; }

CornerUvs frameRegionUvs(const Texture& texture, const Rect& frame, bool rotated, const Rect& region,
                         bool flippedX, bool flippedY) {
    float left = region.minX(), right = region.maxX(), top = region.minY(), bottom = region.maxY();
    // Swapping the edges mirrors only the texture coordinates; the quad itself stays where it is.
    if (flippedX) std::swap(left, right);
    if (flippedY) std::swap(top, bottom);
    // At least 1, so a texture without pixels cannot cause a division by zero.
    const float width = std::max(float(texture.getPixelsWide()), 1.0f);
    const float height = std::max(float(texture.getPixelsHigh()), 1.0f);
    // A rotated frame lies turned clockwise: its left edge runs along the top of its place.
    const auto toUv = [&](float x, float y) {
        // The frame's size is the unturned one. With the frame at (10, 20) and 30 high, its
        // top-left corner (0, 0) is read at (40, 20), and growing x moves down the texture.
        const Vec2 texel = rotated ? Vec2(frame.origin.x + frame.size.height - y, frame.origin.y + x)
                                   : Vec2(frame.origin.x + x, frame.origin.y + y);
        return Vec2(texel.x / width, texel.y / height);
    };
    return {toUv(left, bottom), toUv(right, bottom), toUv(left, top), toUv(right, top)};
}

Quad makeQuad(const Affine& world, const Rect& rect, const CornerUvs& uvs, const std::array<Color4B, 4>& colors) {
    const Vec2 corners[4] = {{rect.minX(), rect.minY()}, {rect.maxX(), rect.minY()},
                             {rect.minX(), rect.maxY()}, {rect.maxX(), rect.maxY()}};
    Quad quad;
    for (size_t i = 0; i < 4; ++i) quad.corners[i] = {world.apply(corners[i]), uvs[i], colors[i]};
    return quad;
}

Quad makeQuad(const Affine& world, const Rect& rect, const CornerUvs& uvs, Color4B color) {
    return makeQuad(world, rect, uvs, {color, color, color, color});
}

Color4B tinted(Color4B color, const DrawState& state) {
    return {multiply(color.r, state.color.r), multiply(color.g, state.color.g), multiply(color.b, state.color.b),
            multiply(color.a, state.opacity)};
}

void drawTextured(Renderer& renderer, const Node& node, const Texture* texture, std::span<const Quad> quads,
                  BlendFunc blend) {
    const Sampling sampling = texture && texture->isNearestNeighbour() ? Sampling::Nearest : Sampling::Smooth;
    renderer.drawQuads({&node, texture, sampling, node.getProgram(), quads, blend});
}

}  // namespace pf
