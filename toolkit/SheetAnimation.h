// A sprite that plays a sprite sheet: one image of equally sized frames in rows, whose frame
// size, count, timing, looping and play order are written in the file's own name, after its
// first "anim_", as pieces joined by "_":
//
//   width _ height _ count [_ seconds per frame [_ loop flag [_ [play order]]]]
//
// e.g. "coin_anim_48_48_8_0.04.png" (8 frames of 48 x 48, 0.04 s each, once) or
// "wait_anim_36_36_6_0.1_1_[0,0,1].png" (6 frames, 0.1 s, endless, frames 0, 0, 1). Frames are
// numbered from the image's top-left, left to right, then row by row downwards. Callers may
// change the timing, looping, order and end call-back before playing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Sprite.h"

class SheetAnimation : public pf::Sprite {
public:
    // The whole image with nearest-neighbour sampling, showing frame 0 of a sheet; null when
    // the image cannot be loaded.
    static SheetAnimation* create(const std::string& fileName);
    // Reads the frame grid and timing from the name; `create` calls it.
    void initSheet(const std::string& fileName);

    // Plays the frames of playOrder, `delay` seconds each, then runs endCallback; endlessly
    // when isLoop is set. Stops every other action of the sprite first, so a second call
    // restarts. Entries that name no frame are skipped; with none left nothing changes.
    void runAnimation();
    // The same, running `perFrame` each time a frame has been shown.
    void runAnimation(const std::function<void()>& perFrame);

    // The lowest number of a frame showing the current texture rectangle; -1 when none does.
    int getCurrentAnimationIndex() const;

    std::string fileName;
    std::vector<pf::Rect> frameRects;  // texture pixels, frame 0 first
    bool isLoop = false;
    float delay = 0.2f;  // seconds per frame
    std::vector<int> playOrder;
    // The name holds at least width, height and count: callers test this before treating the
    // sprite as an animation.
    bool isReady = false;
    std::function<void()> endCallback;

protected:
    SheetAnimation() = default;

private:
    void buildFrames(float imageWidth, const pf::Size& frameSize, int count, bool withOrder);
};
