/*
 * Places a guard item on the board and, for the "idol" subtype, blocks one board cell until its
 * offering is handed over. Init works out that cell from the "start_cell" game value and marks it
 * blocked. OnWorkDone reports task progress and, for an idol, runs FinishAction, which frees the
 * same cell, lifts the fog and resets the board's wave. Both ends of this rely on idolCell, so it
 * must not change in between.
 */
#include "game/obstacles/IdolGuard.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/GraphicsStateGuard.h"
#include "framework/util/Utils.h"
#include "game/board/GameLookups.h"
#include "game/board/LevelBoard.h"
#include "game/level/LevelCell.h"

namespace Pine {

namespace {
// Game values image2 to image9 name the extra pictures; image1 is the item's own.
constexpr int kFirstExtraImage = 2;
constexpr int kLastExtraImage = 9;
} // namespace

IdolGuard::IdolGuard() {
    kindCode = KindCode::kGuard;
    specialKind = SpecialKind::kIdol;
}

IdolGuard::~IdolGuard() = default;

bool IdolGuard::HitTest(int x, int y) const {
    if (done)
        return false;
    return BaseElement::HitTest(x, y);
}

void IdolGuard::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    LevelItem::Init(templateMap, record);
    if (subtype == "idol") {
        const auto [rowOffset, columnOffset] = GetGameValueCell("start_cell");
        idolCell = CellAtOffset(rowOffset, columnOffset);
        // A cell off the board blocks nothing.
        if (board)
            if (LevelBoard::CellPtr cell = board->CellAt(idolCell.first, idolCell.second))
                cell->kind = LevelCell::KIND_BLOCKED;
    }
    // An item that is already done after the base Init passes through FinishAction here. This has
    // to follow the block above, because FinishAction reads idolCell and undoes the blocking just
    // made.
    if (done)
        FinishAction();
    // Cleared first so that a second Init does not append to the old pictures. Gaps in the
    // numbering are skipped: with only image2 and image5 set, the list holds two entries.
    idleImages.clear();
    for (int n = kFirstExtraImage; n <= kLastExtraImage; ++n) {
        const std::string id = GetGameValue(FormatString("image%d", n));
        if (!id.empty())
            idleImages.push_back(GetImageByName(id, true));
    }
    // A missing value counts as "true"; other text, such as "false", hides the tooltip.
    const std::string tip = GetGameValue("show_tip");
    showTip = tip.empty() || tip == "true";
}

void IdolGuard::OnWorkDone() {
    NotifyTaskProgress();
    if (subtype == "idol") {
        PlaySoundByName("SND_ALTAR");
        FinishAction();
    }
}

void IdolGuard::FinishAction() {
    LevelItem::FinishAction();
    if (!board)
        return;
    if (LevelBoard::CellPtr cell = board->CellAt(idolCell.first, idolCell.second))
        cell->kind = LevelCell::KIND_FREE;
    board->LiftFog();
    board->ResetWave();
}

ItemTooltip IdolGuard::GetTooltip(bool checkState) {
    return showTip ? LevelItem::GetTooltip(checkState) : ItemTooltip();
}

void IdolGuard::Draw(Graphics& g) {
    if (!image)
        return;
    g.PushState();
    GraphicsStateGuard guard(&g);
    const Color tint = GetTint(true);
    g.SetColor(Color(tint.red, tint.green, tint.blue, g.GetAlpha()));
    g.SetColorizeImages(shaded);
    g.DrawImageCel(image, positionX + imageOffset.x, positionY + imageOffset.y, frame);
}

} // namespace Pine
