/*
 * Puts one Tooltip on a dialog layer: the constructor sizes and dresses it, Update ages it by a
 * fixed 10 ms per call, and Show and Hide pass straight through.
 */
#include "game/map/NTooltipField.h"

#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/screens/NDialog.h"

namespace Pine {

namespace {
constexpr int kTooltipFieldStepMs = 10;
}

NTooltipField::NTooltipField(NDialog* owner, const std::string& id) : NControl(nullptr, owner) {
    name = id;
    mouseVisible = false;
    Resize(0, 0, 1024, 768);
    // Taken from the layer's size, so Resize has to come first.
    tooltip.screenWidth = width;
    tooltip.screenHeight = height;
    tooltip.font = GetResFont("FONT_INGAME_TASK_10");
    tooltip.backgrounds[0] = GetResImage("IMG_II_TIPS_BG");
}

void NTooltipField::Update() {
    Widget::Update();
    tooltip.Update(kTooltipFieldStepMs);
    // A tooltip at rest asks for no redraw.
    if (tooltip.state != Tooltip::STATE_HIDDEN && tooltip.state != Tooltip::STATE_NONE)
        MarkDirty();
}

void NTooltipField::Draw(Graphics* g) {
    tooltip.Draw(g);
}

void NTooltipField::Show(const std::wstring& text, const Rect& anchor) {
    tooltip.Show(anchor, 0, text);
    MarkDirty();
}

void NTooltipField::Hide() {
    tooltip.Hide();
    MarkDirty();
}

} // namespace Pine
