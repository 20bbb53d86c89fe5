#pragma once

#include "framework/events/NSignalsGenerator.h"
#include "game/anim/IMultiAnimObjectListener.h"
#include "game/anim/MultiAnimObject.h"
#include "game/buildings/Building.h"
#include "game/transports/ITransfer.h"
#include "game/transports/ITransferTransport.h"

#include <memory>
#include <string>
#include <utility>

namespace Pine {

// A building that carries workers to its destination point and back once it is built: the boat,
// balloon and submarine stations. Until then its boarding cell is plain ground and the
// destination cannot be entered.
class TransportStation : public Building,
                         public ITransfer,
                         public ITransferTransport,
                         public ISignalsGeneratorListener,
                         public IMultiAnimObjectListener {
  public:
    static constexpr int kArrivalMs = 1000;

    TransportStation();
    ~TransportStation() override;

    void Draw(Graphics& g) override;
    void DrawOverlayImages(Graphics& g) override;
    void ResetTransfer() override;
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void LinkTransferCells() override;
    void Update(int elapsedMs) override;
    void ApplyNextLevel() override;

    void ReserveTransfer(int row, int column) override;
    void ReleaseTransfer(int row, int column) override;
    void GetTransferCell(int& row, int& column) override;
    void DrawAtDestination(Graphics& g, bool shadedFlag) override;
    void OnSignal(std::string generatorName, std::string signalName) override;
    void OnAnimPartFinished(std::string name, ptr::CountedPointer<AbstractAnimPart> part) override;

    // (row, column) of the cell the vehicle lies on.
    std::pair<int, int> GetTransportCellPos() const;
    const ptr::CountedPointer<LevelItem>& GetDestination() const { return destination; }
    MultiAnimObject& GetStationVehicle() { return *stationVehicle; }
    MultiAnimObject& GetDestinationVehicle() { return *destinationVehicle; }
    NSignalsGenerator& GetSignals() { return *signals; }
    BaseUnit* GetPassenger() const { return passenger; }
    bool IsNormal() const { return status == BUILDING_STATUS_NORMAL; }

  protected:
    // What tells the members of the family apart.
    virtual std::string GetSignalsName() const = 0;
    virtual std::string GetMissingDestinationText() const = 0;
    virtual std::string GetArrivalName() const { return "init_boat"; }
    virtual std::string GetFlagTag() const = 0;
    virtual PineImage* GetVehiclePicture() const;
    virtual void PlaceVehicles();
    // The vehicle's arrival when the station opens; the idle vehicle afterwards.
    virtual void StartArrival();
    virtual void SetIdle(MultiAnimObject& vehicle);
    // The destination's shaded flag, or the caller's.
    virtual bool UsesCallersShade() const { return false; }
    // The vehicle's own colour follows the shade too.
    virtual bool ColorsVehicle() const { return false; }

    // Links the boarding cell with the destination point's cell; false, with nothing linked,
    // when the point is no transfer end or either cell lies off the board.
    bool LinkDestination(const ptr::CountedPointer<LevelItem>& point);
    // The station's own cells become passable and both ends of the transfer usable.
    void OpenTransfer();
    void DrawVehicle(Graphics& g, MultiAnimObject& vehicle, bool shadedFlag);
    LevelCell& CellOf(std::pair<int, int> cell) const;
    LevelCell& BoardingCell() const;
    LevelCell& DestinationCell() const;

    std::unique_ptr<NSignalsGenerator> signals;
    std::unique_ptr<MultiAnimObject> stationVehicle;
    std::unique_ptr<MultiAnimObject> destinationVehicle;
    ptr::CountedPointer<LevelItem> destination;
    std::string destTag;
    BaseUnit* passenger = nullptr;
};

} // namespace Pine
