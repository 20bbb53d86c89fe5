/*
 * Makes the concrete effect objects behind the board's interfaces, so a caller needs the interface
 * header and none of the effect classes. Each call makes a new object and hands its ownership to
 * the caller.
 */
#include "game/board/IBoardEffects.h"

#include "game/effects/ClickWidget.h"
#include "game/effects/CrossEffect.h"
#include "game/effects/EarthQuake.h"
#include "game/effects/EffectsLayer.h"
#include "game/effects/FloatingUpResEffect.h"
#include "game/effects/WinEffect.h"

namespace Pine {

std::unique_ptr<IBoardEarthQuake> MakeBoardEarthQuake() {
    return std::make_unique<EarthQuake>();
}

std::unique_ptr<IBoardClickWidget> MakeBoardClickWidget() {
    return std::make_unique<ClickWidget>();
}

std::unique_ptr<IBoardEffectsLayer> MakeBoardEffectsLayer(LevelBoard* board) {
    auto layer = std::make_unique<EffectsLayer>();
    // The layer borrows the board and goes to it when a bonus or teleport comet lands.
    layer->board = board;
    return layer;
}

std::unique_ptr<IBoardWinEffect> MakeBoardWinEffect() {
    return std::make_unique<WinEffect>();
}

std::unique_ptr<IBoardCrossEffects> MakeBoardCrossEffects() {
    return std::make_unique<CrossEffects>();
}

std::unique_ptr<IResourceGains> MakeResourceGains() {
    return std::make_unique<FloatingUpResEffects>();
}

} // namespace Pine
