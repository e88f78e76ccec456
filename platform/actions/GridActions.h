// Grid effects and the grid actions that run them on a grid node (graphics/GridNode.h).
//
// An effect moves the corners of a grid (render/Grid.h) with its progress from 0 to 1, always
// from the grid's original corners, so it sets the same look for the same progress however the
// frames fall. Effects that draw random numbers draw them at the start of a run (the tile
// switch-off, from the engine's shared random source) or at their updates (the shaking, likewise).
// After its run a grid keeps its last look: nothing puts the picture back together.
#pragma once

#include <functional>
#include <memory>

#include "platform/actions/Action.h"
#include "platform/render/Grid.h"

namespace pf {

class GridEffect {
public:
    virtual ~GridEffect() = default;
    virtual Grid::Kind kind() const = 0;
    virtual GridSize size() const = 0;
    // Once per run, before the first update, on a grid at its original corners.
    virtual void start(const Grid&) {}
    virtual void update(Grid& grid, float progress) = 0;
};

using GridEffectMaker = std::function<std::unique_ptr<GridEffect>()>;

namespace grid {

// A page turned from the top-right corner: the sheet curls over a roll that crosses the grid
// towards the bottom left, and lies upside down beyond it, until it has left the area.
std::unique_ptr<GridEffect> pageTurn(GridSize size);
// Every corner jumps by up to `range` points at each update (and up and down with `shakeZ`).
std::unique_ptr<GridEffect> shaky3D(GridSize size, int range, bool shakeZ);
// Every tile's corners move apart by up to `range` points once, at the first update.
std::unique_ptr<GridEffect> shatteredTiles3D(GridSize size, int range, bool shatterZ);
// Every tile slides to the place of another, in an order fixed by `seed`.
std::unique_ptr<GridEffect> shuffleTiles(GridSize size, unsigned seed);
// Tiles shrink away as a front sweeps over them: towards the top right, towards the bottom left,
// upwards, downwards. At the end every tile is gone.
std::unique_ptr<GridEffect> fadeOutTopRightTiles(GridSize size);
std::unique_ptr<GridEffect> fadeOutBottomLeftTiles(GridSize size);
std::unique_ptr<GridEffect> fadeOutUpTiles(GridSize size);
std::unique_ptr<GridEffect> fadeOutDownTiles(GridSize size);
// Tiles switch off one by one in a random order; at the end every tile is off.
std::unique_ptr<GridEffect> turnOffTiles(GridSize size);
// Rows slide out sideways, every other one to the left and the rest to the right, by the whole
// width over the run; columns likewise downwards and upwards by the whole height.
std::unique_ptr<GridEffect> splitRows(int rows);
std::unique_ptr<GridEffect> splitColumns(int columns);

}  // namespace grid

// Runs an effect made by `maker` over `seconds` on a grid node: at its start the node draws
// through a grid of the effect's kind and size. On any other node it does nothing.
class GridAction final : public Tween {
public:
    GridAction(float seconds, GridEffectMaker maker);
    GridAction* clone() const override;
    void update(float progress) override;

protected:
    void onStart() override;

private:
    GridEffectMaker maker_;
    std::unique_ptr<GridEffect> effect_;
    std::shared_ptr<Grid> grid_;  // the node's grid of this run, even if another action replaces it
};

namespace act {

// Each returns null for an empty grid size (no columns or no rows) or a count below 1, and with a
// log line for more than GridSize::kMaxSide cells a side.
Tween* pageTurn(float seconds, GridSize size);
Tween* shaky3D(float seconds, GridSize size, int range, bool shakeZ);
Tween* shatteredTiles3D(float seconds, GridSize size, int range, bool shatterZ);
Tween* shuffleTiles(float seconds, GridSize size, unsigned seed);
Tween* fadeOutTopRightTiles(float seconds, GridSize size);
Tween* fadeOutBottomLeftTiles(float seconds, GridSize size);
Tween* fadeOutUpTiles(float seconds, GridSize size);
Tween* fadeOutDownTiles(float seconds, GridSize size);
Tween* turnOffTiles(float seconds, GridSize size);
Tween* splitRows(float seconds, int rows);
Tween* splitColumns(float seconds, int columns);

}  // namespace act

}  // namespace pf
