/*
 * Plays particle bursts over its owner dialog: Explode adds them, Update advances them and Draw
 * paints them.
 */
#include "game/levelscreen/NStatisticsField.h"

#include "framework/effects/NPyroEffect.h"
#include "game/screens/NDialog.h"

namespace Pine {

namespace {
constexpr int kStepMs = 10;
}

NStatisticsField::NStatisticsField(NDialog* owner, const std::string& id)
    : NControl(nullptr, owner), ownerDialog(owner) {
    name = id;
    mouseVisible = false;
    Resize(0, 0, 1024, 768);
}

bool NStatisticsField::OwnerShown() const {
    return ownerDialog && ownerDialog->visible;
}

void NStatisticsField::Update() {
    Widget::Update();
    // While the dialog is hidden the bursts stand still; they are not dropped and go on when it is
    // shown again.
    if (!OwnerShown())
        return;
    // Each update counts as 10 ms, whatever time has really passed.
    effects.Update(kStepMs);
    MarkDirty();
}

void NStatisticsField::Draw(Graphics* g) {
    if (OwnerShown())
        effects.Draw(g);
}

void NStatisticsField::Explode(float burstX, float burstY) {
    auto* burst = new NPyroEffect();
    burst->Init("ExplosionStat", burstX, burstY);
    burst->Load();
    burst->Start();
    effects.Add(burst);
    // Only ever grows, while the effects count covers bursts still held.
    ++bursts;
}

} // namespace Pine
