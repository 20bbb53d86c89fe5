#include "game/effects/EarthQuake.h"

#include "framework/events/EventsManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/RedrawTarget.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/board/NPlayer.h"

#include <cmath>

namespace Pine {

EarthQuake::~EarthQuake() = default;

void EarthQuake::Reset() {
    duration = 0;
    elapsed = 0;
    amplitude = 0.0f;
    offsetX = 0.0f;
    offsetY = 0.0f;
    active = false;
}

void EarthQuake::PrepareForLevel(bool mayShake) {
    // The picture the shakes draw the board into is made when the level starts, not when a shake
    // starts while the level runs. Only a level whose buildings break ever shakes: on the others
    // the picture, a screen's worth of texels, would be held for nothing.
    if (!mayShake) {
        snapshotContext = nullptr;
        snapshot = nullptr;
    } else if (!snapshot) {
        snapshot = ptr::CountedPointer<PineImage>(new PineImage());
        snapshot->Create(kSnapshotWidth, kSnapshotHeight);
        snapshotContext = ptr::CountedPointer<Graphics>(new Graphics(snapshot.get(), true, true));
    }
}

void EarthQuake::Start(LevelBoard* levelBoard, float strength) {
    offsetX = 0.0f;
    offsetY = 0.0f;
    elapsed = 0;
    active = false;
    board = levelBoard;
    RenderSnapshot();
    amplitude = strength;
    duration = kDurationMs;
    active = true;
    NPlayer::GetInstance()->PlaySound("SND_EARTHQUAKE");
}

void EarthQuake::RenderSnapshot() {
    // Every start draws the board again into the same picture; one whose contents were lost, or
    // that predates a change of the screen mode, is made anew.
    const bool intact = snapshot && !snapshot->NeedsReload();
    if (!intact) {
        snapshot = ptr::CountedPointer<PineImage>(new PineImage());
        snapshot->Create(kSnapshotWidth, kSnapshotHeight);
    }
    snapshotContext = ptr::CountedPointer<Graphics>(RedrawInto(snapshot.get(), true, intact).release());
    if (board)
        board->DrawSnapshot(snapshotContext.get());
    Graphics::EndRenderTarget();
}

void EarthQuake::Update(int elapsedMs) {
    if (!active)
        return;
    if (elapsed >= duration) {
        Reset();
        EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::earthquake), this, 0, 0);
        return;
    }
    elapsed += elapsedMs;
    offsetX = amplitude * float(std::sin(double(elapsed * 80)));
    offsetY = amplitude * float(std::sin(double(elapsed * 45)));
}

void EarthQuake::Draw(Graphics* g) {
    if (!snapshot)
        return;
    // A lost graphics device takes the picture's contents with it.
    if (snapshot->NeedsReload()) {
        snapshot = nullptr;
        RenderSnapshot();
    }
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, 128));
    g->DrawImageF(snapshot.get(), offsetX, offsetY);
    g->PopState();
}

} // namespace Pine
