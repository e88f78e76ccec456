#include "platform/core/Scene.h"

#include "platform/core/Director.h"

namespace pf {

namespace {

// Full-screen nodes: design size, and a centred anchor that does not move them.
void coverDesignArea(Node& node) {
    node.setIgnoreAnchorPointForPosition(true);
    node.setAnchorPoint({0.5f, 0.5f});
    node.setContentSize(Director::instance().getDesignResolution());
}

}  // namespace

Scene::Scene() { coverDesignArea(*this); }

Scene* Scene::create() {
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

GradientLayer::GradientLayer() = default;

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
    direction_ = direction;
    return true;
}

}  // namespace pf
