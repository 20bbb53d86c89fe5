/*
 * Moves workers between two paired teleports, one or both of which may start locked.
 * LinkTransferCells finds the partner by tag and links the transfer cells both ways, so the board
 * and both items must exist by then. A locked teleport shows a button and takes clicks.
 * FinishAction unlocks it, gives up its cells except for the transfer cell, and resets the wave.
 * After that Transfer queues a step on the mover, which Update advances, with sound and effect at
 * both ends.
 */
#include "game/transports/Teleport.h"

#include "framework/app/PineAppBase.h"
#include "framework/events/EventsManager.h"
#include "framework/graphics/PineImage.h"
#include "framework/util/FatalError.h"
#include "game/workers/BaseUnit.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/managers/LevelManager.h"
#include "game/board/NPlayer.h"
#include "game/items/ItemCast.h"
#include "game/level/LevelCell.h"

#include <algorithm>

namespace Pine {

Teleport::Teleport() {
    kindCode = KindCode::kTeleport;
}

Teleport::~Teleport() = default;

bool Teleport::IsKeyDelivered() const {
    // Without a board or a level manager the key counts as not delivered, so the teleport is not
    // accessible and its button looks locked.
    if (!board)
        return false;
    ptr::CountedPointer<LevelManager> level = board->GetLevelManager();
    return level && level->IsKeyDelivered();
}

void Teleport::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    LevelItem::Init(templateMap, record);
    destinationTag = GetAttribute("dest_tag");
    startOffset = GetGameValueCell("start_cell");
    locked = GetGameValue("locked") == "true";
    // Only the exact text "true" locks the teleport. With any other value it is done from the
    // start and takes the done frame below.
    if (!locked)
        done = true;
    if (done)
        frame = GetDoneFrame();
    buttonPoint = GetAttributePoint("bar_pnt");
    // An item made for a screen without a board never shows its button.
    if (board)
        button.buttonImage = GetImageByName("IMG_II_BUILDING_BUTTONS", true);
    button.mode = ProgressButtonBar::MODE_BUTTON;
    button.buttonRow = kButtonGroup;
    button.buttonState = kButtonLocked;
    button.StartPulse();
}

std::pair<int, int> Teleport::GetTransferCellPos() const {
    return CellAtOffset(startOffset.first, startOffset.second);
}

ptr::CountedPointer<LevelCell> Teleport::GetTransferCell() const {
    const auto [row, column] = GetTransferCellPos();
    // GetCell takes the column first, the reverse of the pair's order.
    return board->GetCell(column, row);
}

void Teleport::SetDestination(Teleport& teleport, const ptr::CountedPointer<LevelItem>& partner) {
    Teleport* other = partner ? ItemCast<Teleport>(partner) : nullptr;
    if (!other) {
        // Level data whose partner tag names no teleport cannot be played.
        ShowFatalErrorAndStop("Teleport: 'Dest'-item was not found");
        return;
    }
    teleport.destination = partner;
    ptr::CountedPointer<LevelCell> own = teleport.GetTransferCell();
    ptr::CountedPointer<LevelCell> far = other->GetTransferCell();
    // The pair holds each other: the board's reset of a locked teleport's cell must reach it
    // too, or the two would keep each other alive after the level.
    if (!own->transferItem)
        own->transferItem = teleport.board->FindItem(&teleport);
    const auto [ownRow, ownColumn] = teleport.GetTransferCellPos();
    const auto [farRow, farColumn] = other->GetTransferCellPos();
    // Both cells are linked here, but only the first teleport gets its destination set.
    // LinkTransferCells therefore calls this a second time with the roles swapped, which writes
    // the same links again.
    own->linkedCell = far;
    own->linkedRow = farRow;
    own->linkedColumn = farColumn;
    far->linkedCell = own;
    far->linkedRow = ownRow;
    far->linkedColumn = ownColumn;
}

void Teleport::LinkTransferCells() {
    if (destinationTag.empty())
        return;
    ptr::CountedPointer<LevelItem> partner = board->FindItemByTag(destinationTag);
    SetDestination(*this, partner);
    // Destination is still empty if no partner was found, so it is tested before the way back is
    // set up.
    if (Teleport* other = destination ? ItemCast<Teleport>(destination) : nullptr)
        SetDestination(*other, board->FindItem(this));
}

void Teleport::ResetTransfer() {
    destination.reset();
}

void Teleport::OccupyCells(const ptr::CountedPointer<LevelItem>& self) {
    // While locked, it holds its cells as any level item does. Unlocked, it keeps just the
    // transfer cell, already enabled.
    if (locked) {
        LevelItem::OccupyCells(self);
        return;
    }
    if (!board)
        return;
    // Released before the transfer cell is set up, so that the release cannot undo it.
    board->ReleaseItemCells(self);
    GetTransferCell()->BecomeTransfer(self, true);
}

bool Teleport::IsAccessible() const {
    return IsKeyDelivered() && accessible;
}

void Teleport::Update(int elapsedMs) {
    button.buttonRow = kButtonGroup;
    // The state is worked out anew on each update, so the button follows the key and the pointer
    // without being told of changes.
    if (!IsKeyDelivered())
        button.buttonState = kButtonLocked;
    else
        button.buttonState = board && board->GetHoveredItem().get() == this ? kButtonHovered : 0;
    mover.Update(elapsedMs);
    button.Update(elapsedMs);
}

void Teleport::DrawTopLayer(Graphics& g) {
    LevelItem::DrawTopLayer(g);
    if (visible && locked && !NeedsCheckMark() && !busy)
        button.Draw(&g, positionX + buttonPoint.x, positionY + buttonPoint.y);
}

bool Teleport::HitTest(int x, int y) const {
    // An unlocked teleport takes no clicks. A locked one does unless it is both hidden and
    // inaccessible.
    if (!(accessible || !hidden) || !locked)
        return false;
    if ((x - hitCenterX) * (x - hitCenterX) < hitHalfWidthSquared &&
        (y - hitCenterY) * (y - hitCenterY) < hitHalfHeightSquared)
        return true;
    int radius = 0;
    // The button is hit as a circle whose radius is half the cel's longer side: a cel of 60 by 40
    // gives 30. Without a picture the radius stays 0, and the strict comparison below can never
    // pass.
    if (button.buttonImage)
        radius = std::max(button.buttonImage->GetCelWidth(), button.buttonImage->GetCelHeight()) / 2;
    const int dx = x - (positionX + buttonPoint.x);
    const int dy = y - (positionY + buttonPoint.y);
    return dx * dx + dy * dy < radius * radius;
}

ItemTooltip Teleport::GetTooltip(bool checkState) {
    // The text about the missing key needs all three: the state was asked for, the key is not
    // delivered and the teleport is checked.
    if (!checkState || IsKeyDelivered() || !IsChecked())
        return LevelItem::GetTooltip(checkState);
    ItemTooltip tooltip;
    tooltip.blocked = 1;
    // A teleport that can be reached reports the missing key, one that cannot reports the blocked
    // path.
    tooltip.text =
        GetStringByName("LINES_COLOR") + GetStringByName(accessible ? "HAVE_NO_KEY" : "GAME_PATH_BLOCKED");
    return tooltip;
}

void Teleport::FinishAction() {
    LevelItem::FinishAction();
    // Must come before OccupyCells, which would otherwise take its locked branch and never open
    // the transfer cell. The wave is reset after the cells have changed, so that it starts from
    // the new state.
    locked = false;
    EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::teleport_unlocked), this, 0, 0);
    frame = GetDoneFrame();
    if (!board)
        return;
    OccupyCells(board->FindItem(this));
    board->ResetWave();
    // The comet needs a partner to fly to and is left out in a valley.
    if (destination && !board->IsValley()) {
        const auto [row, column] = GetCellsCenter();
        const auto [toRow, toColumn] = destination->GetCellsCenter();
        board->LaunchTransferComet("", row, column, toRow, toColumn);
    }
}

void Teleport::Transfer(BaseUnit* worker, LevelCell* /*startCell*/) {
    // Needs the destination set by LinkTransferCells, as it is used without a test. ResetTransfer
    // clears it, so no transfer may start after that.
    Teleport& partner = *ItemCast<Teleport>(destination);
    const auto [row, column] = partner.GetTransferCellPos();
    ptr::CountedPointer<LevelCell> target = board->CellAt(row, column);
    ptr::CountedPointer<LevelCell> from = GetTransferCell();
    mover.AddTeleportStep(worker, &*from, &*target);
    NPlayer::GetInstance()->PlaySound("SND_TELEPORT");
    board->AddPyroEffect("Teleport", float(GetImageCenterX()), float(GetImageCenterY()));
}

void Teleport::OnTransferFinished(BaseUnit*) {
    NPlayer::GetInstance()->PlaySound("SND_TELEPORT");
    // The partner may have been reset while the worker was on the way; then the sound plays
    // without the effect.
    if (destination)
        board->AddPyroEffect("Teleport", float(destination->GetImageCenterX()),
                             float(destination->GetImageCenterY()));
}

} // namespace Pine
