/*
 * Gives a map point its check mark picture and tells whether a position hits it. The constructor
 * works out the hit box once from the given point and the size of the check picture, so later
 * changes to x or y move the drawing but not the hit area. SetState picks the cel that Draw
 * paints, and IsBlockedBonus overrides that choice.
 */
#include "game/map/Dot.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/profiles/ProfileManager.h"

namespace Pine {

namespace {

ProfileManager* Profiles() {
    auto* game = dynamic_cast<IGameApp*>(gApp);
    return game ? game->GetProfileManager() : nullptr;
}

bool NormalMode() {
    ProfileManager* profiles = Profiles();
    return !profiles || profiles->IsNormalMode();
}

} // namespace

Dot::Dot(int index, int pointX, int pointY) : x(pointX), y(pointY), levelIndex(index) {
    selectionImage = GetResImage("IMAGE_II_SEL_SMALL");
    checksImage = GetResImage("IMAGE_MAP_CHECKS");
    // The picture's check mark stands right of its middle; the hit box is set around the mark.
    x -= 28;
    y -= 48;
    width = checksImage->GetCelWidth() - 19;
    height = checksImage->GetCelHeight() + 10;
    halfWidth = width / 2;
    halfHeight = height / 2;
    centreX = x + halfWidth;
    centreY = y + halfHeight;
    halfWidthSquared = halfWidth * halfWidth;
    halfHeightSquared = halfHeight * halfHeight;
    left = x;
    top = y;
}

void Dot::SetState(int state) {
    const bool normal = NormalMode();
    if (state == 0)
        cel = celNotFinished;
    else if (state == 1)
        cel = normal ? celFinished : celRelax;
    else if (state == 2)
        cel = normal ? celExpert : celRelax;
    // Comes last so that the blocked picture replaces whichever one the state chose.
    if (IsBlockedBonus())
        cel = celBlockedBonus;
}

bool Dot::IsBlockedBonus() const {
    if (levelIndex != kBonusIndex)
        return false;
    // Without a profile manager the sum stays 0, so the bonus level counts as blocked.
    ProfileManager* profiles = Profiles();
    int experts = 0;
    if (profiles)
        for (int count : profiles->CountBestByEpisode())
            experts += count;
    return experts < 40;
}

bool Dot::Contains(int pointX, int pointY) const {
    const int dx = pointX - centreX;
    const int dy = pointY - centreY;
    // Squaring removes the sign: with a half width of 20, offsets of 19 and -19 hit and 20 misses.
    return dx * dx < halfWidthSquared && dy * dy < halfHeightSquared;
}

void Dot::Draw(Graphics& g) {
    if (!visible)
        return;
    // The constructor has already taken 28 off x, so the picture starts 57 left of the given
    // point.
    g.DrawImageCel(checksImage, x - 29, y, cel);
    if (blink.IsVisible()) {
        blink.PreDraw(g);
        g.SetColorizeImages(true);
        g.DrawImageCel(checksImage, x - 29, y, cel);
        g.SetColorizeImages(false);
        blink.PostDraw(g);
    }
    if (hovered)
        g.DrawImageCel(selectionImage, x - 7, y + 15, selectionCel);
}

} // namespace Pine
