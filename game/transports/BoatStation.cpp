/*
 * Carries a worker from the transport cell to the destination and back. Transfer and TransferBack
 * note the direction and the passenger, then queue a ride step on the mover, which Update
 * advances. When the mover reports the end, OnTransferFinished reads the noted direction to choose
 * which cells to free and which vehicle goes idle.
 */
#include "game/transports/BoatStation.h"

#include "framework/app/PineAppBase.h"
#include "game/workers/BaseUnit.h"
#include "game/board/LevelBoard.h"
#include "game/board/NPlayer.h"
#include "game/level/LevelCell.h"

namespace Pine {

BoatStation::BoatStation() {
    specialKind = SpecialKind::kBoatStation;
}

BoatStation::~BoatStation() = default;

void BoatStation::Update(int elapsedMs) {
    TransportStation::Update(elapsedMs);
    mover.Update(elapsedMs);
}

void BoatStation::Transfer(BaseUnit* worker, LevelCell*) {
    // OnTransferFinished has nothing but this flag to tell the two trips apart, so each trip sets
    // it before its step is queued.
    returning = false;
    passenger = worker;
    const auto [row, column] = GetTransportCellPos();
    // SetCell takes the column first, while the transport position is a row and column pair.
    worker->SetCell(column, row);
    mover.coefficient = gApp ? gApp->GetGlobalFloat(GetCoefficientName()) : 0.0f;
    SetRiderOverItems(*worker, true);
    const Point via = GetAttributePoint("mpoint1");
    mover.AddRideStep(worker, &CellOf({row, column}), &DestinationCell(), GetRideState(),
                      HasAttribute("mpoint1"), via.x, via.y);
    stationVehicle->InitDefaults();
    NPlayer::GetInstance()->PlaySound(GetOutSound(), false, 0);
}

void BoatStation::TransferBack(BaseUnit* worker, LevelCell* startCell) {
    returning = true;
    passenger = worker;
    mover.coefficient = gApp ? gApp->GetGlobalFloat(GetCoefficientName()) : 0.0f;
    SetRiderOverItems(*worker, true);
    const Point via = GetAttributePoint("mpoint1");
    mover.AddRideStep(worker, startCell, &CellOf(GetTransportCellPos()), GetRideState(),
                      HasAttribute("mpoint1"), via.x, via.y);
    destinationVehicle->InitDefaults();
    NPlayer::GetInstance()->PlaySound(GetOutSound(), false, 0);
}

void BoatStation::OnTransferFinished(BaseUnit* worker) {
    SetRiderOverItems(*worker, false);
    if (returning) {
        // Off at the boat's own cell; the walk goes on to the shore from there.
        const auto [row, column] = GetTransportCellPos();
        worker->SetCell(column, row);
        worker->handedOver = false;
        worker->visible = true;
        passenger = nullptr;
        ArrivedBack();
        return;
    }
    // The mover has put the worker on the landing and started it toward the next path cell.
    worker->handedOver = false;
    worker->visible = true;
    passenger = nullptr;
    ArrivedAtDestination();
}

void BoatStation::ArrivedBack() {
    // The way back ends the round trip, so both ends are freed. ArrivedAtDestination frees the
    // landing alone and leaves the boarding cell's flag as it was.
    BoardingCell().transferBusy = false;
    DestinationCell().transferBusy = false;
    board->ResetWave();
    SetIdle(*stationVehicle);
}

void BoatStation::ArrivedAtDestination() {
    DestinationCell().transferBusy = false;
    SetIdle(*destinationVehicle);
}

} // namespace Pine
