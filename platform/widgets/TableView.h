// A scroll view that shows a list of cells along its axis, asking a data source for them.
//
// The data source gives the number of cells, each cell's size and the cell of an index; the
// table places cell 0 at the start (the left, or the bottom; the top with top-down fill order)
// and the others after it. In a horizontal table top-down fill makes the cells stand against the
// container's top edge. The table holds exactly the cells that meet the view, in index order:
// a cell that leaves the view is taken out of the container and freed for reuse, and the data
// source gets it back from dequeueCell() when it builds the next one. A data source may return
// no cell for an index (the place stays empty) but not a cell that already has a parent.
//
// Creating a table measures the cells and puts the offset at the start; the cells themselves are
// built by the first reloadData() and kept current from then on. A reload keeps how far the list
// was scrolled from its start, within the new range.
//
// A touch that begins on a cell highlights it; the cell is unhighlighted when the finger drags
// the list or is lifted, and a lift without a drag reports the cell as touched.
#pragma once

#include <sys/types.h>

#include <deque>
#include <vector>

#include "platform/widgets/ScrollView.h"

namespace pf {

class TableView;

class TableViewCell : public Node {
public:
    static constexpr ssize_t kNoIndex = -1;

    static TableViewCell* create();

    ssize_t getIdx() const { return idx_; }
    void setIdx(ssize_t idx) { idx_ = idx; }
    // The table calls it when it frees the cell.
    void reset() { idx_ = kNoIndex; }

protected:
    TableViewCell() = default;

private:
    ssize_t idx_ = kNoIndex;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // Only the size along the table's axis counts; negative sizes count as 0.
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t) { return cellSizeForTable(table); }
    virtual Size cellSizeForTable(TableView*) { return Size(); }
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void tableCellTouched(TableView*, TableViewCell*) {}
    virtual void tableCellHighlight(TableView*, TableViewCell*) {}
    virtual void tableCellUnhighlight(TableView*, TableViewCell*) {}
};

class TableView : public ScrollView {
public:
    enum class VerticalFillOrder { TopDown, BottomUp };

    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize, Node* container = nullptr);

    // Neither is retained.
    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getDelegate() const { return delegate_; }

    // Changing the direction, the fill order or the view size lays the cells out again.
    void setDirection(Direction direction) override;
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }
    void setContentSize(const Size& viewSize) override;

    void reloadData();
    // A freed cell (autoreleased, so it lives until added), or null when none is free.
    TableViewCell* dequeueCell();
    // The held cell of the index, or null.
    TableViewCell* cellAtIndex(ssize_t idx) const;
    // The held cells, in index order.
    std::vector<TableViewCell*> getCells() const;

protected:
    TableView() = default;
    bool init(TableViewDataSource* dataSource, const Size& viewSize, Node* container);

    bool onTouchBegan(const Touch& touch) override;
    void onTouchMoved(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;
    void onTouchCancelled(const Touch& touch) override;
    void onContentOffsetChanged() override;

private:
    bool isHorizontal() const { return getDirection() == Direction::Horizontal; }
    bool isTopDown() const { return fillOrder_ == VerticalFillOrder::TopDown; }
    // How far the list is scrolled from its start, and the offset that scrolls it that far.
    float scrolledFromStart() const;
    Vec2 offsetScrolledBy(float distance) const;
    // The distance of a container point from the start, along the axis.
    float fillDistance(const Vec2& containerPoint) const;
    Vec2 cellPosition(ssize_t idx) const;
    void relayout(float scrolled);
    void measure();
    void refreshCells();
    void freeCell(const RefPtr<TableViewCell>& cell);
    TableViewCell* cellAtFillDistance(float distance) const;
    void dropTouchedCell();

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::BottomUp;
    bool loaded_ = false;
    // positions_[i] is where cell i starts along the axis; positions_.back() the total length.
    std::vector<float> positions_{0.0f};
    std::vector<Size> sizes_;
    std::vector<RefPtr<TableViewCell>> cells_;
    std::deque<RefPtr<TableViewCell>> freeCells_;
    RefPtr<TableViewCell> touchedCell_;
};

}  // namespace pf
