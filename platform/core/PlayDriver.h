// Plays the engine the way a host and a player do: frames on the virtual clock, taps at design
// points at chosen frames, and a look at what the game recorded (the engine log, the calls into
// the Java activity, the two sound logs). Tests and the desktop runner's scripted frames use it.
//
// Frames are numbered from 1 in the order the driver runs them; frame() is the number of the last
// one run (0 before the first). The driver counts every frame it asks the director for, also
// while the director ignores frames (in the background), so a frame limit always ends a run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/services/JavaBridge.h"

namespace pf {

// A real touch arrives in screen pixels, from the frame's top-left corner with y pointing down;
// the host turns it into a design point through the director's viewport. These are that
// conversion and its reverse.
Vec2 designToScreen(const Vec2& designPoint);
Vec2 screenToDesign(const Vec2& screenPixel);

class PlayDriver {
public:
    // ---- frames ----
    // Runs `count` frames of the animation interval.
    void runFrames(int count);
    // Runs frames until `done` holds, asking before the first frame and after each one. False when
    // it still does not hold after `frameLimit` frames, so a wait that would hang ends instead.
    bool runUntil(const std::function<bool()>& done, int frameLimit);
    int frame() const { return frame_; }
    // Runs after every frame the driver runs; a host draws there.
    std::function<void()> afterFrame;

    // ---- taps ----
    // A finger down and up at the design point at the start of frame `frameNumber`, before that
    // frame's updates. A frame that has already run is refused with a log line.
    void tapAt(int frameNumber, const Vec2& designPoint);
    // A finger down and up at once. The point goes to the screen and back as a real touch would;
    // one that is not on the screen cannot be touched: false, with a log line, and nothing sent.
    bool tap(const Vec2& designPoint);

    // ---- what the game recorded ----
    const std::vector<std::string>& logLines() const;
    bool logged(const std::string& fragment) const;
    const std::vector<JavaCall>& javaCalls() const;
    // Both sound logs merged in the order things happened, one line each: "stream played NAME",
    // "effect stopped PATH", "kit suspended"; names as the logs hold them.
    std::vector<std::string> soundEvents() const;
    // Empties the engine log, the record of Java calls and both sound logs.
    void clearRecords();

private:
    struct ScheduledTap {
        int frame;
        Vec2 point;
    };

    void runOneFrame();

    std::vector<ScheduledTap> taps_;  // by frame, then in the order they were scheduled
    int frame_ = 0;
};

}  // namespace pf
