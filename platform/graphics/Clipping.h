// Nodes that limit where their children show. They keep the clipping set-up for the renderer,
// which does the cutting when it draws.
#pragma once

#include "platform/core/Node.h"

namespace pf {

// Children show only where the stencil node's pixels are more opaque than the alpha threshold
// (or, inverted, only where they are not). The stencil is held by the clipping node but is not
// one of its children; it enters and leaves the running scene together with the clipping node.
class ClippingNode : public Node {
public:
    static ClippingNode* create(Node* stencil = nullptr);
    ~ClippingNode() override;

    Node* getStencil() const { return stencil_; }
    void setStencil(Node* stencil);
    bool isInverted() const { return inverted_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    // In 0..1. At 1 every stencil pixel counts whatever its alpha; below 1 only pixels whose
    // alpha is above the threshold do (0 means any pixel that is not fully transparent).
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }

    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    // The stencil (in this node's space, never shown) then the children, clipped by it.
    void visit(Renderer& renderer, const DrawState& parent) override;

protected:
    ClippingNode() = default;

private:
    Node* stencil_ = nullptr;
    bool inverted_ = false;
    float alphaThreshold_ = 1;
};

// Children show only inside a rectangle of this node's space.
class ClippingRectNode : public Node {
public:
    static ClippingRectNode* create(const Rect& clippingRegion);

    const Rect& getClippingRegion() const { return clippingRegion_; }
    void setClippingRegion(const Rect& region) { clippingRegion_ = region; }
    bool isClippingEnabled() const { return clippingEnabled_; }
    void setClippingEnabled(bool enabled) { clippingEnabled_ = enabled; }
    // A turned or skewed node clips to the upright box around its turned region.
    void visit(Renderer& renderer, const DrawState& parent) override;

protected:
    ClippingRectNode() = default;

private:
    Rect clippingRegion_;
    bool clippingEnabled_ = true;
};

}  // namespace pf
