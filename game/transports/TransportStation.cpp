/*
 * Takes a station from an unbuilt, closed transfer to a working one. Linking finds the destination
 * by its tag, ties the two end cells together while still disabled, and places the vehicles. The
 * ends open either right there, for a station already in normal status, or in ApplyNextLevel when
 * building brings it to that status. The same status gates the drawing of both vehicles and the
 * running of the signals.
 */
#include "game/transports/TransportStation.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/FatalError.h"
#include "game/workers/BaseUnit.h"
#include "game/board/LevelBoard.h"
#include "game/items/ItemCast.h"
#include "game/level/LevelCell.h"
#include "game/anim/OneFramePart.h"
#include "game/transports/DestPoint.h"

namespace Pine {

TransportStation::TransportStation()
    : signals(std::make_unique<NSignalsGenerator>()), stationVehicle(std::make_unique<MultiAnimObject>()),
      destinationVehicle(std::make_unique<MultiAnimObject>()) {
    // The station listens to both vehicles and the signals; the end of the arrival part is the
    // callback it acts on.
    signals->listener = this;
    stationVehicle->SetListener(this);
    destinationVehicle->SetListener(this);
}

TransportStation::~TransportStation() = default;

void TransportStation::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    Building::Init(templateMap, record);
    signals->ClearSignals();
    signals->Init(GetSignalsName(), 0, 0);
    stationVehicle->InitDefaults();
    destinationVehicle->InitDefaults();
    // Only the tag is kept here; LinkTransferCells turns it into an item, and without a tag the
    // station stays unlinked.
    destTag = GetAttribute("dest_tag");
    // Stations stand on the shore without the spot under them.
    spotImage = nullptr;
}

std::pair<int, int> TransportStation::GetTransportCellPos() const {
    const auto [rowOffset, columnOffset] = GetGameValueCell("transport_cell");
    return CellAtOffset(rowOffset, columnOffset);
}

// The cell must lie on the board, as the result is used unchecked. LinkDestination verifies both
// ends before it sets destination.
LevelCell& TransportStation::CellOf(std::pair<int, int> cell) const {
    return *board->CellAt(cell.first, cell.second);
}

LevelCell& TransportStation::BoardingCell() const {
    return CellOf(startCell);
}

// Needs destination to be set; LinkDestination accepts only an item for which this cast succeeds.
LevelCell& TransportStation::DestinationCell() const {
    int row = 0, column = 0;
    ItemCast<ITransferTransport>(destination)->GetTransferCell(row, column);
    return CellOf({row, column});
}

// The station answers with its boarding cell, the destination item with its own, so each end can
// be asked in the same way.
void TransportStation::GetTransferCell(int& row, int& column) {
    row = startCell.first;
    column = startCell.second;
}

void TransportStation::LinkTransferCells() {
    if (destTag.empty())
        return;
    ptr::CountedPointer<LevelItem> point = board->FindItemByTag(destTag);
    DestPoint* landing = point ? ItemCast<DestPoint>(point) : nullptr;
    const auto [transportRow, transportColumn] = GetTransportCellPos();
    // LinkDestination comes last because it changes the cells: it runs only when the landing point
    // and the vehicle's cell have been found.
    if (!landing || !board->CellAt(transportRow, transportColumn) || !LinkDestination(point)) {
        ShowFatalErrorAndStop(GetMissingDestinationText());
        return;
    }
    // FindItem turns the raw this into the board's counted pointer.
    landing->SetTransport(board->FindItem(this));
    // Reads the destination's position, so it has to follow a successful link.
    PlaceVehicles();
    // A station the level places already built carries from the start: its vehicle waits at
    // the station and its flag flies; the level's first flood finds the transfer open.
    if (status == BUILDING_STATUS_NORMAL) {
        OpenTransfer();
        SetIdle(*stationVehicle);
        if (ptr::CountedPointer<LevelItem> flag = board->FindItemByTag(GetFlagTag()))
            flag->SetVisible(true);
    }
}

// The station's cells are released first and then taken again as KIND_STATION. The two ends open
// only when linked; without a destination there is no far cell to look up.
void TransportStation::OpenTransfer() {
    if (ptr::CountedPointer<LevelItem> self = board->FindItem(this)) {
        board->ReleaseItemCells(self);
        board->OccupyItemCells(true, LevelCell::KIND_STATION, self);
    }
    if (destination) {
        BoardingCell().OpenTransfer();
        DestinationCell().OpenTransfer();
    }
}

void TransportStation::PlaceVehicles() {
    const auto [rowOffset, columnOffset] = GetGameValueCell("transport_cell");
    // Offsets come as row first, while x needs the column: an offset of (1, 2) gives positionX + 2
    // * kCellSize + 8 and positionY + kCellSize + 8.
    stationVehicle->SetPosition(float(positionX + columnOffset * kCellSize + 8),
                                float(positionY + rowOffset * kCellSize + 8));
    destinationVehicle->SetPosition(float(destination->positionX + 8), float(destination->positionY + 8));
}

bool TransportStation::LinkDestination(const ptr::CountedPointer<LevelItem>& point) {
    auto* transport = point ? ItemCast<ITransferTransport>(point) : nullptr;
    if (!transport)
        return false;
    LevelBoard::CellPtr boarding = board->CellAt(startCell.first, startCell.second);
    int row = 0, column = 0;
    transport->GetTransferCell(row, column);
    LevelBoard::CellPtr landing = board->CellAt(row, column);
    // Either end off the board is a level that cannot be linked.
    if (!boarding || !landing)
        return false;
    destination = point;
    // Each end stores the other's position: with boarding at (4, 2) and landing at (9, 7),
    // boarding gets 9 and 7, landing gets 4 and 2.
    boarding->linkedCell = landing;
    boarding->linkedRow = row;
    boarding->linkedColumn = column;
    landing->linkedCell = boarding;
    landing->linkedRow = startCell.first;
    landing->linkedColumn = startCell.second;
    boarding->transferItem = board->FindItem(this);
    // The boarding end stays free while the landing end counts as occupied. Both have
    // KIND_TRANSFER as base kind and stay disabled until OpenTransfer.
    boarding->kind = LevelCell::KIND_FREE;
    boarding->baseKind = LevelCell::KIND_TRANSFER;
    boarding->transferEnabled = false;
    landing->transferItem = point;
    landing->kind = LevelCell::KIND_OCCUPIED;
    landing->baseKind = LevelCell::KIND_TRANSFER;
    landing->transferEnabled = false;
    return true;
}

PineImage* TransportStation::GetVehiclePicture() const {
    return GetImageByName("EP01_BOAT_ALONE", true);
}

void TransportStation::StartArrival() {
    stationVehicle->InitDefaults();
    // OnAnimPartFinished compares this name to tell when the arrival is over and the idle vehicle
    // takes its place.
    stationVehicle->SetName(GetArrivalName());
    ptr::CountedPointer<OneFramePart> arrival(new OneFramePart(GetVehiclePicture(), kArrivalMs, kArrivalMs));
    arrival->SetFade(kArrivalMs, false);
    stationVehicle->AddPart(arrival);
    stationVehicle->Start();
}

void TransportStation::SetIdle(MultiAnimObject& vehicle) {
    vehicle.InitDefaults();
    vehicle.AddPart(ptr::CountedPointer<OneFramePart>(new OneFramePart(GetVehiclePicture(), -1, -1)));
    vehicle.Start();
}

void TransportStation::ApplyNextLevel() {
    // The base call goes first, since the test below must see the status it leaves behind.
    Building::ApplyNextLevel();
    if (status != BUILDING_STATUS_NORMAL || !board)
        return;
    // The ends open before the wave is reset, so the reach is worked out anew with the transfer
    // usable.
    OpenTransfer();
    board->ResetWave();
    StartArrival();
    ptr::CountedPointer<LevelItem> flag = board->FindItemByTag(GetFlagTag());
    // Here a comet is sent from the station's centre to the flag's, where a station built from the
    // start shows its flag directly. In a valley no comet is launched.
    if (flag && !board->IsValley()) {
        const auto [row, column] = GetCellsCenter();
        const auto [flagRow, flagColumn] = flag->GetCellsCenter();
        board->LaunchTransferComet(GetFlagTag(), row, column, flagRow, flagColumn);
    }
}

// Both vehicles report here, so the name decides; other parts that finish change nothing.
void TransportStation::OnAnimPartFinished(std::string name, ptr::CountedPointer<AbstractAnimPart>) {
    if (name == GetArrivalName())
        SetIdle(*stationVehicle);
}

void TransportStation::OnSignal(std::string, std::string) {}

void TransportStation::Update(int elapsedMs) {
    Building::Update(elapsedMs);
    stationVehicle->Update(elapsedMs);
    destinationVehicle->Update(elapsedMs);
    if (status == BUILDING_STATUS_NORMAL) {
        // The clock starts from 0 once and is left alone while clockOn holds; resetting it on each
        // update would hold the animation at its start.
        if (!clockOn) {
            clockOn = true;
            animationClock = 0;
        }
        signals->Update(elapsedMs);
    }
}

// Marks just the cell passed in, not its linked partner, and that cell must be on the board.
// ReleaseTransfer has to be called with the same cell to clear the mark.
void TransportStation::ReserveTransfer(int row, int column) {
    board->CellAt(row, column)->transferBusy = true;
}

void TransportStation::ReleaseTransfer(int row, int column) {
    board->CellAt(row, column)->transferBusy = false;
}

void TransportStation::DrawVehicle(Graphics& g, MultiAnimObject& vehicle, bool shadedFlag) {
    g.PushState();
    const Color chosen = shadedFlag && board ? board->GetShadeColor() : Color(255, 255, 255, 255);
    g.SetColor(chosen);
    g.SetColorizeImages(shadedFlag);
    // PopState restores the graphics but not the vehicle's own colour, so that is set on each
    // draw, back to white when unshaded.
    if (ColorsVehicle())
        vehicle.SetColor(chosen);
    vehicle.Draw(&g);
    g.PopState();
}

void TransportStation::DrawOverlayImages(Graphics& g) {
    if (status == BUILDING_STATUS_NORMAL)
        DrawVehicle(g, *stationVehicle, shaded);
}

void TransportStation::DrawAtDestination(Graphics& g, bool shadedFlag) {
    if (status != BUILDING_STATUS_NORMAL)
        return;
    // By default the caller's flag is ignored and the destination's own shade counts; with no
    // destination the vehicle is drawn unshaded.
    const bool tint = UsesCallersShade() ? shadedFlag : (destination && destination->shaded);
    DrawVehicle(g, *destinationVehicle, tint);
}

// Goes straight to LevelItem::Draw, then adds the three building effects itself, skipping those
// that are absent, not loaded or not running. The vehicle is left to DrawOverlayImages.
void TransportStation::Draw(Graphics& g) {
    LevelItem::Draw(g);
    if (!visible)
        return;
    for (NPyroEffect* effect : {buildProgress.get(), brokenFlash.get(), brokenSmoke.get()})
        if (effect && effect->loaded && effect->IsRunning())
            effect->Draw(&g);
}

// The cells keep their links, but OpenTransfer no longer opens the ends, and DestinationCell must
// not be called until the station is linked again.
void TransportStation::ResetTransfer() {
    destination.reset();
}

} // namespace Pine
