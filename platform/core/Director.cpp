/*
 * Runs the game frame by frame on a virtual clock and owns the scenes shown along the way.
 * stepFrame() moves the clock, updates the scheduler and the actions, draws, runs the frame-end
 * hooks, and only then finishes a transition or swaps in a queued scene. replaceScene() merely
 * queues, so a running scene is not torn down in the middle of its own update. The state sits in
 * one Impl, where each scene pointer owns a reference that is released when the scene leaves. The
 * screen functions derive the viewport and the visible area from the frame size, the design size
 * and the policy.
 */
#include "platform/core/Director.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Texture.h"
#include "platform/services/NumberCast.h"
#include "platform/render/Renderer.h"
#include "platform/render/TransitionDrawing.h"

namespace pf {

namespace {

constexpr double kDefaultInterval = 1.0 / 60;
constexpr Size kDefaultScreen{320, 480};
// advance() stops when less than this is left, so rounding never adds an empty frame.
constexpr double kHalfMicrosecond = 0.5e-6;

// A kind with zero or negative duration counts as no animation, and the scenes are swapped at
// once.
bool isAnimated(const Transition& transition) {
    return transition.kind != TransitionKind::None && transition.duration > 0;
}

// onEnter / onExit followed by the node's hook (a copy: the hook may reset itself).
void enterScene(Scene* scene) {
    scene->onEnter();
    if (auto hook = scene->onEnterHook) hook();
}

void exitScene(Scene* scene) {
    // A scene that is not running gets neither onExit nor its hook.
    if (!scene->isRunning()) return;
    scene->onExit();
    if (auto hook = scene->onExitHook) hook();
}

// Stops what is left of the scene and gives back the director's reference.
void disposeScene(Scene* scene) {
    scene->cleanup();
    scene->release();
}

void leaveScene(Scene* scene) {
    exitScene(scene);
    disposeScene(scene);
}

}  // namespace

// The director's whole state. Time is kept in whole microseconds for comparisons and in seconds
// for summing.
struct Director::Impl {
    Scheduler scheduler;
    ActionManager actionManager;
    EventDispatcher eventDispatcher;

    // Each non-null scene pointer holds one reference.
    Scene* runningScene = nullptr;
    // Queued by replaceScene() and retained, but not entered until the end of a frame with no
    // transition running.
    Scene* pendingScene = nullptr;
    Scene* outgoingScene = nullptr;  // still leaving while a transition runs
    Transition pendingTransition;
    Transition lastTransition;
    bool transitioning = false;
    int64_t transitionStartMicros = 0;
    int64_t transitionEndMicros = 0;
    // A copy of its own, because a replaceScene() during the transition overwrites
    // pendingTransition while this one is still being drawn.
    Transition runningTransition;
    std::unique_ptr<TransitionGrid> transitionGrid;  // for the tile kinds
    Renderer* renderer = nullptr;

    double intervalSeconds = kDefaultInterval;
    double clockSeconds = 0;  // exact sum of frame steps; the microsecond clock rounds it
    int64_t elapsedMicros = 0;
    uint64_t frames = 0;
    bool animating = true;
    // Once set, stepFrame() does nothing until reset().
    bool ended = false;
    // A scene left in this frame: what only it showed goes once the frame's pool is drained.
    bool sceneLeft = false;

    struct FrameEndHook {
        int id;
        std::function<void(float)> run;
        // Set instead of erasing while the hooks run, since erasing would shift the later ones
        // under the loop's index.
        bool removed = false;
    };
    std::vector<FrameEndHook> hooks;
    // reset() does not restart this count, so an id kept from before a reset can never match a
    // newer hook.
    int nextHookId = 1;
    bool runningHooks = false;

    Size frameSize = kDefaultScreen;
    Size designSize = kDefaultScreen;
    ResolutionPolicy policy = ResolutionPolicy::ShowAll;
    bool projection2D = false;
    bool depthTest = true;

    void runFrameEndHooks(float dt) {
        runningHooks = true;
        // Hooks added by a hook wait for the next frame.
        const size_t count = hooks.size();
        // Goes by index, as a hook that adds another may make the vector reallocate.
        for (size_t i = 0; i < count; ++i) {
            if (hooks[i].removed) continue;
            std::function<void(float)> hook = hooks[i].run;  // survives its own removal
            hook(dt);
        }
        runningHooks = false;
        std::erase_if(hooks, [](const FrameEndHook& h) { return h.removed; });
    }

    void finishTransitionIfDue() {
        if (!transitioning || elapsedMicros < transitionEndMicros) return;
        // Cleared before any scene code runs, so the handlers below see the transition as over. A
        // scene queued meanwhile can then start in this same frame.
        transitioning = false;
        transitionGrid.reset();
        // The pointer is emptied first, so the scene is no longer the director's when its exit
        // code runs.
        if (Scene* outgoing = std::exchange(outgoingScene, nullptr)) {
            leaveScene(outgoing);
            sceneLeft = true;
        }
        // Events come back before the new scene is told that its entry is finished.
        eventDispatcher.setEnabled(true);
        if (runningScene) runningScene->onEnterTransitionDidFinish();
    }

    void startPendingSceneChange() {
        // During a transition the queued scene waits, and a later replaceScene() may still take
        // its place.
        if (!pendingScene || transitioning) return;
        Scene* incoming = std::exchange(pendingScene, nullptr);
        Scene* outgoing = runningScene;
        if (outgoing) outgoing->onExitTransitionDidStart();
        // Without animation the old scene exits and is disposed of before the new one enters. With
        // animation the new one enters first, and the old one stays running until
        // finishTransitionIfDue().
        if (!isAnimated(pendingTransition)) {
            if (outgoing) exitScene(outgoing);
            runningScene = incoming;  // before the old scene may be destroyed
            if (outgoing) {
                disposeScene(outgoing);
                sceneLeft = true;
            }
            enterScene(incoming);
            incoming->onEnterTransitionDidFinish();
            return;
        }
        // No events are dispatched while two scenes are live; finishTransitionIfDue() or reset()
        // turns them on again.
        eventDispatcher.setEnabled(false);
        transitioning = true;
        runningTransition = pendingTransition;
        transitionGrid = makeTransitionGrid(runningTransition, designSize);
        transitionStartMicros = elapsedMicros;
        // Both ends are on the microsecond clock, so the finish does not depend on adding up float
        // steps.
        transitionEndMicros = elapsedMicros + microsFromSeconds(pendingTransition.duration);
        outgoingScene = outgoing;
        runningScene = incoming;
        enterScene(incoming);
    }

    float progress() const {
        // Also covers a duration so short that it rounds to no microseconds, which would divide by
        // zero. Otherwise it is the elapsed share: 75,000 of 300,000 microseconds give 0.25.
        if (!transitioning || transitionEndMicros <= transitionStartMicros) return 0;
        return std::clamp(float(elapsedMicros - transitionStartMicros) /
                              float(transitionEndMicros - transitionStartMicros), 0.0f, 1.0f);
    }

    void draw() {
        // Without a renderer frames still run in full, with time, hooks and scene changes; only
        // the drawing is left out.
        if (!renderer) return;
        renderer->beginFrame({frameSize, viewport(), designSize});
        // A transition may start with no scene to leave; the incoming one is then drawn plainly.
        if (transitioning && outgoingScene && runningScene) {
            drawTransition(*renderer, runningTransition, progress(), *outgoingScene, *runningScene, designSize,
                           transitionGrid.get());
        } else if (runningScene) {
            runningScene->visit(*renderer, DrawState{});
        }
        renderer->endFrame();
    }

    // Centres the scaled design area in the frame. For a 1000x640 frame and a 480x320 design,
    // ShowAll scales by 2 to 960x640 at (20, 0). NoBorder scales by about 2.083 to 1000x666.7,
    // which starts at about (0, -13.3) and so overhangs the frame.
    Rect viewport() const {
        Vec2 scale = designToFrameScale();
        Size shown(designSize.width * scale.x, designSize.height * scale.y);
        return {Vec2((frameSize.width - shown.width) / 2, (frameSize.height - shown.height) / 2), shown};
    }

    void dropScenes() {
        // A queued scene was never entered, so it is only released, without exit or cleanup.
        if (Scene* pending = std::exchange(pendingScene, nullptr)) pending->release();
        if (Scene* outgoing = std::exchange(outgoingScene, nullptr)) leaveScene(outgoing);
        if (Scene* running = std::exchange(runningScene, nullptr)) leaveScene(running);
        transitioning = false;
        transitionGrid.reset();
    }

    // Uniform for ShowAll (the whole design area fits) and NoBorder (the frame is filled),
    // per axis for ExactFit.
    Vec2 designToFrameScale() const {
        // An empty size gives scale 1, which avoids dividing by zero here and in getVisibleSize(),
        // which divides by the scale.
        if (designSize.width <= 0 || designSize.height <= 0 || frameSize.width <= 0 ||
            frameSize.height <= 0) {
            return {1, 1};
        }
        float sx = frameSize.width / designSize.width;
        float sy = frameSize.height / designSize.height;
        switch (policy) {
            case ResolutionPolicy::ShowAll: return {std::min(sx, sy), std::min(sx, sy)};
            case ResolutionPolicy::NoBorder: return {std::max(sx, sy), std::max(sx, sy)};
            case ResolutionPolicy::ExactFit: break;
        }
        return {sx, sy};
    }
};

Director& Director::instance() {
    // Never destroyed: nodes released during static destruction may still reach it.
    static Director* director = new Director();
    return *director;
}

Director::Director() : impl_(new Impl) {}

// ---- scenes ----

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    // Only the very first scene is entered on the spot; with one running or queued, this becomes
    // an ordinary replacement at the end of a frame.
    if (impl_->runningScene || impl_->pendingScene) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    // Set before entering, so code in onEnter already finds this scene through getRunningScene().
    impl_->runningScene = scene;
    enterScene(scene);
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene, const Transition& transition) {
    // Asking for the scene that is already running changes nothing; a different scene queued
    // earlier stays queued.
    if (!scene || scene == impl_->runningScene) return;
    // Retained before the old one is released: if the same scene is queued twice, the queue may
    // hold its last reference. The latest request wins, and a scene it displaces is never entered.
    scene->retain();
    if (impl_->pendingScene) impl_->pendingScene->release();
    impl_->pendingScene = scene;
    impl_->pendingTransition = transition;
    impl_->lastTransition = transition;
}

Scene* Director::getRunningScene() const { return impl_->runningScene; }

bool Director::isTransitioning() const { return impl_->transitioning; }

const Transition& Director::lastTransition() const { return impl_->lastTransition; }

float Director::transitionProgress() const { return impl_->progress(); }

// ---- the frame loop and virtual clock ----

void Director::setAnimationInterval(double seconds) {
    // Zero, negative and NaN intervals are ignored and the old one stays.
    if (seconds > 0) impl_->intervalSeconds = seconds;
}

double Director::getAnimationInterval() const { return impl_->intervalSeconds; }

void Director::stepFrame(double dt) {
    Impl& d = *impl_;
    if (!d.animating || d.ended) return;
    // A negative dt stands for one animation interval. The clock rounds the running sum, not each
    // step, so errors do not build up: steps of 1/60 second come out as 16667, 16666 and 16667
    // microseconds, exactly 50000 together.
    d.clockSeconds += dt < 0 ? d.intervalSeconds : dt;
    int64_t now = microsFromSeconds(d.clockSeconds);
    int64_t frameMicros = now - d.elapsedMicros;
    d.elapsedMicros = now;
    auto frameDt = static_cast<float>(static_cast<double>(frameMicros) / 1e6);

    d.scheduler.update(frameMicros);
    d.actionManager.update(frameDt);
    d.draw();
    // The hooks come after the drawing and before any scene change, so they still see the scene
    // that was drawn.
    d.runFrameEndHooks(frameDt);
    d.finishTransitionIfDue();
    d.startPendingSceneChange();
    // Drained after the scene change, so objects that the old scene left in the pool are gone
    // before unused textures are looked for.
    AutoreleasePool::bottom().drain();
    if (std::exchange(d.sceneLeft, false)) TextureCache::instance().removeUnusedTextures();
    // Counted last, so code running within a frame sees the number of frames completed before it.
    ++d.frames;
}

// Runs whole intervals and a shorter last step: 0.04 seconds at 1/60 makes three frames, the last
// of about 6.7 milliseconds. If a frame stops the animation or ends the director, the rest of the
// time is dropped.
void Director::advance(double seconds) {
    Impl& d = *impl_;
    const double goal = d.clockSeconds + seconds;
    while (d.animating && !d.ended && goal - d.clockSeconds > kHalfMicrosecond) {
        stepFrame(std::min(d.intervalSeconds, goal - d.clockSeconds));
    }
}

int64_t Director::elapsedMicros() const { return impl_->elapsedMicros; }

uint64_t Director::frameCount() const { return impl_->frames; }

// The clock stands still while stopped, and startAnimation() does not make up the time.
void Director::stopAnimation() { impl_->animating = false; }

void Director::startAnimation() { impl_->animating = true; }

bool Director::isAnimating() const { return impl_->animating; }

void Director::setRenderer(Renderer* renderer) { impl_->renderer = renderer; }

Renderer* Director::getRenderer() const { return impl_->renderer; }

int Director::addFrameEndHook(std::function<void(float)> hook) {
    int id = impl_->nextHookId++;
    impl_->hooks.push_back({id, std::move(hook)});
    return id;
}

void Director::removeFrameEndHook(int id) {
    auto& hooks = impl_->hooks;
    auto it = std::find_if(hooks.begin(), hooks.end(),
                           [id](const Impl::FrameEndHook& h) { return h.id == id; });
    if (it == hooks.end()) return;
    if (impl_->runningHooks) {
        it->removed = true;  // erased once the hooks of this frame have run
    } else {
        hooks.erase(it);
    }
}

bool Director::hasFrameEndHook(int id) const {
    // A hook marked for removal already counts as gone, even before it is erased.
    return std::any_of(impl_->hooks.begin(), impl_->hooks.end(),
                       [id](const Impl::FrameEndHook& h) { return h.id == id && !h.removed; });
}

// Only sets the flag: the current frame still runs to its end, and the scenes stay until reset().
void Director::end() { impl_->ended = true; }

bool Director::hasEnded() const { return impl_->ended; }

// ---- screen ----

void Director::setFrameSize(const Size& pixels) { impl_->frameSize = pixels; }

Size Director::getFrameSize() const { return impl_->frameSize; }

void Director::setDesignResolution(const Size& size, ResolutionPolicy policy) {
    impl_->designSize = size;
    impl_->policy = policy;
}

Size Director::getDesignResolution() const { return impl_->designSize; }

ResolutionPolicy Director::getResolutionPolicy() const { return impl_->policy; }

// The part of the design area that lands inside the frame. For a 1000x640 frame, a 480x320 design
// and NoBorder this is 480x307.2, and the visible origin is (0, 6.4).
Size Director::getVisibleSize() const {
    Vec2 scale = impl_->designToFrameScale();
    const Size& design = impl_->designSize;
    const Size& frame = impl_->frameSize;
    return {std::min(design.width, frame.width / scale.x),
            std::min(design.height, frame.height / scale.y)};
}

Vec2 Director::getVisibleOrigin() const {
    Size visible = getVisibleSize();
    const Size& design = impl_->designSize;
    return {(design.width - visible.width) / 2, (design.height - visible.height) / 2};
}

Rect Director::getViewport() const { return impl_->viewport(); }

void Director::setProjection2D(bool twoD) { impl_->projection2D = twoD; }

bool Director::isProjection2D() const { return impl_->projection2D; }

void Director::setDepthTest(bool on) { impl_->depthTest = on; }

bool Director::isDepthTest() const { return impl_->depthTest; }

Scheduler& Director::getScheduler() { return impl_->scheduler; }

ActionManager& Director::getActionManager() { return impl_->actionManager; }

EventDispatcher& Director::getEventDispatcher() { return impl_->eventDispatcher; }

void Director::reset() {
    Impl& d = *impl_;
    d.hooks.clear();
    // Goes before the clearing of scheduler, actions and listeners, so anything the scenes' exit
    // code adds there is removed too.
    d.dropScenes();
    d.scheduler.unscheduleAll();
    d.actionManager.removeAllActions();
    d.eventDispatcher.removeAllEventListeners();
    // A reset in the middle of a transition would otherwise leave events switched off.
    d.eventDispatcher.setEnabled(true);
    AutoreleasePool::bottom().drain();

    d.lastTransition = {};
    d.pendingTransition = {};
    d.transitionStartMicros = 0;
    d.transitionEndMicros = 0;
    d.runningTransition = {};
    d.intervalSeconds = kDefaultInterval;
    d.clockSeconds = 0;
    d.elapsedMicros = 0;
    d.frames = 0;
    d.animating = true;
    d.ended = false;
    d.frameSize = kDefaultScreen;
    d.designSize = kDefaultScreen;
    d.policy = ResolutionPolicy::ShowAll;
    d.projection2D = false;
    d.depthTest = true;
}

}  // namespace pf
