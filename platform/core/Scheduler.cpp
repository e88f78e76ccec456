/*
 * Keeps two lists of entries, per-frame node updates and keyed timers, and runs the first before
 * the second on each update. A map groups the entries by target and holds the target's paused
 * flag; a record exists only while its target has at least one entry. Callbacks may add or remove
 * entries while a pass runs, so removal just marks an entry and drops it from the map, and the
 * entry is freed once no pass or bulk removal is open. Timers add up whole microseconds, so long
 * sums do not drift as floats would.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Node.h"
#include "platform/services/NumberCast.h"

namespace pf {

namespace {

// Zero, negative and NaN times become 0, which addTimer reads as no delay or as an interval of
// every frame.
int64_t toMicros(float seconds) { return seconds > 0 ? microsFromSeconds(seconds) : 0; }

float toSeconds(int64_t micros) { return static_cast<float>(static_cast<double>(micros) / 1e6); }

}  // namespace

struct Scheduler::Impl {
    struct TargetState;

    struct Entry {
        const void* target = nullptr;
        Node* node = nullptr;  // retained around each run; null for plain targets
        TargetState* state = nullptr;  // valid while the entry is not removed
        bool isUpdate = false;
        std::string key;
        std::function<void(float)> callback;
        int64_t intervalMicros = 0;
        int64_t dueMicros = 0;          // accumulated time the next run needs
        int64_t accumulatedMicros = 0;
        bool forever = true;
        uint64_t runsLeft = 0;
        bool removed = false;
    };

    struct TargetState {
        bool paused = false;
        std::vector<Entry*> entries;
    };

    // Entries are held by pointer so that their addresses survive growth of the vector: a callback
    // may add entries while fire still uses its own.
    std::vector<std::unique_ptr<Entry>> updates;  // run first, in order of scheduling
    std::vector<std::unique_ptr<Entry>> timers;   // keyed callbacks, in order of scheduling
    // Entries point at these records, which unordered_map keeps in place when it rehashes.
    std::unordered_map<const void*, TargetState> targets;
    int holds = 0;  // open CompactionHolds
    bool hasRemoved = false;

    Entry* find(const void* target, bool isUpdate, const std::string& key) const {
        auto it = targets.find(target);
        if (it == targets.end()) return nullptr;
        for (Entry* entry : it->second.entries) {
            if (entry->isUpdate == isUpdate && (isUpdate || entry->key == key)) return entry;
        }
        return nullptr;
    }

    Entry& add(std::vector<std::unique_ptr<Entry>>& list, const void* target, Node* node,
               bool paused) {
        // try_emplace leaves an existing record alone, so the paused argument matters only for a
        // target's first entry.
        TargetState& state = targets.try_emplace(target, TargetState{paused, {}}).first->second;
        list.push_back(std::make_unique<Entry>());
        Entry& entry = *list.back();
        entry.target = target;
        entry.node = node;
        entry.state = &state;
        state.entries.push_back(&entry);
        return entry;
    }

    void addTimer(std::function<void(float)> callback, const void* target, Node* node,
                  const std::string& key, float interval, unsigned repeat, float delay,
                  bool paused) {
        if (Entry* old = find(target, false, key)) {
            paused = old->state->paused;  // replacing a callback does not change the target's state
            // May erase the target's record along with its last entry, which is why the paused
            // flag is copied first.
            remove(*old);
        }
        Entry& entry = add(timers, target, node, paused);
        entry.key = key;
        entry.callback = std::move(callback);
        entry.intervalMicros = toMicros(interval);
        int64_t delayMicros = toMicros(delay);
        // With interval 0.5 and delay 2 the runs come at 2, 2.5 and 3 seconds; without a delay, at
        // 0.5, 1 and 1.5.
        entry.dueMicros = delayMicros > 0 ? delayMicros : entry.intervalMicros;
        entry.forever = repeat == kRepeatForever;
        // A repeat of 2 means three runs in total. Not consulted when the entry runs forever.
        entry.runsLeft = static_cast<uint64_t>(repeat) + 1;
    }

    void remove(Entry& entry) {
        if (entry.removed) return;
        entry.removed = true;
        auto& list = entry.state->entries;
        list.erase(std::find(list.begin(), list.end(), &entry));
        // When this erases the record, the list reference dangles as well, so nothing below may
        // use it.
        if (list.empty()) targets.erase(entry.target);
        entry.state = nullptr;
        hasRemoved = true;
        // Outside a hold this frees the entry, so callers must not touch it afterwards.
        compactIfIdle();
    }

    // Removed entries stay in the lists while a hold is open, so a pass can keep indexing them.
    void compactIfIdle() {
        if (holds > 0 || !hasRemoved) return;
        // Cleared before anything is freed: destroying captures may call remove(), which sets it
        // again and compacts on its own.
        hasRemoved = false;
        std::vector<std::unique_ptr<Entry>> dead;
        auto moveRemoved = [&dead](std::vector<std::unique_ptr<Entry>>& list) {
            auto live = std::stable_partition(list.begin(), list.end(),
                                              [](const auto& e) { return !e->removed; });
            std::move(live, list.end(), std::back_inserter(dead));
            list.erase(live, list.end());
        };
        moveRemoved(updates);
        moveRemoved(timers);
        // `dead` is destroyed only now: a callback's captures may reach back into the scheduler.
    }

    // The removed flag is tested first because a removed entry has no state to read.
    static bool canRun(const Entry& entry) { return !entry.removed && !entry.state->paused; }

    void fire(Entry& entry, float dt) {
        RefPtr<Node> keepAlive(entry.node);
        // With repeat 1, runsLeft goes 2, 1, 0 and the second run removes the entry. This needs an
        // open hold, or the entry would be freed before its callback is called.
        if (!entry.forever && --entry.runsLeft == 0) {
            // Keep the function alive for the call: removal leaves it in place until compaction.
            remove(entry);
        }
        entry.callback(dt);
    }

    void runTimer(Entry& entry, int64_t frameMicros, float frameDt) {
        entry.accumulatedMicros += frameMicros;
        if (entry.intervalMicros == 0) {
            if (entry.accumulatedMicros < entry.dueMicros) return;  // still waiting out its delay
            // From now on the timer is due every frame; time beyond the delay is dropped, not
            // carried over.
            entry.accumulatedMicros = 0;
            entry.dueMicros = 0;
            fire(entry, frameDt);
            return;
        }
        float intervalDt = toSeconds(entry.intervalMicros);
        // Checked again on each turn, since the callback may pause or remove its own target. With
        // an interval of 100000 and 250000 accumulated it runs twice and keeps 50000 for the next
        // frame.
        while (canRun(entry) && entry.accumulatedMicros >= entry.dueMicros) {
            entry.accumulatedMicros -= entry.dueMicros;
            entry.dueMicros = entry.intervalMicros;
            fire(entry, intervalDt);
        }
    }

    // Holds removed entries in place until the outermost scope closes: while callbacks run, and
    // while several entries go at once (freeing one entry's captures may remove others).
    struct CompactionHold {
        Impl& impl;
        explicit CompactionHold(Impl& i) : impl(i) { ++impl.holds; }
        ~CompactionHold() {
            --impl.holds;
            impl.compactIfIdle();
        }
        CompactionHold(const CompactionHold&) = delete;
        CompactionHold& operator=(const CompactionHold&) = delete;
    };

    void update(int64_t frameMicros) {
        CompactionHold scope(*this);

        float frameDt = toSeconds(frameMicros);
        // Entries added during the pass sit past these counts and wait for the next frame.
        const size_t updateCount = updates.size();
        for (size_t i = 0; i < updateCount; ++i) {
            Entry& entry = *updates[i];
            if (!canRun(entry)) continue;
            RefPtr<Node> keepAlive(entry.node);
            entry.node->update(frameDt);
        }
        const size_t timerCount = timers.size();
        for (size_t i = 0; i < timerCount; ++i) {
            Entry& entry = *timers[i];
            if (canRun(entry)) runTimer(entry, frameMicros, frameDt);
        }
    }
};

Scheduler::Scheduler() : impl_(new Impl) {}

Scheduler::~Scheduler() {
    // Frees the callbacks while impl_ is still whole, since destroying their captures may call
    // back into the scheduler.
    unscheduleAll();
    delete impl_;
}

void Scheduler::schedule(std::function<void(float)> callback, const void* target,
                         const std::string& key, float interval, unsigned repeat, float delay,
                         bool paused) {
    impl_->addTimer(std::move(callback), target, nullptr, key, interval, repeat, delay, paused);
}

void Scheduler::schedule(std::function<void(float)> callback, Node* target, const std::string& key,
                         float interval, unsigned repeat, float delay, bool paused) {
    // The node is passed twice, as the address used for lookup and as the object to retain.
    impl_->addTimer(std::move(callback), target, target, key, interval, repeat, delay, paused);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    if (Impl::Entry* entry = impl_->find(target, false, key)) impl_->remove(*entry);
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    auto it = impl_->targets.find(target);
    if (it == impl_->targets.end()) return;
    // remove() erases the target's record together with its last entry.
    std::vector<Impl::Entry*> entries = it->second.entries;
    Impl::CompactionHold scope(*impl_);
    for (Impl::Entry* entry : entries) impl_->remove(*entry);
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return impl_->find(target, false, key) != nullptr;
}

void Scheduler::scheduleUpdate(Node* target, bool paused) {
    // A second call for the same node changes neither its place in the order nor its paused state.
    if (!target || impl_->find(target, true, {})) return;
    Impl::Entry& entry = impl_->add(impl_->updates, target, target, paused);
    entry.isUpdate = true;
}

void Scheduler::unscheduleUpdate(Node* target) {
    if (Impl::Entry* entry = impl_->find(target, true, {})) impl_->remove(*entry);
}

bool Scheduler::isUpdateScheduled(const Node* target) const {
    return impl_->find(target, true, {}) != nullptr;
}

// Stops updates and timers alike. A target without entries has no record, so pausing it is not
// remembered.
void Scheduler::pauseTarget(const void* target) {
    auto it = impl_->targets.find(target);
    if (it != impl_->targets.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    auto it = impl_->targets.find(target);
    if (it != impl_->targets.end()) it->second.paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto it = impl_->targets.find(target);
    return it != impl_->targets.end() && it->second.paused;
}

// Marks the entries directly instead of calling remove() for each, because all target records go
// at once. During a pass the entries stay in the lists until its hold closes.
void Scheduler::unscheduleAll() {
    for (auto* list : {&impl_->updates, &impl_->timers}) {
        for (auto& entry : *list) {
            entry->removed = true;
            entry->state = nullptr;
        }
    }
    impl_->targets.clear();
    impl_->hasRemoved = true;
    impl_->compactIfIdle();
}

// Negative time counts as 0; such a frame still runs node updates and interval 0 timers that are
// past their delay.
void Scheduler::update(int64_t elapsedMicros) { impl_->update(std::max<int64_t>(elapsedMicros, 0)); }

}  // namespace pf
