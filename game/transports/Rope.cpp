/*
 * Joins two cells by a rope that can be put up from either end. Whether the workers' flood has
 * reached the top cell decides which end they work from, which end they aim for and where the
 * check mark stands. Until the rope is up, clicks count around both ends. FinishAction then opens
 * the cells, Transfer queues climbs on the mover, and OnTransferFinished takes back the draw flag
 * that Transfer gave the climber.
 */
#include "game/transports/Rope.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "game/workers/BaseUnit.h"
#include "game/board/LevelBoard.h"
#include "game/level/LevelCell.h"

namespace Pine {

Rope::Rope() {
    kindCode = KindCode::kRope;
}

Rope::~Rope() = default;

void Rope::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    TwoEndedTransfer::Init(templateMap, record);
    // Already up: it shows the picture a finished rope shows.
    if (done)
        frame = GetDoneFrame();
}

bool Rope::IsTopReached() const {
    return board && board->GetWaveChecker().IsReached(GetTopCell().first, GetTopCell().second);
}

std::pair<int, int> Rope::GetCellsCenter() const {
    return IsTopReached() ? GetTopCell() : GetStartCell();
}

std::pair<int, int> Rope::ChooseEndCell() const {
    return IsTopReached() ? GetStartCell() : GetTopCell();
}

Point Rope::GetTopEndPos(int dx, int dy) const {
    // The top offset is added to the start offset, and the extra 1 leads to the far corner of the
    // cell. Item column 3 with offsets 1 and 2 gives 7 cells from the left, less dx.
    return Point{(cellColumn + startOffset.second + topOffset.second + 1) * kCellSize - dx,
                 (cellRow + startOffset.first + topOffset.first + 1) * kCellSize - dy};
}

RopeTopArea Rope::GetTopHitArea() const {
    RopeTopArea area;
    area.halfWidth = hitHalfWidth;
    area.halfHeight = hitHalfHeight;
    // The hit block's own corner, relative to the picture's position.
    const int hitLeft = hitCenterX - positionX - hitHalfWidth;
    const int hitTop = hitCenterY - positionY - hitHalfHeight;
    // Mirrors the lower hit block: its distance from the picture's left becomes the distance from
    // the top cell's right edge. With hitLeft 10, half width 30 and that edge at 400, the area
    // runs from 330 to 390 and its centre is 360.
    area.left = (cellColumn + startOffset.second) * kCellSize + (topOffset.second + 1) * kCellSize - hitLeft -
                2 * area.halfWidth;
    area.top = (cellRow + startOffset.first) * kCellSize + (topOffset.first + 1) * kCellSize - hitTop -
               2 * area.halfHeight;
    area.centerX = area.left + area.halfWidth;
    area.centerY = area.top + area.halfHeight;
    area.halfWidthSquared = area.halfWidth * area.halfWidth;
    area.halfHeightSquared = area.halfHeight * area.halfHeight;
    return area;
}

bool Rope::HitTestTop(int x, int y) const {
    if (done)
        return false;
    const RopeTopArea area = GetTopHitArea();
    // Comparing squares makes the sign of the distance irrelevant. The edge itself is outside:
    // with a half width of 30, a click 29 pixels off counts and one 30 off does not.
    return (x - area.centerX) * (x - area.centerX) < area.halfWidthSquared &&
           (y - area.centerY) * (y - area.centerY) < area.halfHeightSquared;
}

bool Rope::HitTest(int x, int y) const {
    // A rope that is up takes no clicks, and a hidden one takes them only while it is accessible.
    if ((hidden && !accessible) || done)
        return false;
    if ((x - hitCenterX) * (x - hitCenterX) < hitHalfWidthSquared &&
        (y - hitCenterY) * (y - hitCenterY) < hitHalfHeightSquared)
        return true;
    return HitTestTop(x, y);
}

void Rope::DrawCheckMark(Graphics& g) {
    if (!NeedsCheckMark())
        return;
    const int halfWidth = checkImage->GetCelWidth() / 2;
    const int halfHeight = checkImage->GetCelHeight() / 2;
    if (IsTopReached()) {
        g.DrawImage(checkImage, positionX - halfWidth + checkOffset.x,
                    positionY - halfHeight + checkOffset.y);
        return;
    }
    // Seen from below, the mark stands at the upper end.
    const Point end = GetTopEndPos(checkOffset.x, checkOffset.y);
    g.DrawImage(checkImage, end.x - halfWidth, end.y - halfHeight);
}

void Rope::PrepareEndCell(const ptr::CountedPointer<LevelItem>& self, int row, int column) {
    LevelCell& cell = *board->GetCell(column, row);
    cell.transferItem = self;
    cell.transferEnabled = false;
    // The current kind stays free so that workers can walk over the end, while the base kind
    // already records the transfer that is still disabled.
    cell.kind = LevelCell::KIND_FREE;
    cell.baseKind = LevelCell::KIND_TRANSFER;
}

void Rope::FinishAction() {
    LevelItem::FinishAction();
    frame = GetDoneFrame();
    OpenForWorkers();
}

void Rope::Transfer(BaseUnit* worker, LevelCell* startCell) {
    LevelCell* target = OtherEnd(startCell);
    if (!target)
        return;
    const int direction =
        BaseUnit::GetDirection(startCell->row, startCell->column, target->row, target->column);
    // A climber on a rope in front of the items is drawn in front of them too.
    worker->overItem = overItem;
    mover.coefficient = gApp ? gApp->GetGlobalFloat("ROPE_COEFF") : 0.0f;
    mover.AddRopeStep(worker, startCell, target, direction);
}

void Rope::OnTransferFinished(BaseUnit* worker) {
    // Cleared for every climber, so that one from a rope in front of the items is not drawn over
    // them after stepping off.
    worker->overItem = false;
}

} // namespace Pine
