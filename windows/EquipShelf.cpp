/*
 * Moves the equipment window's row of pieces so that one of them comes to rest in the middle, and
 * keeps the selection in step with it. The touch handlers and `goTo` mostly set state, and `tick`
 * does the moving: it carries on a glide towards a chosen piece, or else snaps to a piece once the
 * finger is up. A glide has priority, and while it lasts the middle piece does not change the
 * selection. List, table and selected index belong to `window`; the glide, snap and sound states
 * are kept here.
 */
#include "windows/EquipShelf.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Touch.h"
#include "toolkit/CTableView.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "windows/EquipWindow.h"
#include "windows/WindowFrame.h"

namespace {

// Taps this close to an edge jump two pieces.
constexpr float kEdgeZone = EquipWindow::kCellWidth * 0.3f;
// A glide to a piece starts at this speed and gains this much for every piece on the way.
constexpr float kGlideBaseSpeed = 20;
constexpr float kGlideSpeedPerPiece = 5;

}  // namespace

// The table offset that puts the middle of this entry at the rest position. Offsets fall as the
// index rises: with two spacers, index 2 gives -0.5 cell widths and index 4 gives -2.5.
pf::Vec2 EquipShelf::offsetOf(long index) const {
    return {-EquipWindow::kCellWidth * (float(index - window.spacerCount) + 0.5f), 0};
}

// One step of `speed` points towards the target, true once it is reached. The last step is cut to
// land exactly: from -100 to -130 at speed 25 it sets -125, then -130 instead of -150. A missing
// table counts as arrived, so a caller does not wait for ever.
bool EquipShelf::moveContentOffset(const pf::Vec2& target, float speed) {
    if (!window.tableView) return true;
    pf::Vec2 offset = window.tableView->getContentOffset();
    if (offset.x == target.x) return true;
    const bool rightwards = target.x > offset.x;
    offset.x += rightwards ? speed : -speed;
    const bool arrived = rightwards ? offset.x >= target.x : offset.x <= target.x;
    window.tableView->setContentOffset(arrived ? pf::Vec2(target.x, offset.y) : offset);
    return arrived;
}

void EquipShelf::goTo(long index) {
    if (index == window.currentIndex || !window.isPiece(index)) return;
    autoScrolling = true;
    autoScrollTarget = offsetOf(index);
    // Farther pieces are approached faster: from index 4 to 7 it is 3 * 5 + 20 = 35 points a step.
    // The distance is taken before `updateContent` is given the new index.
    autoScrollSpeed = float(std::labs(window.currentIndex - index)) * kGlideSpeedPerPiece + kGlideBaseSpeed;
    window.updateContent(index);
}

void EquipShelf::startOpeningGlide(long wornIndex) {
    rollSoundCounter = -1;
    if (wornIndex < 0) {
        window.updateContent(window.firstPiece());
        return;
    }
    // Mutes the roll sound during the opening glide. `tick` sets 0 on arrival, and `rollSoundStep`
    // turns that into -1, sound on, at the next movement it sees without playing anything.
    rollSoundCounter = 1;
    autoScrolling = true;
    autoScrollTarget = offsetOf(wornIndex);
    autoScrollSpeed = float(wornIndex - window.firstPiece()) * kGlideSpeedPerPiece + kGlideBaseSpeed;
    window.updateContent(wornIndex);
}

void EquipShelf::tick() {
    if (!window.tableView) return;
    if (autoScrolling) {
        if (moveContentOffset(autoScrollTarget, autoScrollSpeed)) {
            if (rollSoundCounter >= 1) rollSoundCounter = 0;
            autoScrolling = false;
        }
    } else {
        const long centre = centreIndex();
        if (!touching) snapStep(centre);
        // The selection follows the piece in the middle, under the finger too.
        if (window.isPiece(centre) && centre != window.currentIndex) window.updateContent(centre);
    }
    // The offset is corrected before the cells are scaled and the sound is decided, so both work
    // from the position that will be shown.
    clampOffset();
    window.scaleCells();
    rollSoundStep();
}

long EquipShelf::centreIndex() const {
    const std::vector<pf::TableViewCell*> cells = window.tableView->getCells();
    // With the row at rest, as many cells lie left of the middle as there are spacers, so the cell
    // at that place is the centre one. With too few cells the index falls back to spacerCount.
    if (cells.size() <= size_t(window.spacerCount)) return window.spacerCount;
    return long(cells[size_t(window.spacerCount)]->getIdx());
}

void EquipShelf::snapStep(long centre) {
    pf::Vec2 target = offsetOf(centre);
    const pf::Vec2 offset = window.tableView->getContentOffset();
    const float distance = std::fabs(window.tableView->getScrollDistance().x);
    // State -1 is idle and 0 waits for a fling to slow down. Adding 2 at low speed gives 1 after a
    // slow drag and 2 after a fling, and the table's own scrolling is stopped so it does not work
    // against the snap.
    if ((snapState == -1 || snapState == 0) && offset.x != target.x) {
        if (distance > kSnapDistance) {
            snapState = 0;
        } else {
            snapState += 2;
            rememberedScrollDistance = window.tableView->getScrollDistance();
            window.tableView->stopContainerAction();
        }
    }
    if (snapState == 1 || snapState == 2) {
        // A fling that slowed down past the middle of a piece carries on to the next one; a slow
        // drag settles on the piece in the middle.
        if (snapState == 2 && rememberedScrollDistance.x < 0 && offset.x < target.x) {
            // The target is worked out anew on each tick. Once the next piece has become the
            // centre, the offset lies before that piece's middle, so this branch no longer applies
            // and the same piece stays the target.
            target = offsetOf(centre + 1);
        } else if (snapState == 2 && rememberedScrollDistance.x > 0 && offset.x > target.x) {
            target = offsetOf(centre - 1);
        }
        if (moveContentOffset(target, kSnapSpeed)) {
            snapState = -1;
            rememberedScrollDistance = pf::Vec2();
        }
    }
    stopAtTheEnds(centre);
}

void EquipShelf::stopAtTheEnds(long centre) {
    const float scrollX = window.tableView->getScrollDistance().x;
    // The remembered distance comes first because the table's own scrolling may already be
    // stopped. With the last piece at -300, the offset at -290 and a distance of -15, the next
    // step would reach -305, so the row is stopped at -300.
    const float v = rememberedScrollDistance.x != 0 ? rememberedScrollDistance.x : scrollX;
    const pf::Vec2 now = window.tableView->getContentOffset();
    long stop = -1;
    if (scrollX < 0 || rememberedScrollDistance.x < 0) {
        if (centre == window.lastPiece() && now.x + v <= offsetOf(window.lastPiece()).x) stop = window.lastPiece();
    } else if (scrollX > 0 || rememberedScrollDistance.x > 0) {
        if (centre == window.firstPiece() && now.x + v >= offsetOf(window.firstPiece()).x) stop = window.firstPiece();
    }
    if (stop < 0) return;
    snapState = -1;
    rememberedScrollDistance = pf::Vec2();
    window.tableView->stopContainerAction();
    window.tableView->setContentOffset(offsetOf(stop));
}

void EquipShelf::clampOffset() {
    const pf::Vec2 offset = window.tableView->getContentOffset();
    // The last piece gives the lower bound because offsets fall with the index. std::clamp
    // requires its bounds in order, so the reversed case is handled apart.
    const float low = offsetOf(window.lastPiece()).x;
    const float high = offsetOf(window.firstPiece()).x;
    // A window.list of spacers only has its last piece before its first: it rests on the first.
    const float x = low > high ? high : std::clamp(offset.x, low, high);
    if (x != offset.x) window.tableView->setContentOffset({x, offset.y});
}

void EquipShelf::rollSoundStep() {
    const pf::Vec2 offset = window.tableView->getContentOffset();
    if (offset == lastContentOffset) return;
    const long first = std::max(long(std::fabs(offset.x / EquipWindow::kCellWidth) - 2), 0L);
    if (first < long(window.list.size())) {
        if (rollSoundCounter == 0) {
            rollSoundCounter = -1;
        } else if (rollSoundCounter < 0) {
            for (long k = first; k < long(window.list.size()); ++k) {
                const float t = offsetOf(k).x;
                const float last = lastContentOffset.x;
                // True when an entry's rest offset was reached or passed since the last tick. The
                // old offset itself is excluded, so leaving a rest position does not sound again.
                // Several entries passed in one tick make one sound.
                if ((offset.x <= t && t < last) || (offset.x >= t && t > last)) {
                    CF::playSystemEffect(sysfile::kRollSound);
                    break;
                }
            }
        }
    }
    lastContentOffset = offset;
}

// ---- touches ----

void EquipShelf::onTouchBegan(const pf::Touch& touch) {
    touching = true;
    // Drops a snap in progress so the finger can move the row freely; a running glide is not
    // cancelled. A touch also ends the muting of the opening glide.
    snapState = -1;
    tapCandidate = true;
    rollSoundCounter = -1;
    touchStart = touch.getLocation();
}

void EquipShelf::onTouchMoved(const pf::Touch& touch) {
    if (tapCandidate && touch.getLocation().distance(touchStart) > kTapSlop) tapCandidate = false;
}

void EquipShelf::onTouchEnded(const pf::Touch& touch) {
    // Counts the last position too, so a finger that lifts beyond the slop is not taken for a tap.
    onTouchMoved(touch);
    touching = false;
    if (!tapCandidate) return;
    if (!tapAt(touch.getLocation())) return;
    // Stops the table's own scrolling, which would otherwise pull against the glide the tap may
    // have started.
    if (window.tableView) window.tableView->stopContainerAction();
    tapCandidate = false;
}

void EquipShelf::onTouchCancelled() {
    touching = false;
    tapCandidate = false;
}

bool EquipShelf::tapAt(const pf::Vec2& p) {
    if (window.dotBandRect.contains(p)) {
        tapDotBand(p);
    } else if (window.equipSpotRect.contains(p)) {
        // A view-only shelf leaves a tap on the spot alone, scrolling included.
        if (!window.canEquip) return false;
        window.tapEquipSpot();
    } else if (p.y > windowframe::kBottomBarHeight) {
        tapBesideTheSpot(p);
    }
    return true;
}

// A dot's piece, or beside the row the first or the last piece.
void EquipShelf::tapDotBand(const pf::Vec2& p) {
    const long first = window.firstPiece();
    if (!window.dotRowRect.contains(p)) {
        goTo(p.x < window.getContentSize().width * 0.5f ? first : window.lastPiece());
        return;
    }
    const pf::Rect& row = window.dotRowRect;
    // The row spans all list entries, spacers included, so a dot's place is a list index. With 9
    // entries over 160 points the step is 20, and a tap at 47 gives 47 / 20 + 0.5, cut to 2. The
    // clamp then moves a spacer's index to the closest piece.
    const float step = row.size.width / float(long(window.list.size()) - 1);
    const long nearest = step > 0 ? long((p.x - row.origin.x) / step + 0.5f) : first;
    goTo(std::clamp(nearest, first, std::max(window.lastPiece(), first)));
}

// Two pieces on near an edge, else one towards the side tapped.
void EquipShelf::tapBesideTheSpot(const pf::Vec2& p) {
    const float width = window.getContentSize().width;
    const float middle = width * 0.5f;
    const long current = window.currentIndex;
    if (p.x <= kEdgeZone) {
        goTo(std::max(current - 2, window.firstPiece()));
    } else if (p.x >= width - kEdgeZone) {
        goTo(std::min(current + 2, window.lastPiece()));
    } else if (p.x < middle) {
        // Needs no limit here, as `goTo` ignores an index that is not a piece; the jumps of two
        // are limited so that they still reach the end piece.
        goTo(current - 1);
    } else if (p.x > middle) {
        goTo(current + 1);
    }
}
