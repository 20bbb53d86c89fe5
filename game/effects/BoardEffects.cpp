#include "game/board/IBoardEffects.h"

#include "game/effects/ClickWidget.h"
#include "game/effects/EarthQuake.h"

namespace Pine {

std::unique_ptr<IBoardEarthQuake> MakeBoardEarthQuake() {
    return std::make_unique<EarthQuake>();
}

std::unique_ptr<IBoardClickWidget> MakeBoardClickWidget() {
    return std::make_unique<ClickWidget>();
}

} // namespace Pine
