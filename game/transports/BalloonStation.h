#pragma once

#include "game/transports/BoatStation.h"

namespace Pine {

// Flies a worker over the items to the destination point and back: a boat station with a
// balloon, drawn in the transport pass.
class BalloonStation : public BoatStation {
  public:
    static constexpr int kRideState = 19;

    BalloonStation();
    ~BalloonStation() override;

    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void DrawTransport(Graphics& g) override;
    // The item's own overlays: the balloon is drawn in the transport pass.
    void DrawOverlayImages(Graphics& g) override { Building::DrawOverlayImages(g); }
    void DrawStationImage(Graphics* g) override;

  protected:
    std::string GetSignalsName() const override { return "BalloonStation"; }
    std::string GetMissingDestinationText() const override {
        return "BalloonStation: 'Dest'-item was not found";
    }
    std::string GetArrivalName() const override { return "init_balloon"; }
    std::string GetFlagTag() const override { return "balloon_flag"; }
    std::string GetCoefficientName() const override { return "BALLOON_COEFF"; }
    int GetRideState() const override { return kRideState; }
    std::string GetOutSound() const override { return "SND_OUT_BALLOON"; }
    PineImage* GetVehiclePicture() const override { return balloon; }
    void PlaceVehicles() override;
    void SetRiderOverItems(BaseUnit& rider, bool on) override;

  private:
    PineImage* balloon = nullptr;
};

} // namespace Pine
