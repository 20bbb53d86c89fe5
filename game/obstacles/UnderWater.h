#pragma once

#include "game/transports/TransportStation.h"

namespace Pine {

// Takes a worker under the water: the submarine dives at one end, waits under water for a time
// that grows with the distance, and surfaces with the worker at the other end.
class UnderWater : public TransportStation {
  public:
    UnderWater();
    ~UnderWater() override;

    void Transfer(BaseUnit* worker, LevelCell* startCell) override;
    void TransferBack(BaseUnit* worker, LevelCell* startCell) override;
    void OnSignal(std::string generatorName, std::string signalName) override;
    void OnAnimPartFinished(std::string name, ptr::CountedPointer<AbstractAnimPart> part) override;

    // Milliseconds under water between the boarding cell and the destination.
    int GetUnderWaterMs() const;
    // The distance in cells as the cheap square root gives it.
    static float ApproximateDistance(int rowDifference, int columnDifference);

  protected:
    std::string GetSignalsName() const override { return "underwater"; }
    std::string GetMissingDestinationText() const override { return "UnderWater: 'Dest'-item was not found"; }
    std::string GetFlagTag() const override { return "flag"; }
    bool UsesCallersShade() const override { return true; }
    bool ColorsVehicle() const override { return true; }
    void StartArrival() override;
    void SetIdle(MultiAnimObject& vehicle) override;

  private:
    void Dive(MultiAnimObject& vehicle, const std::string& name);
    void Surface(MultiAnimObject& vehicle, const std::string& name);
    void Land(int row, int column);
};

} // namespace Pine
