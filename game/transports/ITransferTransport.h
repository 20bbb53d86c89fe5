#pragma once

class LevelCell;

namespace Pine {

class BaseUnit;
class Graphics;

// The vehicle side of a transfer that a station and its destination point share.
class ITransferTransport {
  public:
    virtual ~ITransferTransport() = default;
    // The cell at which this side is boarded.
    virtual void GetTransferCell(int& row, int& column) = 0;
    // Carries the worker from the destination side back to the station.
    virtual void TransferBack(BaseUnit* worker, LevelCell* startCell) = 0;
    // The vehicle waiting at the destination side.
    virtual void DrawAtDestination(Graphics& g, bool shaded) = 0;
};

} // namespace Pine
