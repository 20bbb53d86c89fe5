#include "game/buildings/Goldmine.h"

#include "framework/graphics/Graphics.h"
#include "game/board/NPlayer.h"

namespace Pine {

void Goldmine::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    Building::Init(templateMap, record);
    SwitchAnimationClock(true);
}

int Goldmine::GetDrawnCel() const {
    if (IsNormalAndIn(BUILDING_STATE_GENERATE))
        return level + kLitCelOffset;
    return frame < 0 ? 0 : frame;
}

// The caller's colour, alpha and mode apply, for the highlight pass as for the plain one.
void Goldmine::DrawImage(Graphics& g, bool) {
    g.DrawImageCel(image, positionX + imageOffset.x, positionY + imageOffset.y, GetDrawnCel());
    DrawOverlayImages(g);
}

void Goldmine::OnStateEnter(NState& state) {
    Building::OnStateEnter(state);
    if (state.id == BUILDING_STATE_GENERATE)
        NPlayer::GetInstance()->PlaySound("SND_B_GEN_MINE");
}

} // namespace Pine
