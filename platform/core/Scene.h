// The root of a running tree and the full-screen layers games build their screens from.
//
// A scene and a layer cover the design resolution and ignore their anchor point, so their
// position names their bottom-left corner.
#pragma once

#include "platform/core/Node.h"

namespace pf {

class Scene : public Node {
public:
    static Scene* create();

protected:
    Scene();
};

class Layer : public Node {
public:
    static Layer* create();

protected:
    Layer();
};

// A layer filled with one colour; the node's colour and opacity are the fill.
class ColorLayer : public Layer {
public:
    // Transparent black, design size.
    static ColorLayer* create();
    static ColorLayer* create(const Color4B& color);
    static ColorLayer* create(const Color4B& color, float width, float height);
    bool init();
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const DrawState& own) override;

protected:
    ColorLayer();
};

// A layer shaded from a start colour to an end colour along a direction. The default direction
// (0, -1) runs from the top edge (start) to the bottom edge (end). The node's own colour and
// opacity tint the whole layer on top of the gradient.
class GradientLayer : public ColorLayer {
public:
    static GradientLayer* create(const Color4B& start, const Color4B& end);
    static GradientLayer* create(const Color4B& start, const Color4B& end, const Vec2& direction);
    bool initWithColors(const Color4B& start, const Color4B& end, const Vec2& direction = {0, -1});

    void setStartColor(const Color3B& c) { startColor_ = c; }
    const Color3B& getStartColor() const { return startColor_; }
    void setEndColor(const Color3B& c) { endColor_ = c; }
    const Color3B& getEndColor() const { return endColor_; }
    void setStartOpacity(uint8_t o) { startOpacity_ = o; }
    uint8_t getStartOpacity() const { return startOpacity_; }
    void setEndOpacity(uint8_t o) { endOpacity_ = o; }
    uint8_t getEndOpacity() const { return endOpacity_; }
    void setVector(const Vec2& direction) { direction_ = direction; }
    const Vec2& getVector() const { return direction_; }
    void draw(Renderer& renderer, const DrawState& own) override;

protected:
    GradientLayer();

private:
    Color3B startColor_ = Color3B::black();
    Color3B endColor_ = Color3B::black();
    uint8_t startOpacity_ = 255;
    uint8_t endOpacity_ = 255;
    Vec2 direction_{0, -1};
};

}  // namespace pf
