#pragma once

#include "game/transports/ITransfererListener.h"
#include "game/transports/Transferer.h"
#include "game/transports/TransportStation.h"

namespace Pine {

// Rows a worker across the water between its transport cell and the destination point, and
// back with the same boat.
class BoatStation : public TransportStation, public ITransfererListener {
  public:
    static constexpr int kRideState = 17;

    BoatStation();
    ~BoatStation() override;

    void Update(int elapsedMs) override;
    void Transfer(BaseUnit* worker, LevelCell* startCell) override;
    void TransferBack(BaseUnit* worker, LevelCell* startCell) override;
    void OnTransferFinished(BaseUnit* worker) override;

    const Transferer& GetMover() const { return mover; }
    bool IsReturning() const { return returning; }

  protected:
    std::string GetSignalsName() const override { return "BoatStation"; }
    std::string GetMissingDestinationText() const override {
        return "BoatStation: 'Dest'-item was not found";
    }
    std::string GetFlagTag() const override { return "boat_flag"; }
    virtual std::string GetCoefficientName() const { return "BOAT_COEFF"; }
    virtual int GetRideState() const { return kRideState; }
    virtual std::string GetOutSound() const { return "SND_OUT_BOAT"; }
    // The balloon's rider is drawn above the items while it flies.
    virtual void SetRiderOverItems(BaseUnit&, bool) {}

    void ArrivedBack();
    void ArrivedAtDestination();

    Transferer mover{this};
    bool returning = false;
};

} // namespace Pine
