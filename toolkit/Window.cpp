/*
 * Builds a panel from two layers: a background, inset by the margin, with the fill colour, frame
 * and scan lines, and above it a content layer of the full size. Creation loads the atlas, sets
 * the size, derives the frame parameters from it and only then builds the layers, as each step
 * reads what the earlier ones left. Dividing lines are added to the background under the frame's
 * tag, so recolouring the frame recolours them as well.
 */
#include "toolkit/Window.h"

#include "platform/core/Ref.h"
#include "platform/graphics/NineSlice.h"
#include "platform/graphics/SpriteFrame.h"
#include "platform/services/Log.h"
#include "toolkit/BackGround.h"
#include "toolkit/Labels.h"
#include "toolkit/MenuAtlas.h"

namespace {

constexpr pf::Color3B kFrameColor = CF::kTextColor;
constexpr const char* kScanLineTile = "background/line_64x64.png";
const pf::Color4B kScanLineColor(0, 0, 0, 16);

// The frame made from the parameters' sprite frame; null, silently, when the atlas lacks it.
pf::NineSlice* createFrame(const Window::PARAM& param) {
    if (!pf::SpriteFrameCache::instance().getSpriteFrame(param.frameName)) return nullptr;
    return pf::NineSlice::createWithSpriteFrameName(param.frameName, param.capInsets);
}

}  // namespace

// textOrigin is measured down from the top edge: a panel 100 high gives (15, 86). It depends on
// the size passed in, so a panel resized later needs this call again.
void Window::PARAM::setFrame(Frame kind, const pf::Size& panelSize) {
    const bool thin = kind == FRAME_THIN;
    frame = kind;
    frameName = thin ? "frame/2.png" : "frame/1.png";
    capInsets = pf::Rect(10, 10, 10, 10);
    border = thin ? 2 : 4;
    margin = 2;
    textOrigin = pf::Vec2(15, panelSize.height - 14);
}

Window* Window::create(const pf::Color4B& color, float width, float height, Frame frame) {
    Window* window = pf::autoreleasedIfInitialised(new Window(), [](Window& w) { return w.init(); });
    if (!window) return nullptr;
    window->setContentSize({width, height});
    window->param.setFrame(frame, window->getContentSize());
    window->initWindow(color);
    return window;
}

bool Window::init() {
    if (!Layer::init()) return false;
    // Loaded before any frame is built, because createFrame finds frames only in the cache.
    menuAtlas::load();
    return true;
}

void Window::initWindow(const pf::Color4B& color) {
    initVisual(color);
    initContent();
}

void Window::initVisual(const pf::Color4B& color) {
    const pf::Size size = getContentSize();
    backgroundLayer = pf::ColorLayer::create(color);
    addChild(backgroundLayer, 1);
    fitBackgroundLayer();

    pf::NineSlice* frame = createFrame(param);
    // Falls back to the thick frame. setFrame rewrites all the parameters, so border and frame
    // name describe the frame really shown (a border of 2 becomes 4), and the background is fitted
    // again because its inset comes from them.
    if (!frame) {
        param.setFrame(FRAME_THICK, size);
        frame = createFrame(param);
        fitBackgroundLayer();
    }
    if (frame) {
        frame->setPreferredSize(size);
        frame->setAnchorPoint({0, 0});
        // The frame is a child of the inset background. Moving it back by the margin, from (2, 2)
        // to the window's corner, lets it cover the full window size.
        frame->setPosition(-float(param.margin), -float(param.margin));
        frame->setColor(kFrameColor);
        backgroundLayer->addChild(frame, Zs::FRAME, Tags::FRAME);
    } else {
        // The name logged is the thick frame's, since the fallback has replaced the one first
        // asked for.
        pf::Log::write("missing sprite frame:%s", param.frameName.c_str());
    }

    // Read after the possible second fitting, so the scan lines cover the background at its final
    // size.
    const pf::Size inside = backgroundLayer->getContentSize();
    BackGround* scanLines = BackGround::createAtlas(pf::Rect({0, 0}, inside));
    backgroundLayer->addChild(scanLines, 0, Tags::CUSTOM);
    scanLines->drawTiles(kScanLineTile, 1.0f, kScanLineColor);
}

void Window::initContent() {
    contentLayer = pf::Layer::create();
    addChild(contentLayer, 2);
    contentLayer->setContentSize(getContentSize());
    contentLayer->setPosition(0, 0);
}

// With a margin of 2, a window of 200 x 100 gets a background of 196 x 96 at (2, 2).
void Window::fitBackgroundLayer() {
    const pf::Size size = getContentSize();
    const float m = float(param.margin);
    backgroundLayer->setContentSize({size.width - 2 * m, size.height - 2 * m});
    backgroundLayer->setPosition(m, m);
}

void Window::setFrameColor(const pf::Color3B& color) {
    // Matches by tag, so lines added by addHorizontalLine and addVerticalLine change along with
    // the frame.
    for (pf::Node* child : backgroundLayer->getChildren()) {
        if (child->getTag() == Tags::FRAME) child->setColor(color);
    }
}

// White stands for "no frame": nothing in the background carries the frame's tag.
pf::Color3B Window::getFrameColor() const {
    const pf::Node* frame = backgroundLayer ? backgroundLayer->getChildByTag(Tags::FRAME) : nullptr;
    return frame ? frame->getColor() : pf::Color3B::white();
}

// The position's y is the line's top edge: y 50 with height 2 puts the bottom at 48. The length
// loses three margins, so a width of 200 gives 194. The colour is the frame's at this moment.
void Window::addHorizontalLine(const pf::Size& size, const pf::Vec2& position) {
    const float m = float(param.margin);
    pf::ColorLayer* line = pf::ColorLayer::create(pf::Color4B(getFrameColor(), 255),
                                                  size.width - 3 * m, size.height);
    line->setPosition(position.x + m, position.y - size.height);
    backgroundLayer->addChild(line, Zs::FRAME, Tags::FRAME);
}

// Here the position's x is the right edge: x 100 with width 2 starts the line at 98. A height of
// 100 gives 94, raised by one margin.
void Window::addVerticalLine(const pf::Size& size, const pf::Vec2& position) {
    const float m = float(param.margin);
    pf::ColorLayer* line = pf::ColorLayer::create(pf::Color4B(getFrameColor(), 255), size.width,
                                                  size.height - 3 * m);
    line->setPosition(position.x - size.width, position.y + m);
    backgroundLayer->addChild(line, Zs::FRAME, Tags::FRAME);
}

// The first part is the centre, not the lower-left corner. A window of 200 x 100 has a background
// of 196 x 96, which gives centre (98, 48) and size 194 x 94, in the background's coordinates.
pf::Rect Window::getInnerRect() const {
    const pf::Size inside = backgroundLayer->getContentSize();
    const float m = float(param.margin);
    return {pf::Vec2(inside.width / 2, inside.height / 2),
            pf::Size(inside.width - m, inside.height - m)};
}
