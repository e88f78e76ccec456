// A frame drawn at any size: its corners keep their size, its edges and centre stretch.
//
// The cap insets name the stretchable centre of the frame: x and y from the frame's top-left
// corner, then width and height, in frame pixels. An empty rectangle stretches the middle third.
// When the preferred size is smaller than the fixed edges, the edges shrink in proportion.
#pragma once

#include <array>
#include <string>

#include "platform/core/Node.h"
#include "platform/graphics/SpriteFrame.h"

namespace pf {

class NineSlice : public Node {
public:
    // One of the nine pieces: `source` in frame pixels from the frame's top-left corner (the
    // renderer maps it through the frame's place and rotation in the texture), `target` in node
    // space with y up.
    struct Slice {
        Rect source;
        Rect target;
    };

    // Null when the cache has no frame of that name.
    static NineSlice* createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets);
    // The whole image file through the texture cache; null when it cannot be loaded.
    static NineSlice* create(const std::string& fileName, const Rect& capInsets);
    static NineSlice* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    ~NineSlice() override;

    SpriteFrame* getSpriteFrame() const { return frame_; }
    // The file or sprite-frame name it was made from; empty when made from a frame object.
    const std::string& getImageName() const { return imageName_; }
    Texture* getTexture() const { return frame_->getTexture(); }
    void setCapInsets(const Rect& capInsets) { capInsets_ = capInsets; }
    const Rect& getCapInsets() const { return capInsets_; }
    // The size the frame is stretched to: the node's content size. Starts as the frame's size.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }

    // Row by row from the top-left corner: top-left, top, top-right, left, centre, right,
    // bottom-left, bottom, bottom-right.
    std::array<Slice, 9> slices() const;

    void draw(Renderer& renderer, const DrawState& own) override;

protected:
    NineSlice();

private:
    SpriteFrame* frame_ = nullptr;
    std::string imageName_;
    Rect capInsets_;
};

}  // namespace pf
