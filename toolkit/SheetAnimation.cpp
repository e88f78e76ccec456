/*
 * Turns the numbers in an image's file name into frame rectangles and animates by switching the
 * sprite's texture rectangle. The image is loaded first, because the grid is checked against its
 * size; then the name is parsed and the rectangles and play order are built. Playing converts the
 * order into a chain of callbacks and delays. It reads the public fields at that moment, so a
 * change to them takes effect at the next run.
 */
#include "toolkit/SheetAnimation.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/actions/Actions.h"
#include "platform/services/Log.h"
#include "text/TagString.h"

namespace {

constexpr float kDefaultDelay = 0.2f;

// Frames that start inside the image: a row holds frames until one starts at or past the
// image's right edge, and rows go down until one starts at or past its bottom.
double framesInImage(const pf::Size& image, const pf::Size& frame) {
    // An image of 100 x 50 with frames of 48 x 48 gives 3 columns (starting at 0, 48 and 96) and 2
    // rows (0 and 48), so 6 frames; the last column and row reach past the edge.
    return std::ceil(double(image.width) / frame.width) * std::ceil(double(image.height) / frame.height);
}

std::vector<int> readPlayOrder(std::string piece) {
    piece.erase(std::remove_if(piece.begin(), piece.end(), [](char c) { return c == '[' || c == ']'; }),
                piece.end());
    return CF::toVectorInt(piece);
}

}  // namespace

SheetAnimation* SheetAnimation::create(const std::string& fileName) {
    SheetAnimation* sheet = pf::autoreleasedIfInitialised(
        new SheetAnimation(), [&](SheetAnimation& s) { return s.initWithFile(fileName); });
    if (sheet) sheet->initSheet(fileName);
    return sheet;
}

void SheetAnimation::initSheet(const std::string& name) {
    fileName = name;
    isLoop = false;
    delay = kDefaultDelay;
    isReady = false;
    playOrder.clear();
    frameRects.clear();
    setNearestNeighbour(true);

    const std::vector<std::string> pieces = CF::toVectorString(CF::getTagValue(name, "anim_", "\n"), "_");
    // Too few pieces: the sprite stays a plain picture showing the whole image, with isReady
    // false.
    if (pieces.size() < 3) return;
    const pf::Size frameSize(CF::toFloat(pieces[0]), CF::toFloat(pieces[1]));
    // Written as a negation so that a size that is not a number fails too. It also keeps zero out
    // of the divisions in framesInImage.
    if (!(frameSize.width >= 1 && frameSize.height >= 1)) {
        pf::Log::write("sheet frames smaller than a pixel:%s", name.c_str());
        return;
    }
    int count = CF::toInt(CF::eraseTagRight(pieces[2], "."));
    const pf::Size image = getTexture()->getContentSize();
    const double fitting = framesInImage(image, frameSize);
    // Keeps every rectangle's start inside the image and bounds the list: where 6 frames fit, a
    // count of 8 from the name is lowered to 6.
    if (count > fitting) {
        count = int(std::min(fitting, double(INT_MAX)));
        pf::Log::write("sheet holds only %d frames:%s", count, name.c_str());
    }
    if (pieces.size() >= 4) delay = CF::toFloat(pieces[3]);
    if (pieces.size() >= 5) isLoop = CF::toInt(pieces[4]) != 0;
    // A sixth piece replaces the plain order 0, 1, 2 and so on, which buildFrames otherwise
    // writes.
    const bool explicitOrder = pieces.size() >= 6;
    if (explicitOrder) playOrder = readPlayOrder(pieces[5]);

    buildFrames(image.width, frameSize, count, !explicitOrder);
    isReady = true;
}

void SheetAnimation::buildFrames(float imageWidth, const pf::Size& frameSize, int count, bool withOrder) {
    setTextureRect(pf::Rect({0, 0}, frameSize));
    int perRow = 0;  // unknown until a frame would start past the image's right edge
    for (int t = 0; t < count; ++t) {
        // The row length is found on the way. With an image 100 wide and frames of 48, frames 0 to
        // 2 start at 0, 48 and 96; frame 3 would start at 144, so perRow becomes 3 and frame 3
        // goes to (0, 48).
        if (perRow == 0 && frameSize.width * float(t) >= imageWidth) perRow = t;
        const pf::Vec2 corner = perRow == 0
                                    ? pf::Vec2(frameSize.width * float(t), 0)
                                    : pf::Vec2(frameSize.width * float(t % perRow),
                                               frameSize.height * float(t / perRow));
        frameRects.emplace_back(corner, frameSize);
        if (withOrder) playOrder.push_back(t);
    }
}

void SheetAnimation::runAnimation() { runAnimation({}); }

void SheetAnimation::runAnimation(const std::function<void()>& perFrame) {
    std::vector<pf::FiniteAction*> steps;
    for (int frame : playOrder) {
        if (frame < 0 || size_t(frame) >= frameRects.size()) continue;
        const pf::Rect rect = frameRects[size_t(frame)];
        // The rectangle is captured by value, so rebuilding frameRects during play does not
        // disturb a running pass.
        steps.push_back(pf::act::callback([this, rect] { setTextureRect(rect); }));
        if (perFrame) steps.push_back(pf::act::callback(perFrame));
        steps.push_back(pf::act::delay(delay));
    }
    if (steps.empty()) return;
    // Part of the pass itself, so a looping animation runs it at the end of every round.
    if (endCallback) steps.push_back(pf::act::callback(endCallback));
    stopAllActions();
    pf::FiniteAction* pass = pf::act::sequence(steps);
    runAction(isLoop ? static_cast<pf::Action*>(pf::act::repeatForever(pass)) : pass);
}

// Compares whole rectangles, so a texture rectangle set from elsewhere that matches no frame gives
// -1.
int SheetAnimation::getCurrentAnimationIndex() const {
    const auto shown = std::find(frameRects.begin(), frameRects.end(), getTextureRect());
    return shown == frameRects.end() ? -1 : int(shown - frameRects.begin());
}
