/*
 * Drives the engine one frame at a time, feeds it taps and reads back what the game logged.
 * Scheduled taps wait in a list sorted by frame; running a frame advances the counter, sends the
 * taps that have come due, steps the director and then calls the host's hook. A tap passes through
 * the design-to-screen conversion and back before it reaches the event dispatcher. The records
 * live in the log, Java and audio services, not in the driver, so clearing them clears them for
 * other readers too.
 */
#include "platform/core/PlayDriver.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/audio/AudioKit.h"
#include "platform/audio/SoundEffects.h"
#include "platform/core/Director.h"
#include "platform/services/Log.h"

namespace pf {

namespace {

// Pixels per design unit along each axis.
Vec2 viewportScale() {
    const Director& director = Director::instance();
    const Size design = director.getDesignResolution();
    const Rect viewport = director.getViewport();
    // A viewport 1280 pixels wide over a design 640 units wide gives 2 for x; y is worked out
    // separately, so the two may differ. The design size must not be zero.
    return {viewport.size.width / design.width, viewport.size.height / design.height};
}

// Tests against the whole frame, not the viewport, so a point in a border beside the viewport
// still counts as on the screen.
bool isOnScreen(const Vec2& pixel) {
    const Size frame = Director::instance().getFrameSize();
    return Rect(0, 0, frame.width, frame.height).contains(pixel);
}

const char* nameOf(AudioEvent event) {
    switch (event) {
        case AudioEvent::Played: return "stream played";
        case AudioEvent::Paused: return "stream paused";
        case AudioEvent::Resumed: return "stream resumed";
        case AudioEvent::Stopped: return "stream stopped";
        case AudioEvent::Finished: return "stream finished";
        case AudioEvent::KitSuspended: return "kit suspended";
        case AudioEvent::KitResumed: return "kit resumed";
    }
    return "stream ?";
}

const char* nameOf(SoundEffects::Event event) {
    switch (event) {
        case SoundEffects::Event::Played: return "effect played";
        case SoundEffects::Event::Paused: return "effect paused";
        case SoundEffects::Event::Resumed: return "effect resumed";
        case SoundEffects::Event::Stopped: return "effect stopped";
        case SoundEffects::Event::Finished: return "effect finished";
    }
    return "effect ?";
}

std::string withName(const char* event, const std::string& name) {
    return name.empty() ? event : std::string(event) + " " + name;
}

}  // namespace

Vec2 designToScreen(const Vec2& designPoint) {
    const Director& director = Director::instance();
    const Rect viewport = director.getViewport();
    const Vec2 scale = viewportScale();
    // Design y points up and screen y down, hence the subtraction from the frame height. With a
    // frame 800 high, a viewport starting at y 100 and a scale of 2, design y 50 becomes 800 -
    // (100 + 100) = 600.
    return {viewport.origin.x + designPoint.x * scale.x,
            director.getFrameSize().height - (viewport.origin.y + designPoint.y * scale.y)};
}

Vec2 screenToDesign(const Vec2& screenPixel) {
    const Director& director = Director::instance();
    const Rect viewport = director.getViewport();
    const Vec2 scale = viewportScale();
    return {(screenPixel.x - viewport.origin.x) / scale.x,
            (director.getFrameSize().height - screenPixel.y - viewport.origin.y) / scale.y};
}

// ---- frames ----

void PlayDriver::runFrames(int count) {
    for (int i = 0; i < count; ++i) runOneFrame();
}

bool PlayDriver::runUntil(const std::function<bool()>& done, int frameLimit) {
    for (int i = 0; i < frameLimit; ++i) {
        if (done()) return true;
        runOneFrame();
    }
    // Asks once more so that a condition met by the last frame counts; a limit of 0 runs no frame
    // and just asks.
    return done();
}

void PlayDriver::runOneFrame() {
    // Counted first, so a tap set for frame 4 is due when the counter goes from 3 to 4, and a
    // callback in that frame can no longer schedule one for frame 4.
    ++frame_;
    // Taken out before they are sent: a tap's callbacks may schedule further taps.
    auto firstLater = std::find_if(taps_.begin(), taps_.end(), [this](const ScheduledTap& t) { return t.frame > frame_; });
    const std::vector<ScheduledTap> due(taps_.begin(), firstLater);
    taps_.erase(taps_.begin(), firstLater);
    for (const ScheduledTap& scheduled : due) tap(scheduled.point);

    Director::instance().stepFrame();
    if (afterFrame) afterFrame();
}

// ---- taps ----

void PlayDriver::tapAt(int frameNumber, const Vec2& designPoint) {
    if (frameNumber <= frame_) {
        Log::write("play: tap for frame %d refused at frame %d", frameNumber, frame_);
        return;
    }
    // upper_bound lands after taps of the same frame, which keeps the list sorted and equal frames
    // in scheduling order; runOneFrame relies on this to take the due taps as a prefix.
    auto later = std::upper_bound(taps_.begin(), taps_.end(), frameNumber,
                                  [](int frame, const ScheduledTap& t) { return frame < t.frame; });
    taps_.insert(later, {frameNumber, designPoint});
}

bool PlayDriver::tap(const Vec2& designPoint) {
    const Vec2 pixel = designToScreen(designPoint);
    if (!isOnScreen(pixel)) {
        Log::write("play: tap at %g,%g is off the screen", designPoint.x, designPoint.y);
        return false;
    }
    Director::instance().getEventDispatcher().tap(screenToDesign(pixel));
    return true;
}

// ---- what the game recorded ----

const std::vector<std::string>& PlayDriver::logLines() const { return Log::lines(); }

bool PlayDriver::logged(const std::string& fragment) const { return Log::contains(fragment); }

const std::vector<JavaCall>& PlayDriver::javaCalls() const { return JavaBridge::calls(); }

std::vector<std::string> PlayDriver::soundEvents() const {
    std::vector<std::pair<std::uint64_t, std::string>> events;
    for (const AudioLogEntry& entry : AudioKit::log()) events.emplace_back(entry.order, withName(nameOf(entry.event), entry.name));
    for (const SoundEffects::LogEntry& entry : SoundEffects::instance().log())
        events.emplace_back(entry.order, withName(nameOf(entry.event), entry.path));
    // Pairs compare by order number first, which interleaves the two logs; equal numbers would
    // fall back to the text.
    std::sort(events.begin(), events.end());
    std::vector<std::string> lines;
    for (auto& [order, line] : events) lines.push_back(std::move(line));
    return lines;
}

// Leaves the frame counter and the scheduled taps as they are.
void PlayDriver::clearRecords() {
    Log::clear();
    JavaBridge::clearCalls();
    AudioKit::clearLog();
    SoundEffects::instance().clearLog();
}

}  // namespace pf
