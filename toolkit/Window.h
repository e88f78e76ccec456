// The framed panel that dialogs, message boxes, bars and buttons are built from: a background
// colour inset by a margin, faint scan lines and a nine-slice frame from the menu atlas, with a
// content layer on top for the caller's labels, menus and sprites.
//
// Windows of other screens hold panels as parts and lay their content out by the frame
// parameters: border + margin is where their content starts inside the frame, the text origin
// where a panel's first text line goes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Scene.h"
#include "platform/core/Types.h"

class Window : public pf::Layer {
public:
    // The frame kind; every value other than FRAME_THIN draws as FRAME_THICK.
    enum Frame : std::int32_t {
        FRAME_THICK = 0,  // "frame/1.png", border 4
        FRAME_THIN = 1,   // "frame/2.png", border 2
    };

    struct Tags {
        static constexpr int FRAME = 5;    // the frame and the separator lines
        static constexpr int CUSTOM = 10;  // the scan-line tiles
    };
    struct Zs {
        static constexpr int FRAME = 2;  // the frame and the separator lines
    };

    struct PARAM {
        // The value passed, even one that draws as FRAME_THICK.
        Frame frame = FRAME_THICK;
        std::string frameName = "frame1.png";
        pf::Rect capInsets{10, 10, 10, 10};
        int border = 4;  // frame thickness in points
        int margin = 2;  // inset of the background layer from the panel's edge
        pf::Vec2 textOrigin{15, 15};

        // Fills every field for the kind; the text origin's y is 14 below the panel's top.
        void setFrame(Frame kind, const pf::Size& panelSize);
    };

    // A panel of that size, not yet added anywhere; null when it cannot be made.
    static Window* create(const pf::Color4B& color, float width, float height, Frame frame);

    bool init();
    // Background, scan lines and frame, then the content layer; `create` does this.
    void initWindow(const pf::Color4B& color);
    void initVisual(const pf::Color4B& color);
    void initContent();

    // The frame and the separator lines take the colour; scan lines and background keep theirs.
    void setFrameColor(const pf::Color3B& color);
    // The frame's colour, white for a panel without frame or lines.
    pf::Color3B getFrameColor() const;
    // A separator in the current frame colour, in the background layer's space: 3 margins
    // shorter than size.width, hanging below `position` (moved right by a margin).
    void addHorizontalLine(const pf::Size& size, const pf::Vec2& position);
    // The upright twin: 3 margins shorter than size.height, standing left of `position` (moved
    // up by a margin).
    void addVerticalLine(const pf::Size& size, const pf::Vec2& position);

    // Where buttons and highlights of the panel's face go, in the background layer's space: the
    // origin is the background layer's centre (callers place centred items there) and the size
    // the background layer's size less one margin in each direction.
    pf::Rect getInnerRect() const;

    pf::ColorLayer* backgroundLayer = nullptr;
    pf::Layer* contentLayer = nullptr;
    PARAM param;

protected:
    Window() = default;

private:
    // The background layer inset by the current margin.
    void fitBackgroundLayer();
};
