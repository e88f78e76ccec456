// The life gauge (hearts of 4 hit points, 20 to a page) and the town's security gauge.
//
// A life gauge is drawn once: callers replace it when the hit points change. The security gauge
// keeps what it shows in its own children (the percentage label, the fill's scale and colour),
// so it can run in place towards the current value.
#pragma once

#include <vector>

#include "platform/core/Types.h"

namespace pf {
class Action;
class ColorLayer;
class Layer;
class Node;
class Sprite;
}  // namespace pf

namespace CF {

inline const pf::Color4B kLifeFullColor{255, 0, 0, 255};
inline const pf::Color4B kLifeEmptyColor{64, 64, 64, 255};

// A transparent colour layer with the hearts of the page that holds `cur`, filled in `full` and
// empty in `empty` (RGB as tint, alpha as opacity); negative values count as 0. With page marks,
// the page number shows when `cur` is above 80 and an arrow when `max` needs more containers
// after this page. A zero size lets the layer take the size of its rows of hearts.
pf::ColorLayer* createLifeLayer(int cur, int max, const pf::Color4B& full, const pf::Color4B& empty,
                                bool showPage, const pf::Size& size);
pf::ColorLayer* createLifeLayer(int cur, int max, const pf::Color4B& full, const pf::Color4B& empty,
                                const pf::Size& size);
pf::ColorLayer* createLifeLayer(int cur, int max);
// The character's current over its maximum hit points.
pf::ColorLayer* createLifeLayer(int characterNo);

// The heart sprites of a life gauge: those of its batch and the clipped backs of partial
// hearts, in child order; none for a missing layer.
std::vector<pf::Sprite*> getLifeLayerChildren(const pf::Node* lifeLayer);

// Children of the security gauge that its animation reads back.
struct SecurityGaugeTags {
    static constexpr int FILL = 1;
    static constexpr int PERCENTAGE = 2;
    static constexpr int NOT_FULL_COLOR = 3;
    static constexpr int FULL_COLOR = 4;
};

// The running game's security points over their maximum as a bar and a percentage; the bar
// shows the share limited to 0..1, the percentage the share itself. A maximum of 0 or less shows
// the share 0.
pf::Layer* createSecurityGauge();

// Moves a security gauge on screen towards the current share, 0.005 every 0.01 seconds, and
// returns that repeating action; null when the gauge already shows the share or is no security
// gauge. The animation ends by stopping every action of the gauge, so nothing else may run on it
// meanwhile.
pf::Action* effectSecurityGauge(pf::Node* gauge);

}  // namespace CF
