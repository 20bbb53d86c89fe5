/*
 * Draws a tree as a textured quad that leans with the sway and turns as it falls, and ties the end
 * of the work to the end of the fall. Init loads the "tree_fall" effect, and Update starts it when
 * the remaining work time is down to the fade time. DrawSkewedImage takes the angle and alpha from
 * that effect. When the effect reports completion, OnCommandComplete calls FinishAction, which
 * queues the tree for removal; until then it stays on the board.
 */
#include "game/obstacles/Tree.h"

#include "framework/effects/XmlEffectAction.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/PineTriVertex.h"
#include "framework/util/GraphicsStateGuard.h"
#include "game/board/LevelBoard.h"

#include <algorithm>
#include <cmath>

namespace Pine {

namespace {

constexpr float kTreePi = 3.1415927f;

} // namespace

Tree::Tree() {
    kindCode = KindCode::kTree;
    fallEffect.listener = this;
}

Tree::~Tree() {
    fallEffect.listener = nullptr;
}

void Tree::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    LevelItem::Init(templateMap, record);
    swayHeight = kSwayHeight;
    swayEnabled = true;
    fadeAlpha = 255;
    fallEffect.Load("tree_fall");
    fadeAction = fallEffect.GetAction("fade_out");
    // Without a "fade_out" action the time is 0, and Update then starts the fall only once
    // actionElapsed has reached actionTime.
    fadeTime = fadeAction ? fadeAction->time : 0.0f;
}

void Tree::Update(int elapsedMs) {
    LevelItem::Update(elapsedMs);
    fallEffect.Update(elapsedMs);
    if (busy && !fallEffect.active && float(actionTime) - fadeTime <= float(actionElapsed))
        fallEffect.Start();
}

// Screen y grows downwards, so a negative angle tips the top to the left. With the pivot at (0, 0)
// and 90 degrees, a point at (0, -10) goes to (-10, 0), or to (10, 0) when otherSide is set.
std::array<TreeCorner, 4> Tree::RotateCorners(const std::array<TreeCorner, 4>& corners, float pivotX,
                                              float pivotY, float angleDegrees, bool otherSide) {
    float angle = angleDegrees * kTreePi / 180.0f;
    if (!otherSide)
        angle = -angle;
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    std::array<TreeCorner, 4> turned = corners;
    for (TreeCorner& corner : turned) {
        const float dx = corner.x - pivotX;
        const float dy = corner.y - pivotY;
        corner.x = pivotX + dx * cosine - dy * sine;
        corner.y = pivotY + dx * sine + dy * cosine;
    }
    return turned;
}

void Tree::DrawSkewedImage(Graphics& g, PineImage* picture, float x, float y, int cel, float skewValue,
                           bool shadedPass) {
    if (!picture)
        return;
    // Read before this method changes any colour, since it caps the alpha of the final draw.
    const int alphaBefore = g.GetAlpha();
    const Color tint = GetTint(false);
    g.PushState();
    GraphicsStateGuard guard(&g);
    // The stump is drawn before the trunk, so it lies beneath, and at the item's own position, so
    // it neither sways nor turns.
    if (fallEffect.active && image2) {
        const int stumpX = positionX + imageOffset.x;
        const int stumpY = positionY + imageOffset.y;
        if (shadedPass) {
            g.PushState();
            GraphicsStateGuard stumpGuard(&g);
            g.SetColor(Color(tint.red, tint.green, tint.blue, g.GetAlpha()));
            g.SetColorizeImages(true);
            g.DrawImageCel(image2, stumpX, stumpY, frame2);
        } else {
            g.DrawImageCel(image2, stumpX, stumpY, frame2);
        }
    }
    const float width = float(picture->GetCelWidth()) * drawScale;
    const float height = float(picture->GetCelHeight()) * drawScale;
    const float bend = swayHeight * drawScale;
    const float top = skewValue * drawScale;
    // The bottom edge moves against the top so that the line at height bend stays still. With
    // height 100, bend 88 and top 22, bottom is -(12 * 22) / 88 = -3. A bend of zero would divide
    // by zero, so the bottom is then left unshifted.
    const float bottom = bend != 0.0f ? -(height - bend) * top / bend : 0.0f;
    // The pivot lies on that same still line, halfway across, so the sway does not move the point
    // the tree falls about.
    const std::array<TreeCorner, 4> corners =
        RotateCorners({TreeCorner{x + top, y}, TreeCorner{x + width + top, y},
                       TreeCorner{x + bottom, y + height}, TreeCorner{x + width + bottom, y + height}},
                      x + width / 2.0f, y + bend, fallEffect.angle, fallToOtherSide);
    // The alpha only goes down until the next Init, so a finished fade cannot flash back to full.
    fadeAlpha = std::min(fadeAlpha, int(fallEffect.alpha));
    const float imageHeight = float(picture->GetHeight());
    const float celHeight = float(picture->GetCelHeight());
    // Cels are stacked in one column, so only v depends on the cel: cel 1 of height 100 in a
    // picture 400 high spans 0.25 to 0.5.
    const float vTop = imageHeight > 0 ? float(cel) * celHeight / imageHeight : 0.0f;
    const float vBottom = imageHeight > 0 ? float(cel + 1) * celHeight / imageHeight : 1.0f;
    const uint32_t white = 0xFFFFFFFFu;
    PineTriVertex topLeft{corners[0].x, corners[0].y, 0.0f, vTop, white};
    PineTriVertex topRight{corners[1].x, corners[1].y, 1.0f, vTop, white};
    PineTriVertex bottomLeft{corners[2].x, corners[2].y, 0.0f, vBottom, white};
    PineTriVertex bottomRight{corners[3].x, corners[3].y, 1.0f, vBottom, white};
    // Two triangles that share the edge from bottom left to top right.
    PineTriVertex triangles[6] = {topLeft, topRight, bottomLeft, bottomLeft, bottomRight, topRight};
    const Color colour = shadedPass ? tint : Color(255, 255, 255, 255);
    g.SetColorizeImages(true);
    g.SetColor(Color(colour.red, colour.green, colour.blue, std::min(fadeAlpha, alphaBefore)));
    g.DrawTrianglesTex(picture, triangles, 2);
}

void Tree::OnCommandComplete(std::string effectName, std::string, std::string) {
    // Only the fall ends the work, and only once: its later completions find the tree done.
    if (effectName == "tree_fall" && !done)
        FinishAction();
}

void Tree::FinishAction() {
    LevelItem::FinishAction();
    if (board)
        board->QueueItemRemove(this);
    // A finished tree stops swaying while it waits for the queued removal.
    swayEnabled = false;
}

} // namespace Pine
