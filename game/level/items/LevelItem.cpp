/*
 * Works out an item's centre cell from the offsets it covers and parses point attributes.
 */
#include "game/level/items/LevelItem.h"

#include "game/level/LevelNumbers.h"

namespace Pine {

Point LevelItem::GetAttributePoint(const std::string& name) const {
    return ParsePoint(GetAttribute(name));
}

std::pair<int, int> LevelItem::GetCellsCenter() const {
    const int count = int(cellOffsets.size());
    int rowSum = 0;
    int columnSum = 0;
    for (const auto& [columnOffset, rowOffset] : cellOffsets) {
        rowSum += rowOffset;
        columnSum += columnOffset;
    }
    // Without offsets the sums are 0 and the item's own cell comes back; a single offset needs no
    // division.
    int row = rowSum;
    int column = columnSum;
    if (count >= 2) {
        // The row rounds half up, the column truncates.
        row = int(double(rowSum) / count + 0.5);
        // A 2 by 2 block with offsets 0 and 1 sums to 2 each way: the row is int(0.5 + 0.5) = 1,
        // the column int(0.5) = 0.
        column = int(double(columnSum) / count);
    }
    return {cellRow + row, cellColumn + column};
}

} // namespace Pine
