// The content columns of items and equipment, read alike when a first piece is gained and when a
// saved game joins its owned entries with the content.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/GameRecords.h"
#include "data/RowReader.h"

// Columns of the content's table_item, in the order readItemContent reads them.
extern const std::vector<std::string> kItemContentColumns;
// Columns of the content's table_equip, in the order readEquipContent reads them.
extern const std::vector<std::string> kEquipContentColumns;

// Reads the item columns starting at `first`; NULL texts keep the record's defaults.
void readItemContent(const RowReader& row, int first, STRUCT_ITEM_DATA& item);
void readEquipContent(const RowReader& row, int first, STRUCT_EQUIP_DATA& equip);

// Hands the content row of `table` with that number to `onRow` (columns the table lacks read as
// NULL); false when there is no such row or it cannot be read. Gaps go to the log as one line.
bool readContentRow(const std::string& table, const std::vector<std::string>& columns, int no,
                    const std::function<void(const RowReader& row)>& onRow);

// The item kind of a content kind word; any other word is a plain item.
int itemTypeOf(const std::string& word);
