/*
 * Stands at the far end of a station's trip and passes calls on to that station: a transfer from
 * here becomes its TransferBack, and drawing here shows its vehicle. SetTransport must supply the
 * station before a transfer or DrawAtDestination, and ResetTransfer drops it again.
 */
#include "game/transports/DestPoint.h"

#include "game/board/LevelBoard.h"
#include "game/items/ItemCast.h"

namespace Pine {

DestPoint::DestPoint() {
    kindCode = KindCode::kDestPoint;
}

DestPoint::~DestPoint() = default;

void DestPoint::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    LevelItem::Init(templateMap, record);
    destTag = GetAttribute("dest_tag");
}

ITransferTransport& DestPoint::StationTransport() const {
    // The cast result is dereferenced at once, so a station that implements ITransferTransport has
    // to be set. Draw and DrawTransport test for the station first.
    return *ItemCast<ITransferTransport>(station);
}

bool DestPoint::IsBalloonStation() const {
    return station->IsSpecialKind(SpecialKind::kBalloonStation);
}

void DestPoint::Draw(Graphics& g) {
    LevelItem::Draw(g);
    // The station's kind picks the pass: a balloon waits for DrawTransport, where it is drawn
    // unshaded, and other vehicles are drawn here, so none appears in both.
    if (station && !IsBalloonStation())
        StationTransport().DrawAtDestination(g, shaded);
}

void DestPoint::DrawTransport(Graphics& g) {
    if (station && IsBalloonStation())
        StationTransport().DrawAtDestination(g, false);
}

void DestPoint::Transfer(BaseUnit* worker, LevelCell* startCell) {
    StationTransport().TransferBack(worker, startCell);
}

void DestPoint::GetTransferCell(int& row, int& column) {
    row = cellRow;
    column = cellColumn;
}

void DestPoint::DrawAtDestination(Graphics& g, bool shadedFlag) {
    StationTransport().DrawAtDestination(g, shadedFlag);
}

void DestPoint::SetTransport(const ptr::CountedPointer<LevelItem>& transport) {
    station = transport;
}

TransportBuilding* DestPoint::GetTransportBuilding() {
    // Searched again on every call: nothing is ever found to cache.
    if (!transportBuilding && !destTag.empty() && board)
        (void)board->FindItemByTag(destTag);
    return transportBuilding;
}

void DestPoint::PlayOutSound() {
    // Silent: there is never a transport building to ask which sound it makes.
    (void)GetTransportBuilding();
}

} // namespace Pine
