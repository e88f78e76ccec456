// How the director draws the two scenes of a running transition.
#pragma once

#include "platform/core/Director.h"

namespace pf {

class Renderer;
class Scene;

// Fade: the outgoing scene darkens into the transition's colour over the first half, the
// incoming one comes out of it over the second. Every other kind (the tile kinds and the page
// turn until grid effects exist) cross-fades: the incoming scene, drawn off-screen, shows over
// the outgoing one with the opacity of the progress.
void drawTransition(Renderer& renderer, const Transition& transition, float progress, Scene& outgoing,
                    Scene& incoming, const Size& designSize);

}  // namespace pf
