/*
 * Keeps a row or column of nodes inside a scroll view, with a scroll bar that follows the offset.
 * starts_ holds the distance from the list's start to each item, plus one last entry for the end
 * of the last item, so it is always one longer than items_ once laid out. Changes to the list
 * update starts_, then fitContainer resizes the container and restores the scrolled distance, and
 * placeItem positions the nodes. Touches go the other way, from a point to a distance along the
 * list to an item index, and a tap is reported through onItemTapped.
 */
#include "platform/widgets/ListView.h"

#include <algorithm>
#include <utility>

#include "platform/core/Scene.h"

namespace pf {

namespace {

const char* const kScrollBarHideKey = "ListView.hideScrollBar";
constexpr int kScrollBarOrder = 1;  // above the clipped container

}  // namespace

ListView* ListView::create(const Size& viewSize, Direction direction) {
    return autoreleasedIfInitialised(new ListView(),
                                     [&](ListView& list) { return list.init(viewSize, direction); });
}

bool ListView::init(const Size& viewSize, Direction direction) {
    if (!ScrollView::init(viewSize, nullptr)) return false;
    // The base version is called on purpose: this class's own setDirection lays the list out,
    // which needs the item layer and the bar made below.
    ScrollView::setDirection(direction);
    itemLayer_ = Node::create();
    getContainer()->addChild(itemLayer_.get());
    scrollBar_ = ColorLayer::create(Color4B(255, 255, 255, 255), 0, 0);
    // The bar is a child of the list, not of the container, so it stays put while the items
    // scroll.
    addChild(scrollBar_.get(), kScrollBarOrder);
    // Also gives starts_ its first entry, which pushBackItem relies on.
    layOut(0);
    return true;
}

void ListView::setDirection(Direction direction) {
    ScrollView::setDirection(direction);
    // Goes back to the start, as a distance scrolled along the old axis means nothing on the new
    // one.
    layOut(0);
}

void ListView::setContentSize(const Size& viewSize) {
    ScrollView::setContentSize(viewSize);
    // The scroll view's own set-up sizes the view before the list exists.
    if (scrollBar_) layOut(scrolledFromStart());
}

bool ListView::pushBackItem(Node* item) {
    if (!item || item->getParent()) return false;
    // Read before the container grows, because a vertical offset depends on the container's
    // height.
    const float scrolled = scrolledFromStart();
    items_.emplace_back(item);
    itemLayer_->addChild(item);
    // With an edge of 10, items of 50 and 30 make starts_ 10, 60, 90. Earlier items keep their
    // places on the layer, so only the new one is placed.
    starts_.push_back(starts_.back() + lengthOf(item));
    fitContainer(scrolled);
    placeItem(items_.size() - 1);
    return true;
}

void ListView::removeItem(size_t index) {
    if (index >= items_.size()) return;
    // Indices after the removed item shift, so a tap in progress is dropped.
    touchedItem_ = kNoItem;
    const float scrolled = scrolledFromStart();
    // Holds the node until removeChild below, after items_ has let go of it.
    RefPtr<Node> item = items_[index];
    // Taken from starts_ and not from the node, whose size may have changed since it was laid out.
    const float length = starts_[index + 1] - starts_[index];
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    // Drops the item's end and moves later entries back: removing index 1 from 0, 50, 80, 120
    // leaves 0, 50, 90.
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(index) + 1);
    for (size_t k = index + 1; k < starts_.size(); ++k) starts_[k] -= length;
    itemLayer_->removeChild(item.get());
    fitContainer(scrolled);
    for (size_t k = index; k < items_.size(); ++k) placeItem(k);
}

void ListView::removeAllItems() {
    touchedItem_ = kNoItem;
    for (const RefPtr<Node>& item : items_) itemLayer_->removeChild(item.get());
    items_.clear();
    refreshLayout();
}

std::vector<Node*> ListView::getItems() const {
    std::vector<Node*> items;
    items.reserve(items_.size());
    for (const RefPtr<Node>& item : items_) items.push_back(item.get());
    return items;
}

ssize_t ListView::indexOfItem(const Node* item) const {
    auto found = std::find_if(items_.begin(), items_.end(), [&](const RefPtr<Node>& it) { return it.get() == item; });
    return found == items_.end() ? kNoItem : found - items_.begin();
}

void ListView::setEdgeSpacing(float spacing) {
    edgeSpacing_ = std::max(0.0f, spacing);
    refreshLayout();
}

// Measures all items again while keeping the scrolled distance; needed after an item's size
// changes.
void ListView::refreshLayout() { layOut(scrolledFromStart()); }

// Scrolling on raises a vertical offset but lowers a horizontal one, so the end is at opposite
// limits.
void ListView::jumpToEnd() { setContentOffset(isVertical() ? maxContainerOffset() : minContainerOffset()); }

Node* ListView::itemAtViewCentre() const {
    const Size& view = getViewSize();
    // The nearest item is accepted, so a centre over the edge spacing gives the first or last
    // item, and null comes only from an empty list.
    ssize_t index = itemIndexAtDistance(listDistanceOfViewPoint({view.width / 2, view.height / 2}), true);
    return index == kNoItem ? nullptr : items_[size_t(index)].get();
}

// Both points are fractions from the lower left, and the offset across the list is kept. With a
// container of 300, a view of 100 and an item of 40 starting at 50, bringing centre to centre puts
// itemY at 230 and offset.y at -180.
void ListView::scrollItemTo(size_t index, const Vec2& itemPoint, const Vec2& viewPoint, float seconds) {
    if (index >= items_.size()) return;
    const Size& view = getViewSize();
    const float start = starts_[index];
    const float length = lengthOf(items_[index].get());
    Vec2 offset = getContentOffset();
    if (isVertical()) {
        const float itemY = getContainerSize().height - start - length + itemPoint.y * length;
        offset.y = viewPoint.y * view.height - itemY;
    } else {
        offset.x = viewPoint.x * view.width - (start + itemPoint.x * length);
    }
    setContentOffsetInDuration(offset, seconds);
}

void ListView::setScrollBarEnabled(bool enabled) {
    scrollBarEnabled_ = enabled;
    updateScrollBar();
}

void ListView::setScrollBarWidth(float width) {
    scrollBarWidth_ = std::max(0.0f, width);
    updateScrollBar();
}

void ListView::setScrollBarColor(const Color3B& color) { scrollBar_->setColor(color); }

void ListView::setScrollBarOpacity(uint8_t opacity) { scrollBar_->setOpacity(opacity); }

void ListView::setScrollBarAutoHide(bool autoHide) {
    scrollBarAutoHide_ = autoHide;
    updateScrollBar();
}

void ListView::setScrollBarCornerOffset(const Vec2& offset) {
    scrollBarCornerOffset_ = offset;
    updateScrollBar();
}

bool ListView::onTouchBegan(const Touch& touch) {
    if (!ScrollView::onTouchBegan(touch)) return false;
    touchedId_ = touch.getId();
    touchedItem_ = itemIndexAt(touch);
    return true;
}

void ListView::onTouchEnded(const Touch& touch) {
    ScrollView::onTouchEnded(touch);
    if (touch.getId() != touchedId_ || touchedItem_ == kNoItem) return;
    // Cleared before the call-back runs, so the call-back can change the list without leaving an
    // old index behind.
    const ssize_t touched = std::exchange(touchedItem_, kNoItem);
    // A tap counts only if the finger did not drag and lifts over the item it went down on.
    if (isTouchMoved() || itemIndexAt(touch) != touched || !onItemTapped) return;
    auto tapped = onItemTapped;  // the call-back may replace itself
    tapped(size_t(touched));
}

void ListView::onTouchCancelled(const Touch& touch) {
    ScrollView::onTouchCancelled(touch);
    if (touch.getId() == touchedId_) touchedItem_ = kNoItem;
}

void ListView::onContentOffsetChanged() {
    ScrollView::onContentOffsetChanged();
    // Offsets set by the list's own layout do not reveal a bar that hides itself; scrolling does.
    if (scrollBarAutoHide_ && !layingOut_) {
        scrollBarRevealed_ = true;
        scheduleOnce(
            kScrollBarHideKey,
            [this](float) {
                scrollBarRevealed_ = false;
                updateScrollBar();
            },
            kScrollBarHideSeconds);
    }
    updateScrollBar();
}

float ListView::viewLength() const { return isVertical() ? getViewSize().height : getViewSize().width; }

float ListView::lengthOf(const Node* item) const {
    const Size& size = item->getContentSize();
    // Never negative, so starts_ never decreases, which the binary search in itemIndexAtDistance
    // needs.
    return std::max(0.0f, isVertical() ? size.height : size.width);
}

float ListView::scrolledFromStart() const {
    const Vec2 offset = getContentOffset();
    if (!isVertical()) return -offset.x;
    // A vertical list at its start has its top edge at the view's top: with a view of 100 and a
    // container of 300 that is offset -200, and -150 means 50 scrolled. offsetScrolledBy is the
    // inverse.
    return offset.y - (getViewSize().height - getContainerSize().height);
}

Vec2 ListView::offsetScrolledBy(float distance) const {
    if (!isVertical()) return {-distance, 0};
    return {0, getViewSize().height - getContainerSize().height + distance};
}

float ListView::listDistanceOfViewPoint(const Vec2& viewPoint) const {
    const Vec2 inContainer = viewPoint - getContentOffset();
    return isVertical() ? getContainerSize().height - inContainer.y : inContainer.x;
}

ssize_t ListView::itemIndexAtDistance(float distance, bool nearest) const {
    if (items_.empty()) return kNoItem;
    // Finds the last start not beyond the distance. With starts_ 10, 60, 90, a distance of 60
    // gives index 1, 5 gives -1 and 90 gives 2, past the last item.
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), distance);
    const ssize_t index = (after - starts_.begin()) - 1;
    const ssize_t last = ssize_t(items_.size()) - 1;
    if (index >= 0 && index <= last) return index;
    if (!nearest) return kNoItem;
    return index < 0 ? 0 : last;
}

ssize_t ListView::itemIndexAt(const Touch& touch) const {
    const Vec2 viewPoint = convertToNodeSpace(touch.getLocation());
    const ssize_t index = itemIndexAtDistance(listDistanceOfViewPoint(viewPoint), false);
    if (index == kNoItem) return kNoItem;
    // The distance settles only the position along the list; the box also rejects touches beside
    // an item narrower than the view.
    return items_[size_t(index)]->getBoundingBox().contains(itemLayer_->convertToNodeSpace(touch.getLocation()))
               ? index
               : kNoItem;
}

void ListView::layOut(float scrolled) {
    starts_.assign(1, edgeSpacing_);
    for (const RefPtr<Node>& item : items_) starts_.push_back(starts_.back() + lengthOf(item.get()));
    fitContainer(scrolled);
    for (size_t i = 0; i < items_.size(); ++i) placeItem(i);
}

void ListView::fitContainer(float scrolled) {
    const Size& view = getViewSize();
    // Resized before the offset is set, since offsetScrolledBy reads the new container height.
    setContainerSize(isVertical() ? Size(view.width, listLength()) : Size(listLength(), view.height));
    // Items hang from the container's top edge (vertical) or stand on its left end, so a list
    // that grows or shrinks at its end moves this layer alone.
    itemLayer_->setPosition(isVertical() ? Vec2(0, getContainerSize().height) : Vec2());
    layingOut_ = true;
    setContentOffset(offsetScrolledBy(scrolled));
    layingOut_ = false;
    // The offset may be the same while the list's length changed.
    updateScrollBar();
}

void ListView::placeItem(size_t index) {
    Node* item = items_[index].get();
    const float start = starts_[index];
    // Vertical items lie below the layer's origin: a start of 10 and a length of 50 put the lower
    // corner at -60.
    const Vec2 corner = isVertical() ? Vec2(0, -start - lengthOf(item)) : Vec2(start, 0);
    // Adding the anchor keeps the item's lower left corner on the spot whatever its anchor point.
    item->setPosition(item->isIgnoreAnchorPointForPosition() ? corner : corner + item->getAnchorPointInPoints());
}

void ListView::updateScrollBar() {
    const float view = viewLength();
    const float list = listLength();
    // The bar shows only when the list is longer than the view, which also keeps the divisions
    // below away from zero.
    const bool shown = scrollBarEnabled_ && list > view && (!scrollBarAutoHide_ || scrollBarRevealed_);
    scrollBar_->setVisible(shown);
    if (!shown) return;
    const Vec2& corner = scrollBarCornerOffset_;
    const float track = std::max(0.0f, view - 2 * (isVertical() ? corner.y : corner.x));
    // A view of 100 on a list of 400 with no corner offset gives a bar of 25 and a travel of 75.
    // The bar is at least as long as it is wide, unless the track is shorter.
    const float length = std::min(track, std::max(scrollBarWidth_, track * view / list));
    const float travel = track - length;
    // Clamped so that an offset beyond either end leaves the bar on its track.
    const float fraction = std::clamp(scrolledFromStart() / (list - view), 0.0f, 1.0f);
    if (isVertical()) {
        scrollBar_->setContentSize({scrollBarWidth_, length});
        // y runs up, so the fraction is reversed and the bar starts at the top.
        scrollBar_->setPosition(getViewSize().width - corner.x - scrollBarWidth_ / 2, corner.y + (1 - fraction) * travel);
    } else {
        scrollBar_->setContentSize({length, scrollBarWidth_});
        scrollBar_->setPosition(corner.x + fraction * travel, corner.y - scrollBarWidth_ / 2);
    }
}

}  // namespace pf
