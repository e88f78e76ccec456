// Timed callbacks keyed by (target, key), run by the director at the start of each frame.
//
// An interval callback runs once per whole elapsed interval (catching up within one frame) and
// always receives its interval as the time step; interval 0 runs once per frame with the frame's
// time step. Times are kept in microseconds.
//
// Timing: the first run comes after `delay` when one is given, otherwise after one interval;
// later runs come every interval. A callback scheduled during a pass (from inside another
// callback) starts counting with the next frame. Scheduling a key again replaces the old
// callback and restarts its timing. On its last run a callback is already unscheduled, so it
// may schedule itself again under the same key.
//
// Pausing is per target: the `paused` argument sets the target's state when it has no schedules
// yet; otherwise the target keeps its current state. Time does not pass for a paused target.
// Unscheduling (anything, from anywhere, also from inside a callback) takes effect at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace pf {

class Node;

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = 0xffffffffu;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // `repeat` counts runs after the first; `delay` postpones the first run.
    void schedule(std::function<void(float)> callback, const void* target, const std::string& key,
                  float interval, unsigned repeat, float delay, bool paused);
    // The same for a node, which is retained while its callback runs: a callback that removes
    // its own node from the scene finishes safely.
    void schedule(std::function<void(float)> callback, Node* target, const std::string& key,
                  float interval, unsigned repeat, float delay, bool paused);
    void unschedule(const std::string& key, const void* target);
    void unscheduleAllForTarget(const void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    // Node::update every frame, before the keyed callbacks, in the order the nodes were
    // scheduled; the node is retained while its update runs.
    void scheduleUpdate(Node* target, bool paused);
    void unscheduleUpdate(Node* target);
    bool isUpdateScheduled(const Node* target) const;
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;
    void unscheduleAll();

    void update(int64_t elapsedMicros);

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace pf
