/*
 * Makes the board's two kinds of tip behind their interfaces; the ribbon gets its canvas before it
 * is returned.
 */
#include "game/board/IBoardTips.h"

#include "game/hud/RibbonTip.h"
#include "game/hud/Tooltip.h"

namespace Pine {

std::unique_ptr<IBoardTooltip> MakeBoardTooltip() {
    return std::make_unique<Tooltip>();
}

std::unique_ptr<IBoardRibbonTip> MakeBoardRibbonTip() {
    auto ribbon = std::make_unique<RibbonTip>();
    ribbon->MakeCanvas();
    return ribbon;
}

} // namespace Pine
