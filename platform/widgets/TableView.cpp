/*
 * Turns cell sizes into running sums along the axis and builds just the cells whose stretch meets
 * the view. Changes of direction, fill order, view size or data go through relayout(), which frees
 * the held cells, measures again, restores the scrolled distance and refreshes. Plain scrolling
 * enters at onContentOffsetChanged() and only refreshes. In between, the code works in distances
 * from the list's start, and small helpers turn these into offsets and points. Cells leaving
 * cells_ go to freeCells_, where the data source can pick them up while the same refresh is still
 * running.
 */
#include "platform/widgets/TableView.h"

#include <algorithm>

namespace pf {

namespace {

// A NaN also becomes 0, as it fails the comparison. Without negative lengths the running sums
// never decrease, which the binary searches over positions_ need.
float nonNegative(float length) { return length > 0 ? length : 0; }

}  // namespace

TableViewCell* TableViewCell::create() {
    auto* cell = new TableViewCell();
    cell->autorelease();
    return cell;
}

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize, Node* container) {
    return autoreleasedIfInitialised(new TableView(), [&](TableView& table) {
        return table.init(dataSource, viewSize, container);
    });
}

bool TableView::init(TableViewDataSource* dataSource, const Size& viewSize, Node* container) {
    if (!ScrollView::init(viewSize, container)) return false;
    dataSource_ = dataSource;
    // Measures only: loaded_ is still false, so refreshCells() returns before building a cell.
    relayout(0);
    return true;
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    delegate_ = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::setDirection(Direction direction) {
    // Read before the base switches direction, since the distance is taken along the axis in
    // force.
    float scrolled = scrolledFromStart();
    ScrollView::setDirection(direction);
    relayout(scrolled);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    float scrolled = scrolledFromStart();
    fillOrder_ = order;
    relayout(scrolled);
}

void TableView::setContentSize(const Size& viewSize) {
    float scrolled = scrolledFromStart();
    ScrollView::setContentSize(viewSize);
    relayout(scrolled);
}

void TableView::reloadData() {
    float scrolled = scrolledFromStart();
    loaded_ = true;
    relayout(scrolled);
}

TableViewCell* TableView::dequeueCell() {
    if (freeCells_.empty()) return nullptr;
    RefPtr<TableViewCell> cell = freeCells_.front();
    freeCells_.pop_front();
    // The local reference keeps the cell alive across pop_front(); retain and autorelease then
    // carry it past the end of this function.
    cell->retain();
    cell->autorelease();
    return cell.get();
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) const {
    for (const RefPtr<TableViewCell>& cell : cells_)
        if (cell->getIdx() == idx) return cell.get();
    return nullptr;
}

std::vector<TableViewCell*> TableView::getCells() const {
    std::vector<TableViewCell*> cells;
    cells.reserve(cells_.size());
    for (const RefPtr<TableViewCell>& cell : cells_) cells.push_back(cell.get());
    return cells;
}

bool TableView::onTouchBegan(const Touch& touch) {
    if (!ScrollView::onTouchBegan(touch)) return false;
    touchedCell_ = cellAtFillDistance(fillDistance(containerPoint(touch.getLocation())));
    if (touchedCell_ && delegate_) delegate_->tableCellHighlight(this, touchedCell_.get());
    return true;
}

void TableView::onTouchMoved(const Touch& touch) {
    ScrollView::onTouchMoved(touch);
    if (isTouchMoved()) dropTouchedCell();
}

void TableView::onTouchEnded(const Touch& touch) {
    ScrollView::onTouchEnded(touch);
    // Taken out before the callbacks run, so a reload made by one of them finds no touched cell to
    // unhighlight again. The local reference keeps the cell alive for both calls.
    RefPtr<TableViewCell> cell = std::move(touchedCell_);
    // A cell freed meanwhile (the list was moved under the finger) is no longer the one touched.
    if (!cell || !delegate_ || cell->getIdx() == TableViewCell::kNoIndex) return;
    delegate_->tableCellUnhighlight(this, cell.get());
    delegate_->tableCellTouched(this, cell.get());
}

void TableView::onTouchCancelled(const Touch& touch) {
    ScrollView::onTouchCancelled(touch);
    dropTouchedCell();
}

void TableView::onContentOffsetChanged() {
    refreshCells();
    ScrollView::onContentOffsetChanged();
}

float TableView::scrolledFromStart() const {
    Vec2 offset = getContentOffset();
    if (isHorizontal()) return -offset.x;
    // Top-down, the start lies at the minimum offset: with a minimum of -300, an offset of -250 is
    // 50 from the start. Bottom-up, an offset of -50 is.
    return isTopDown() ? offset.y - minContainerOffset().y : -offset.y;
}

Vec2 TableView::offsetScrolledBy(float distance) const {
    if (isHorizontal()) return {-distance, 0};
    return {0, isTopDown() ? minContainerOffset().y + distance : -distance};
}

float TableView::fillDistance(const Vec2& containerPoint) const {
    if (isHorizontal()) return containerPoint.x;
    return isTopDown() ? getContainerSize().height - containerPoint.y : containerPoint.y;
}

Vec2 TableView::cellPosition(ssize_t idx) const {
    float height = getContainerSize().height;
    if (isHorizontal()) return {positions_[idx], isTopDown() ? height - sizes_[idx].height : 0};
    // Top-down, y is the cell's lower edge, hence the end of its stretch: sizes 40 and 60 in a
    // container 100 high put cell 0 at 60 and cell 1 at 0.
    return {0, isTopDown() ? height - positions_[idx + 1] : positions_[idx]};
}

void TableView::relayout(float scrolled) {
    // The touched cell is dropped first, while it still has its index for the delegate. The others
    // are freed before measuring because their positions go stale, and the final refresh can then
    // reuse them.
    dropTouchedCell();
    for (const RefPtr<TableViewCell>& cell : cells_) freeCell(cell);
    cells_.clear();
    measure();
    setContentOffset(offsetScrolledBy(scrolled));
    refreshCells();
}

void TableView::measure() {
    ssize_t count = dataSource_ ? std::max<ssize_t>(0, dataSource_->numberOfCellsInTableView(this)) : 0;
    sizes_.assign(count, Size());
    // One entry more than there are cells: sizes 40, 60 and 50 give 0, 40, 100, 150. An empty
    // list, or no data source, leaves the single 0, so back() is valid.
    positions_.assign(count + 1, 0.0f);
    for (ssize_t i = 0; i < count; ++i) {
        Size size = dataSource_->tableCellSizeForIndex(this, i);
        sizes_[i] = Size(nonNegative(size.width), nonNegative(size.height));
        positions_[i + 1] = positions_[i] + (isHorizontal() ? sizes_[i].width : sizes_[i].height);
    }
    const Size& view = getViewSize();
    setContainerSize(isHorizontal() ? Size(positions_.back(), view.height) : Size(view.width, positions_.back()));
}

void TableView::refreshCells() {
    if (!loaded_) return;
    // The stretch of the list that the view shows, as distances from the start.
    float viewLength = isHorizontal() ? getViewSize().width : getViewSize().height;
    // Top-down, a container 500 high in a view of 200 at offset -250 gives 50, so the view shows
    // 50 to 250.
    float start = isTopDown() && !isHorizontal()
                      ? getContentOffset().y + getContainerSize().height - viewLength
                      : -(isHorizontal() ? getContentOffset().x : getContentOffset().y);
    float end = start + viewLength;
    // Cells meeting it: those that end after its start and begin before its end.
    ssize_t first = std::upper_bound(positions_.begin() + 1, positions_.end(), start) - (positions_.begin() + 1);
    ssize_t last = std::lower_bound(positions_.begin(), positions_.end() - 1, end) - positions_.begin() - 1;

    std::vector<RefPtr<TableViewCell>> kept;
    // Cells out of range are freed before new ones are asked for. The kept ones stay in index
    // order, which lets the loop below match them in a single pass.
    for (const RefPtr<TableViewCell>& cell : cells_) {
        if (cell->getIdx() >= first && cell->getIdx() <= last) kept.push_back(cell);
        else freeCell(cell);
    }
    std::vector<RefPtr<TableViewCell>> held;
    size_t next = 0;
    for (ssize_t i = first; i <= last; ++i) {
        if (next < kept.size() && kept[next]->getIdx() == i) {
            held.push_back(kept[next++]);
            continue;
        }
        TableViewCell* cell = dataSource_->tableCellAtIndex(this, i);
        // A skipped index is not held, so the next refresh asks for it again.
        if (!cell || cell->getParent()) continue;
        cell->setIdx(i);
        cell->setPosition(cellPosition(i));
        getContainer()->addChild(cell);
        held.push_back(cell);
    }
    cells_ = std::move(held);
    // Keep no more free cells than a refresh can use.
    while (freeCells_.size() > cells_.size()) freeCells_.pop_front();
}

// The caller's reference must outlast removeFromParent(), and the caller must also drop the cell
// from cells_. The cleared index is what onTouchEnded() checks.
void TableView::freeCell(const RefPtr<TableViewCell>& cell) {
    cell->removeFromParent();
    cell->reset();
    freeCells_.push_back(cell);
}

TableViewCell* TableView::cellAtFillDistance(float distance) const {
    // Without this test a point before the start would find cell 0. A distance on a border belongs
    // to the later cell: with cells ending at 40 and 100, 40 finds cell 1.
    if (distance < 0) return nullptr;
    ssize_t idx = std::upper_bound(positions_.begin() + 1, positions_.end(), distance) - (positions_.begin() + 1);
    return idx < static_cast<ssize_t>(sizes_.size()) ? cellAtIndex(idx) : nullptr;
}

void TableView::dropTouchedCell() {
    RefPtr<TableViewCell> cell = std::move(touchedCell_);
    if (cell && delegate_) delegate_->tableCellUnhighlight(this, cell.get());
}

}  // namespace pf
