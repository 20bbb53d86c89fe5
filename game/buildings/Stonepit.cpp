/*
 * Runs a dust effect over the pit while it generates, starting it again each time it runs out.
 * Update drives the effect and Draw puts it over the finished building.
 */
#include "game/buildings/Stonepit.h"

#include "game/board/NPlayer.h"

namespace Pine {

Stonepit::Stonepit() : dust(std::make_unique<NPyroEffect>()) {}

void Stonepit::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    Building::Init(templateMap, record);
    dust->Init("DustStonepit", float(GetImageCenterX()), float(GetImageCenterY()));
}

void Stonepit::Update(int elapsedMs) {
    Building::Update(elapsedMs);
    // Advanced before the state test, so dust already in the air goes on moving after the work has
    // ended.
    dust->Advance(float(elapsedMs));
    if (!IsNormalAndIn(BUILDING_STATE_GENERATE)) {
        // What is in the air settles by itself.
        dust->spawning = false;
        return;
    }
    // A run still under way is left to end first; the next one starts from the current image
    // centre.
    if (dust->IsRunning())
        return;
    dust->spawning = false;
    dust->Stop();
    dust->x = float(GetImageCenterX());
    dust->y = float(GetImageCenterY());
    dust->Start();
}

void Stonepit::Draw(Graphics& g) {
    Building::Draw(g);
    dust->Draw(&g);
}

void Stonepit::OnStateEnter(NState& state) {
    Building::OnStateEnter(state);
    if (state.id == BUILDING_STATE_GENERATE)
        NPlayer::GetInstance()->PlaySound("SND_B_GEN_MINE");
}

} // namespace Pine
