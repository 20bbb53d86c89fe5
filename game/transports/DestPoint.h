#pragma once

#include "game/transports/ITransfer.h"
#include "game/transports/ITransferTransport.h"
#include "game/items/LevelItem.h"

#include <string>

namespace Pine {

class TransportBuilding;

// The far end of a station's transfer: the landing of the boat, balloon or submarine and the
// boarding cell for the way back. It forwards what reaches it to its station.
class DestPoint : public LevelItem, public ITransfer, public ITransferTransport {
  public:
    DestPoint();
    ~DestPoint() override;

    void Draw(Graphics& g) override;
    void DrawTransport(Graphics& g) override;
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    // The point's own picture is never shown once the board has placed it.
    void SetVisible(bool) override { visible = false; }
    // The board resets the landing: the station and the point no longer hold each other.
    void ResetTransfer() override { station.reset(); }
    virtual bool IsArrivalMarked() const { return arrivalMark; }

    // The trip back, by the station.
    void Transfer(BaseUnit* worker, LevelCell* startCell) override;
    void ReserveTransfer(int, int) override {}
    void GetTransferCell(int& row, int& column) override;
    void TransferBack(BaseUnit*, LevelCell*) override {}
    void DrawAtDestination(Graphics& g, bool shadedFlag) override;

    void SetTransport(const ptr::CountedPointer<LevelItem>& station);
    const ptr::CountedPointer<LevelItem>& GetStation() const { return station; }
    // No item class is a transport building, so this is always none.
    TransportBuilding* GetTransportBuilding();
    void PlayOutSound();

    bool arrivalMark = false;

  private:
    ITransferTransport& StationTransport() const;
    bool IsBalloonStation() const;

    std::string destTag;
    TransportBuilding* transportBuilding = nullptr;
    ptr::CountedPointer<LevelItem> station;
};

} // namespace Pine
