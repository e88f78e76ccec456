// A table data source of rows with chosen sizes, and a delegate that writes down what it hears.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/widgets/TableView.h"

// Rows of a fixed size unless `sizeOf` says otherwise. Cells come from the table's free cells
// when it has one; `decorate` may fill a new cell; `withoutCell` names indexes that get none.
class TableRows : public pf::TableViewDataSource {
public:
    TableRows(ssize_t count, pf::Size rowSize) : count(count), rowSize(rowSize) {}

    pf::Size cellSizeForTable(pf::TableView*) override { return rowSize; }
    pf::Size tableCellSizeForIndex(pf::TableView* table, ssize_t idx) override {
        return sizeOf ? sizeOf(idx) : cellSizeForTable(table);
    }
    ssize_t numberOfCellsInTableView(pf::TableView*) override { return count; }
    pf::TableViewCell* tableCellAtIndex(pf::TableView* table, ssize_t idx) override {
        asked.push_back(idx);
        if (withoutCell.count(idx)) return nullptr;
        pf::TableViewCell* cell = table->dequeueCell();
        if (cell) {
            ++reused;
            return cell;
        }
        cell = pf::TableViewCell::create();
        ++made;
        if (decorate) decorate(cell);
        return cell;
    }

    ssize_t count;
    pf::Size rowSize;
    std::function<pf::Size(ssize_t)> sizeOf;
    std::function<void(pf::TableViewCell*)> decorate;
    std::set<ssize_t> withoutCell;
    std::vector<ssize_t> asked;
    int made = 0;
    int reused = 0;
};

class TableJournal : public pf::TableViewDelegate {
public:
    void scrollViewDidScroll(pf::ScrollView* view) override { offsets.push_back(view->getContentOffset()); }
    void tableCellTouched(pf::TableView*, pf::TableViewCell* cell) override { note("touched", cell); }
    void tableCellHighlight(pf::TableView*, pf::TableViewCell* cell) override { note("highlight", cell); }
    void tableCellUnhighlight(pf::TableView*, pf::TableViewCell* cell) override { note("unhighlight", cell); }

    std::vector<pf::Vec2> offsets;  // one per reported scroll
    std::vector<std::string> cells;

private:
    void note(const std::string& what, pf::TableViewCell* cell) {
        cells.push_back(what + " " + std::to_string(cell->getIdx()));
    }
};

// The indexes of the cells a table holds, in its order.
inline std::vector<ssize_t> heldIndexes(const pf::TableView* table) {
    std::vector<ssize_t> indexes;
    for (pf::TableViewCell* cell : table->getCells()) indexes.push_back(cell->getIdx());
    return indexes;
}

inline std::vector<ssize_t> indexRange(ssize_t first, ssize_t last) {
    std::vector<ssize_t> indexes;
    for (ssize_t i = first; i <= last; ++i) indexes.push_back(i);
    return indexes;
}
