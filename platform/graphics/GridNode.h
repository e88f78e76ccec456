// A node that draws itself and its children through a grid: they are drawn off-screen into a
// picture of the design area, which is then drawn cut by the grid whose corners the grid actions
// move (actions/GridActions.h). Until a grid action has started on it, it draws like a plain node.
// The grid stays with its last look after the actions end.
#pragma once

#include <memory>

#include "platform/core/Node.h"
#include "platform/render/Grid.h"

namespace pf {

class Texture;

class GridNode : public Node {
public:
    static GridNode* create();
    ~GridNode() override;

    // The grid to draw through, at its original corners: the node's own when it has one of
    // that kind and size, otherwise a new one over the design area.
    std::shared_ptr<Grid> useGrid(Grid::Kind kind, GridSize size);
    // Null before the first grid action.
    const Grid* getGrid() const { return grid_.get(); }

    void visit(Renderer& renderer, const DrawState& parent) override;

protected:
    GridNode() = default;

private:
    std::shared_ptr<Grid> grid_;
    Texture* picture_ = nullptr;  // the last frame's off-screen drawing, kept for its texture
};

}  // namespace pf
