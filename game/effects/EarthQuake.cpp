#include "game/effects/EarthQuake.h"

#include "framework/events/EventsManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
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
    snapshot = ptr::CountedPointer<PineImage>(new PineImage());
    snapshot->Create(kSnapshotWidth, kSnapshotHeight);
    snapshotContext = ptr::CountedPointer<Graphics>(new Graphics(snapshot.get(), true, true));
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
    if (snapshot->NeedsReload())
        RenderSnapshot();
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, 128));
    g->DrawImageF(snapshot.get(), offsetX, offsetY);
    g->PopState();
}

} // namespace Pine
