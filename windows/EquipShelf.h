// The equipment window's shelf in motion: the horizontal table of pieces scrolls like a carousel
// and always comes to rest with one piece in the equip spot. Each frame `tick` drives the shelf's
// own glides, snaps a drag or a fling onto the nearest piece and clicks "roll.mp3" as pieces pass
// the middle; a tap moves it by one or two pieces, to a piece of the dot row, or equips at the
// spot. The window builds the shelf and shows the piece that comes to the middle.
#pragma once

#include "platform/core/Types.h"

class EquipWindow;

namespace pf {
class Touch;
}

class EquipShelf {
public:
    // A drag or fling step at most this long ends in a snap.
    static constexpr float kSnapDistance = 12;
    static constexpr float kSnapSpeed = 12;
    // A touch that stays this close to where it began is a tap.
    static constexpr float kTapSlop = 20;

    explicit EquipShelf(EquipWindow& window) : window(window) {}

    // The content offset that puts entry `index` in the equip spot.
    pf::Vec2 offsetOf(long index) const;
    // One step of a glide of `speed` points towards `target`; true on arrival.
    bool moveContentOffset(const pf::Vec2& target, float speed);
    // Glides to a piece other than the current one, and shows it.
    void goTo(long index);
    // The opening glide to the worn piece, which makes no roll sound; without one the first
    // piece shows.
    void startOpeningGlide(long wornIndex);
    void tick();

    void onTouchBegan(const pf::Touch& touch);
    void onTouchMoved(const pf::Touch& touch);
    void onTouchEnded(const pf::Touch& touch);
    // A cancelled touch is no tap; the shelf snaps as after a lift.
    void onTouchCancelled();

    bool autoScrolling = false;
    pf::Vec2 autoScrollTarget;
    float autoScrollSpeed = 0;
    bool touching = false;
    bool tapCandidate = false;
    pf::Vec2 touchStart;
    // -1 idle, 0 coasting, 1 snapping, 2 snapping after coasting.
    int snapState = -1;
    pf::Vec2 rememberedScrollDistance;
    pf::Vec2 lastContentOffset;
    // Above 0 while the opening glide runs, which makes no roll sound.
    int rollSoundCounter = -1;

private:
    long centreIndex() const;
    void snapStep(long centre);
    void stopAtTheEnds(long centre);
    void clampOffset();
    void rollSoundStep();
    // False when the tap is left alone altogether.
    bool tapAt(const pf::Vec2& point);
    void tapDotBand(const pf::Vec2& point);
    void tapBesideTheSpot(const pf::Vec2& point);

    EquipWindow& window;
};
