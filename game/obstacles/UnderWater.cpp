/*
 * Carries one worker between two cells in a chain of animations and a timed pause. Transfer hides
 * the worker and starts the dive; when that part finishes, OnAnimPartFinished sets a signal for
 * the time under water, and OnSignal starts the vehicle at the other end. When the surfacing part
 * finishes, Land puts the worker on the cell and the vehicle goes idle. TransferBack runs the same
 * chain the other way, with "_back" names. These names are the only link between the steps, so
 * both sides must spell them alike.
 */
#include "game/obstacles/UnderWater.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/PineImage.h"
#include "game/workers/BaseUnit.h"
#include "game/board/LevelBoard.h"
#include "game/level/LevelCell.h"
#include "game/anim/AnimOncePart.h"
#include "game/anim/CycledAnimPart.h"
#include "game/anim/ReverseAnimOncePart.h"

#include <cstdint>
#include <cstring>

namespace Pine {

namespace {

constexpr char kDiveImage[] = "EP01_SUBMARINE_DIVE";

} // namespace

UnderWater::UnderWater() {
    specialKind = SpecialKind::kUnderWater;
}

UnderWater::~UnderWater() = default;

// Halves the exponent and mantissa bits of the float to get a rough square root, relative to
// 0x3F800000, the bits of 1.0. Offsets (2, 0) give exactly 2, (1, 1) gives 1.5 instead of 1.414,
// and (3, 4) gives 5.125. The bits go through memcpy because reading a float through an integer
// pointer is undefined behaviour.
float UnderWater::ApproximateDistance(int rowDifference, int columnDifference) {
    const float squared = float(rowDifference * rowDifference + columnDifference * columnDifference);
    std::int32_t bits;
    std::memcpy(&bits, &squared, sizeof bits);
    bits = ((bits - 0x3F800000) >> 1) + 0x3F800000;
    float root;
    std::memcpy(&root, &bits, sizeof root);
    return root;
}

// The coefficient is milliseconds per cell of distance, and the product is cut to a whole number.
// At 400, a diagonal step takes 600 ms.
int UnderWater::GetUnderWaterMs() const {
    const LevelCell& boarding = BoardingCell();
    const LevelCell& landing = DestinationCell();
    const float coefficient = gApp ? gApp->GetGlobalFloat("SUBMARINE_UNDER_COEFF") : 0.0f;
    return int(coefficient *
               ApproximateDistance(landing.row - boarding.row, landing.column - boarding.column));
}

void UnderWater::Dive(MultiAnimObject& vehicle, const std::string& name) {
    vehicle.InitDefaults();
    vehicle.SetName(name);
    vehicle.AddPart(ptr::CountedPointer<AnimOncePart>(
        new AnimOncePart(GetImageByName(kDiveImage, true), "SND_SUBMARINE_DOWN", 1, -1)));
}

void UnderWater::Surface(MultiAnimObject& vehicle, const std::string& name) {
    PineImage* picture = GetImageByName(kDiveImage, true);
    vehicle.InitDefaults();
    vehicle.SetName(name);
    vehicle.AddPart(ptr::CountedPointer<ReverseAnimOncePart>(
        new ReverseAnimOncePart(picture, "SND_SUBMARINE_UP", picture->GetNumCels() - 2, -1)));
}

void UnderWater::StartArrival() {
    Surface(*stationVehicle, GetArrivalName());
    stationVehicle->Start();
}

void UnderWater::SetIdle(MultiAnimObject& vehicle) {
    vehicle.InitDefaults();
    vehicle.AddPart(ptr::CountedPointer<CycledAnimPart>(
        new CycledAnimPart(GetImageByName("EP01_SUBMARINE_IDLE", true), "", -1, -1)));
    vehicle.Start();
}

// Both vehicles are prepared now, but only the near one starts; the far one waits for the "pause"
// signal.
void UnderWater::Transfer(BaseUnit* worker, LevelCell*) {
    passenger = worker;
    worker->visible = false;
    Dive(*stationVehicle, "start_boat");
    Surface(*destinationVehicle, "finish_boat");
    stationVehicle->Start();
}

void UnderWater::TransferBack(BaseUnit* worker, LevelCell*) {
    passenger = worker;
    worker->visible = false;
    Dive(*destinationVehicle, "start_boat_back");
    Surface(*stationVehicle, "finish_boat_back");
    destinationVehicle->Start();
}

// Needs the passenger set by Transfer or TransferBack, and clears it at the end, so it can run
// just once for each trip.
void UnderWater::Land(int row, int column) {
    BaseUnit& worker = *passenger;
    worker.PlaceAtCell(row, column);
    worker.handedOver = false;
    worker.visible = true;
    passenger = nullptr;
}

void UnderWater::OnAnimPartFinished(std::string name, ptr::CountedPointer<AbstractAnimPart>) {
    if (name == "start_boat" || name == "start_boat_back") {
        (name == "start_boat" ? stationVehicle : destinationVehicle)->InitDefaults();
        // The delay is the same in both directions, as the distance squares the differences.
        signals->AddSignal(name == "start_boat" ? "pause" : "pause_back", GetUnderWaterMs());
        signals->Start();
    } else if (name == "finish_boat") {
        const LevelCell& landing = DestinationCell();
        Land(landing.row, landing.column);
        // The way out clears only the destination's busy flag. The boarding cell's flag is left
        // alone here and is cleared by the way back, together with the destination's.
        DestinationCell().transferBusy = false;
        SetIdle(*destinationVehicle);
    } else if (name == "finish_boat_back") {
        // The worker returns to startCell, which need not be read from the boarding cell.
        Land(startCell.first, startCell.second);
        BoardingCell().transferBusy = false;
        DestinationCell().transferBusy = false;
        board->ResetWave();
        SetIdle(*stationVehicle);
    } else if (name == GetArrivalName()) {
        // The station's own arrival carries no passenger, so there is nobody to land.
        SetIdle(*stationVehicle);
    }
}

void UnderWater::OnSignal(std::string, std::string signalName) {
    if (signalName == "pause")
        destinationVehicle->Start();
    else if (signalName == "pause_back")
        stationVehicle->Start();
}

} // namespace Pine
