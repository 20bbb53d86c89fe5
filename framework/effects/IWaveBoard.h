#pragma once

namespace Pine {

class IWaveItem;

// The reachability wave's view of the board. Cells are (row, column); -10000 stands for no cell.
class IWaveBoard {
  public:
    virtual ~IWaveBoard() = default;
    virtual void GetStartCell(int& row, int& column) = 0;
    virtual bool IsPassable(int row, int column) = 0;
    virtual bool IsBlocked(int row, int column) = 0;
    // A cell the wave cannot cross that still counts as reached and leads to its linked cell.
    virtual bool IsLinkCell(int row, int column) = 0;
    virtual void GetLinkedCell(int& linkedRow, int& linkedColumn, int row, int column) = 0;
    virtual IWaveItem* GetWaveItem(int row, int column) = 0;
};

} // namespace Pine
