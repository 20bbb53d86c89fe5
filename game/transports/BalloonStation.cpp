/*
 * Fits the boat station's rides to a balloon: it loads the picture before the base set-up runs,
 * places both vehicles and draws the station's one in the transport pass. The rides themselves run
 * in BoatStation, which calls back here to raise the rider above the items and to lower it again.
 */
#include "game/transports/BalloonStation.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "game/workers/BaseUnit.h"

namespace Pine {

BalloonStation::BalloonStation() {
    specialKind = SpecialKind::kBalloonStation;
}

void BalloonStation::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    // An item made for a screen without a board never shows its balloon.
    if (board)
        balloon = GetImageByName("IMG_SH_PERS_ON_BALLOON", true);
    BoatStation::Init(templateMap, record);
}

BalloonStation::~BalloonStation() = default;

void BalloonStation::PlaceVehicles() {
    const auto [rowOffset, columnOffset] = GetGameValueCell("transport_cell");
    const int halfHeight = balloon ? balloon->GetCelHeight() / 2 : 0;
    // Taking off half the picture's height moves a taller balloon further up. At 100 pixels high,
    // y ends 8 pixels above the cell offset's point, since 42 - 50 is -8.
    stationVehicle->SetPosition(float(positionX + columnOffset * kCellSize - 28),
                                float(positionY + rowOffset * kCellSize + 42 - halfHeight));
    destinationVehicle->SetPosition(float(destination->positionX - 24),
                                    float(destination->positionY + 40 - halfHeight));
}

void BalloonStation::DrawTransport(Graphics& g) {
    if (status == BUILDING_STATUS_NORMAL)
        DrawVehicle(g, *stationVehicle, shaded);
}

void BalloonStation::DrawStationImage(Graphics* g) {
    if (visible && status == BUILDING_STATUS_NORMAL && image)
        g->DrawImageCel(image, positionX + imageOffset.x, positionY + imageOffset.y, frame + 1);
}

void BalloonStation::SetRiderOverItems(BaseUnit& rider, bool on) {
    rider.transportPass = on;
}

} // namespace Pine
