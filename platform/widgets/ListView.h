// A scroll view that lays out a list of items, one after the other along its axis.
//
// Items are nodes of any kind, pushed at the end and removed by index; each takes the room of its
// content size along the axis. They sit in one layer inside the container, hung from its top edge
// in a vertical list, so pushing or removing the last item costs the same however long the list is. A vertical list runs from the top down, a horizontal one from the
// left; an item stands against the view's left edge (vertical) or bottom edge (horizontal), and
// its own anchor is respected. The container is the items' total length plus the edge spacing
// before the first and after the last item, by the view's width (vertical) or height
// (horizontal). Pushing, removing and every other new layout keep how far the list is scrolled
// from its start, so a vertical list that grows at the bottom does not move what shows.
//
// A touch that begins on an item and ends on the same item without dragging the list reports
// that item's index through onItemTapped.
//
// The scroll bar is a thin bar along the view's far side (the right edge of a vertical list, the
// bottom edge of a horizontal one) whose length is the share of the list that shows, moving along
// its track as the list scrolls. Its corner offset is the distance of the bar's centre line from
// that edge (x for a vertical list, y for a horizontal one) and of the track's ends from the
// view's ends (the other coordinate). It shows only while the list is longer than the view. When
// it hides itself, it stays hidden until the list scrolls (a drag, a fling, an offset set by code;
// not a new layout) and hides again once the list has not moved for kScrollBarHideSeconds.
#pragma once

#include <sys/types.h>

#include <functional>
#include <vector>

#include "platform/widgets/ScrollView.h"

namespace pf {

class ColorLayer;

class ListView : public ScrollView {
public:
    static constexpr float kScrollBarHideSeconds = 0.5f;
    static constexpr ssize_t kNoItem = -1;

    static ListView* create(const Size& viewSize, Direction direction = Direction::Vertical);

    // Both lay the items out again.
    void setDirection(Direction direction) override;
    void setContentSize(const Size& viewSize) override;

    // False, and nothing added, for a null item or one that already has a parent.
    bool pushBackItem(Node* item);
    // Out-of-range indexes are ignored. The item leaves with cleanup.
    void removeItem(size_t index);
    void removeAllItems();
    // Items are removed through the list only; it holds each one besides its parent.
    std::vector<Node*> getItems() const;
    Node* getItem(size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }
    size_t itemCount() const { return items_.size(); }
    ssize_t indexOfItem(const Node* item) const;
    // Empty room before the first item and after the last one.
    void setEdgeSpacing(float spacing);
    float getEdgeSpacing() const { return edgeSpacing_; }
    // Lays the items out again, for an item whose size changed after it was pushed.
    void refreshLayout();

    // The bottom of a vertical list, the right end of a horizontal one.
    void jumpToEnd();
    // The item under the centre of the view, along the axis; the nearest item when the centre
    // falls in the edge spacing; null for an empty list.
    Node* itemAtViewCentre() const;
    // Scrolls (over `seconds`, at once for 0) so that the item's point `itemPoint` (0..1 of its
    // size) lands on the view's point `viewPoint` (0..1 of the view) along the axis, within the
    // scroll range. An out-of-range index is ignored.
    void scrollItemTo(size_t index, const Vec2& itemPoint, const Vec2& viewPoint, float seconds);

    std::function<void(size_t index)> onItemTapped;

    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return scrollBarEnabled_; }
    void setScrollBarWidth(float width);
    float getScrollBarWidth() const { return scrollBarWidth_; }
    void setScrollBarColor(const Color3B& color);
    void setScrollBarOpacity(uint8_t opacity);
    void setScrollBarAutoHide(bool autoHide);
    bool isScrollBarAutoHide() const { return scrollBarAutoHide_; }
    void setScrollBarCornerOffset(const Vec2& offset);
    const Vec2& getScrollBarCornerOffset() const { return scrollBarCornerOffset_; }
    // The bar's node (a child of the view), for reading what shows.
    const ColorLayer* getScrollBar() const { return scrollBar_.get(); }

protected:
    ListView() = default;
    bool init(const Size& viewSize, Direction direction);

    bool onTouchBegan(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;
    void onTouchCancelled(const Touch& touch) override;
    void onContentOffsetChanged() override;

private:
    bool isVertical() const { return getDirection() == Direction::Vertical; }
    float viewLength() const;
    float listLength() const { return starts_.back() + edgeSpacing_; }
    float lengthOf(const Node* item) const;
    float scrolledFromStart() const;
    Vec2 offsetScrolledBy(float distance) const;
    // Where along the list (from its start) a point of the view lies.
    float listDistanceOfViewPoint(const Vec2& viewPoint) const;
    ssize_t itemIndexAtDistance(float distance, bool nearest) const;
    ssize_t itemIndexAt(const Touch& touch) const;
    void layOut(float scrolled);
    // The container and the item layer for the current starts, scrolled as far from the start.
    void fitContainer(float scrolled);
    void placeItem(size_t index);
    void updateScrollBar();

    RefPtr<Node> itemLayer_;           // the container's one child, the parent of the items
    std::vector<RefPtr<Node>> items_;  // children of the item layer
    // starts_[i] is where item i starts along the list; starts_.back() where the last one ends.
    std::vector<float> starts_{0.0f};
    float edgeSpacing_ = 0;
    ssize_t touchedItem_ = kNoItem;
    int touchedId_ = 0;

    RefPtr<ColorLayer> scrollBar_;
    bool scrollBarEnabled_ = true;
    float scrollBarWidth_ = 4;
    bool scrollBarAutoHide_ = true;
    bool scrollBarRevealed_ = false;  // the list has moved since the bar last hid itself
    bool layingOut_ = false;          // a new layout moves the offset but does not scroll
    Vec2 scrollBarCornerOffset_{3, 3};
};

}  // namespace pf
