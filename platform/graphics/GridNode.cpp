/*
 * Renders the node and its children into an off-screen picture on each visit and draws that
 * picture through the grid. With no grid, or one of empty size, the visit draws straight to the
 * current target instead. useGrid() supplies the grid that visit() reads, so corners moved in
 * between show in the next drawing.
 */
#include "platform/graphics/GridNode.h"

#include <algorithm>

#include "platform/core/Director.h"
#include "platform/graphics/Texture.h"
#include "platform/render/Renderer.h"

namespace pf {

GridNode* GridNode::create() {
    auto* node = new GridNode();
    node->autorelease();
    return node;
}

GridNode::~GridNode() {
    if (picture_) picture_->release();
}

std::shared_ptr<Grid> GridNode::useGrid(Grid::Kind kind, GridSize size) {
    // A matching grid is reset and handed out again, so earlier holders share it; otherwise they
    // keep the old one alive while the node draws the new.
    if (grid_ && grid_->kind() == kind && grid_->size() == size) {
        grid_->reset();
    } else {
        grid_ = std::make_shared<Grid>(kind, size, Rect(Vec2(), Director::instance().getDesignResolution()));
    }
    return grid_;
}

void GridNode::visit(Renderer& renderer, const DrawState& parent) {
    if (!isVisible()) return;
    const DrawState own = drawStateUnder(parent);
    if (!grid_ || grid_->size().empty()) {
        drawWithChildren(renderer, own);
        return;
    }
    const PixelRect& screen = renderer.currentViewport();
    renderer.beginTarget(std::max(screen.width, 1), std::max(screen.height, 1), grid_->area());
    drawWithChildren(renderer, own);
    Image drawn = renderer.endTarget();
    if (drawn.empty()) return;
    if (!picture_) {
        picture_ = Texture::createWithPixels(drawn.width, drawn.height, std::move(drawn.rgba));
        picture_->retain();
    } else {
        picture_->replacePixels(drawn.width, drawn.height, std::move(drawn.rgba));
    }
    grid_->draw(renderer, *this, *picture_, Color4B(255, 255, 255, 255));
}

}  // namespace pf
