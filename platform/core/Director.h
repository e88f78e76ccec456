// The director owns the running scene, the virtual clock and the per-frame work.
//
// One frame (stepFrame) runs, in this order:
//   1. the scheduler (per-frame updates, interval updates, one-shot updates),
//   2. the action manager,
//   3. the draw pass, when a renderer is attached: the running scene, or both scenes while a
//      transition runs,
//   4. end-of-frame work: frame-end hooks, the end of a transition whose time is up, a pending
//      scene change, then the drain of the bottom autorelease pool and, when a scene left in this
//      frame, the texture cache's drop of the textures that only it holds.
// Time is kept in whole microseconds so interval updates fire an exact number of times.
//
// A scene change takes place in the end-of-frame work. Without a transition the old scene gets
// onExitTransitionDidStart and onExit, is cleaned up and released, then the new scene gets
// onEnter and onEnterTransitionDidFinish. With one, the old scene gets onExitTransitionDidStart
// and the new scene onEnter at once, and input is off; when `duration` of virtual time has
// passed (checked at the end of each frame) the old scene gets onExit and is cleaned up and
// released, input comes back and the new scene gets onEnterTransitionDidFinish. Both scenes run
// while a transition does; a change requested meanwhile waits for it to finish.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/actions/ActionManager.h"
#include "platform/input/EventDispatcher.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Types.h"

namespace pf {

class Renderer;
class Scene;

enum class ResolutionPolicy { ShowAll, ExactFit, NoBorder };

// How a scene change is animated.
enum class TransitionKind {
    None,
    Fade,            // through a colour
    CrossFade,
    TurnOffTiles,         // tiles switch off in random order
    FadeTilesTopRight,    // tiles shrink away towards the top right
    FadeTilesBottomLeft,  // ... towards the bottom left
    FadeTilesUp,
    FadeTilesDown,
    SplitRows,
    SplitColumns,
    ShuffleTiles,
    PageTurn,
};

struct Transition {
    TransitionKind kind = TransitionKind::None;
    float duration = 0;
    Color3B color = Color3B::black();
};

class Director {
public:
    static Director& instance();

    // ---- scenes ----
    // Enters the scene at once when none runs; otherwise the same as replaceScene without a
    // transition.
    void runWithScene(Scene* scene);
    // The old scene leaves (and is released, so it is destroyed unless someone retained it)
    // when the change takes place at the end of the current frame.
    // A later request before the change replaces the earlier one; the running scene itself is
    // ignored. A kind of None or a duration of 0 changes without a transition.
    void replaceScene(Scene* scene, const Transition& transition = {});
    // The scene that entered last (the incoming one while a transition runs).
    Scene* getRunningScene() const;
    bool isTransitioning() const;
    // The change requested by the last replaceScene, for tests.
    const Transition& lastTransition() const;
    // How far the running transition has come, 0..1 (0 without one).
    float transitionProgress() const;

    // ---- the frame loop and virtual clock ----
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const;
    // Runs one frame with the given time step (the animation interval when negative).
    void stepFrame(double dt = -1);
    // Runs frames of the animation interval until `seconds` have passed; the last frame is
    // shortened so the clock lands on the exact time.
    void advance(double seconds);
    int64_t elapsedMicros() const;
    uint64_t frameCount() const;
    // Background / foreground: a stopped loop ignores stepFrame.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const;
    // The renderer that the draw pass draws through; null (the default) draws nothing. The
    // director does not own it.
    void setRenderer(Renderer* renderer);
    Renderer* getRenderer() const;
    // Hooks run at the start of the end-of-frame work, in the order they were added; the frame
    // is drawn by then.
    int addFrameEndHook(std::function<void(float)> hook);
    void removeFrameEndHook(int id);
    // False once the hook was removed, or dropped by a reset.
    bool hasFrameEndHook(int id) const;
    // Marks the game as ended (the loop stops for good).
    void end();
    bool hasEnded() const;

    // ---- screen ----
    void setFrameSize(const Size& pixels);
    Size getFrameSize() const;
    void setDesignResolution(const Size& size, ResolutionPolicy policy);
    Size getDesignResolution() const;
    ResolutionPolicy getResolutionPolicy() const;
    // The part of the design area that shows on the frame, in design units.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Where the design area lands on the frame, in pixels (letterboxed under ShowAll).
    Rect getViewport() const;
    void setProjection2D(bool twoD);
    bool isProjection2D() const;
    void setDepthTest(bool on);
    bool isDepthTest() const;

    Scheduler& getScheduler();
    ActionManager& getActionManager();
    EventDispatcher& getEventDispatcher();

    // Drops every scene, schedule, action, listener and frame-end hook, drains the frame's
    // autorelease pool and restores the defaults (for tests): interval 1/60 s, clock at 0,
    // animating, input on, frame and design size 320 x 480 ShowAll, 3D projection with depth
    // test.
    void reset();

private:
    Director();
    struct Impl;
    Impl* impl_;
};

}  // namespace pf
