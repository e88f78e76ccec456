// How the director draws the two scenes of a running transition.
#pragma once

#include <memory>

#include "platform/actions/GridActions.h"
#include "platform/core/Director.h"
#include "platform/render/Grid.h"

namespace pf {

class Renderer;
class Scene;

// The grid that a tile transition draws the outgoing scene through, and its effect.
struct TransitionGrid {
    std::unique_ptr<GridEffect> effect;
    Grid grid;
};

// For the random switch-off and the tile fades towards the top right and the bottom left: made
// when the transition starts, so the switch-off order is drawn from the shared random source
// then, whether or not anything is drawn. Null for every other kind.
std::unique_ptr<TransitionGrid> makeTransitionGrid(const Transition& transition, const Size& designSize);

// Fade: the outgoing scene darkens into the transition's colour over the first half, the
// incoming one comes out of it over the second. The tile kinds with a grid: the incoming scene,
// and over it the outgoing one cut into tiles that switch off or shrink away with the progress.
// Every other kind (the page turn, the split and shuffle kinds, the up and down fades) cross-fades:
// the incoming scene, drawn off-screen, shows over the outgoing one with the opacity of the
// progress.
void drawTransition(Renderer& renderer, const Transition& transition, float progress, Scene& outgoing,
                    Scene& incoming, const Size& designSize, TransitionGrid* grid);

}  // namespace pf
