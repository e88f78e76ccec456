/*
 * Draws a node's children between a begin and an end call on the renderer, which limits where they
 * show. ClippingNode first draws a stencil node as the mask, while ClippingRectNode passes a
 * rectangle. The stencil is retained but is no child, so the node forwards the scene's enter, exit
 * and cleanup calls to it.
 */
#include "platform/graphics/Clipping.h"

#include <utility>

#include "platform/render/Renderer.h"
#include "platform/services/Log.h"

namespace pf {

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new ClippingNode();
    node->setStencil(stencil);
    node->autorelease();
    return node;
}

ClippingNode::~ClippingNode() { setStencil(nullptr); }

// Retains the new stencil before releasing the old. When this node is already running, the old
// stencil gets the exit calls and the new one the enter calls it would otherwise miss.
void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    if (stencil) stencil->retain();
    if (stencil_) {
        if (isRunning()) {
            stencil_->onExitTransitionDidStart();
            stencil_->onExit();
        }
        stencil_->release();
    }
    stencil_ = stencil;
    if (stencil_ && isRunning()) {
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

// The stencil leaves before the node itself, the reverse of onEnter().
void ClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(Renderer& renderer, const DrawState& parent) {
    if (!isVisible()) return;
    const DrawState own = drawStateUnder(parent);
    if (!stencil_) {
        static bool warned = false;
        // The flag is shared by all clipping nodes, so the line is logged once per run.
        if (!std::exchange(warned, true)) Log::line("clipping node without a stencil: children drawn unclipped");
        drawWithChildren(renderer, own);
        return;
    }
    renderer.beginStencilClip(inverted_, alphaThreshold_);
    // What is drawn between beginStencilClip() and beginClippedContent() forms the mask; the
    // children must come after it, and endClip() closes the pair.
    stencil_->visit(renderer, handedDown(own));
    renderer.beginClippedContent();
    drawWithChildren(renderer, own);
    renderer.endClip();
}

void ClippingRectNode::visit(Renderer& renderer, const DrawState& parent) {
    if (!isVisible()) return;
    const DrawState own = drawStateUnder(parent);
    if (!clippingEnabled_) {
        drawWithChildren(renderer, own);
        return;
    }
    // The region is carried into world space first: a 100 x 100 region turned by 45 degrees clips
    // to a box of about 141 x 141.
    renderer.beginRectClip(transformedBounds(own.world, clippingRegion_));
    drawWithChildren(renderer, own);
    renderer.endClip();
}

ClippingRectNode* ClippingRectNode::create(const Rect& clippingRegion) {
    auto* node = new ClippingRectNode();
    node->clippingRegion_ = clippingRegion;
    node->autorelease();
    return node;
}

}  // namespace pf
