/*
 * Builds full-screen nodes and draws the two filled kinds, a flat colour and a linear gradient,
 * each as a single quad without a texture. Constructors size a node to the design resolution; the
 * create functions then run its init and autorelease the object, or return null when init fails. A
 * flat fill is held as the node's own colour and opacity, while a gradient keeps its two ends
 * separately.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Director.h"
#include "platform/render/Quads.h"

namespace pf {

namespace {

// Full-screen nodes: design size, and a centred anchor that does not move them.
void coverDesignArea(Node& node) {
    node.setIgnoreAnchorPointForPosition(true);
    node.setAnchorPoint({0.5f, 0.5f});
    // Read once at construction; nothing here resizes the node if the design resolution changes
    // later.
    node.setContentSize(Director::instance().getDesignResolution());
}

}  // namespace

Scene::Scene() { coverDesignArea(*this); }

Scene* Scene::create() {
    // Allocated here because the constructor is protected: a member of the class may call it, a
    // free template such as makeAutoreleased may not.
    return autoreleasedIfInitialised(new Scene(), [](Scene& scene) { return scene.init(); });
}

Layer::Layer() { coverDesignArea(*this); }

Layer* Layer::create() {
    return autoreleasedIfInitialised(new Layer(), [](Layer& layer) { return layer.init(); });
}

ColorLayer::ColorLayer() = default;

ColorLayer* ColorLayer::create() {
    return autoreleasedIfInitialised(new ColorLayer(), [](ColorLayer& layer) { return layer.init(); });
}

ColorLayer* ColorLayer::create(const Color4B& color) {
    return autoreleasedIfInitialised(new ColorLayer(),
                                     [&](ColorLayer& layer) { return layer.initWithColor(color); });
}

ColorLayer* ColorLayer::create(const Color4B& color, float width, float height) {
    return autoreleasedIfInitialised(new ColorLayer(), [&](ColorLayer& layer) {
        return layer.initWithColor(color, width, height);
    });
}

bool ColorLayer::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool ColorLayer::initWithColor(const Color4B& color) {
    Size design = Director::instance().getDesignResolution();
    return initWithColor(color, design.width, design.height);
}

bool ColorLayer::initWithColor(const Color4B& color, float width, float height) {
    setColor(color.rgb());
    setOpacity(color.a);
    setContentSize({width, height});
    return true;
}

void ColorLayer::draw(Renderer& renderer, const DrawState& own) {
    const Quad quad = makeQuad(own.world, Rect(Vec2(), getContentSize()), wholeTextureUvs(), displayedColor(own));
    drawTextured(renderer, *this, nullptr, std::span(&quad, 1));
}

GradientLayer::GradientLayer() = default;

// Each corner takes the colour of where it lies along the vector: the corner the vector points
// away from most is the start, the one it points to the end. The blend is linear in position, so
// the two triangles of the quad shade it exactly.
void GradientLayer::draw(Renderer& renderer, const DrawState& own) {
    const float length = direction_.length();
    // A zero vector has no direction, so it is shaded from top to bottom.
    const Vec2 unit = length > 0 ? direction_ * (1 / length) : Vec2(0, -1);
    // The largest dot product a corner can have with the unit vector, so dividing by it makes t
    // span exactly 0 to 1. For the vector (1, 1) the four corners get 0, 0.5, 0.5 and 1; for (0,
    // -1) the top pair gets 0 and the bottom pair 1.
    const float reach = std::abs(unit.x) + std::abs(unit.y);
    const Vec2 corners[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // The uint8_t operands widen to int, so a falling channel works too: 200 to 100 at t 0.25
    // gives 175.
    const auto mix = [](uint8_t from, uint8_t to, float t) { return uint8_t(std::lround(from + (to - from) * t)); };
    std::array<Color4B, 4> colors;
    for (size_t i = 0; i < 4; ++i) {
        // Clamped because float rounding could push t just outside 0 to 1, and the mixed value
        // might then not fit in a uint8_t.
        const float t = std::clamp((corners[i].x * unit.x + corners[i].y * unit.y) / reach * 0.5f + 0.5f, 0.0f, 1.0f);
        const Color4B blend(mix(startColor_.r, endColor_.r, t), mix(startColor_.g, endColor_.g, t),
                            mix(startColor_.b, endColor_.b, t), mix(startOpacity_, endOpacity_, t));
        colors[i] = tinted(blend, own);
    }
    const Quad quad = makeQuad(own.world, Rect(Vec2(), getContentSize()), wholeTextureUvs(), colors);
    drawTextured(renderer, *this, nullptr, std::span(&quad, 1));
}

GradientLayer* GradientLayer::create(const Color4B& start, const Color4B& end) {
    return create(start, end, {0, -1});
}

GradientLayer* GradientLayer::create(const Color4B& start, const Color4B& end,
                                     const Vec2& direction) {
    return autoreleasedIfInitialised(new GradientLayer(), [&](GradientLayer& layer) {
        return layer.initWithColors(start, end, direction);
    });
}

bool GradientLayer::initWithColors(const Color4B& start, const Color4B& end,
                                   const Vec2& direction) {
    // The node's own colour stays neutral so it only tints the gradient.
    if (!initWithColor(Color4B(Color3B::white(), 255))) return false;
    startColor_ = start.rgb();
    startOpacity_ = start.a;
    endColor_ = end.rgb();
    endOpacity_ = end.a;
    // Stored as given; draw normalises it, so its length does not affect the shading.
    direction_ = direction;
    return true;
}

}  // namespace pf
