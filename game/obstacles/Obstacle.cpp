/*
 * Runs an obstacle from placement to removal, with an optional effect that plays over the end of
 * the work. Init sorts the subtype into ground or piled and loads the matching effect; Update
 * starts that effect near the end of the work; DrawImage reads its alpha, scale and offset on each
 * draw. FinishAction then queues the item for removal from the board and reports progress. The
 * flag hasRemovalEffect decides whether Update and DrawImage use the effect or leave the work to
 * LevelItem.
 */
#include "game/obstacles/Obstacle.h"

#include "framework/effects/NPyroEffect.h"
#include "framework/effects/XmlEffectAction.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/Transform.h"
#include "framework/util/GraphicsStateGuard.h"
#include "game/board/LevelBoard.h"

#include <algorithm>

namespace Pine {

namespace {

constexpr float kGroundBlinkMaximum = 64.0f;

} // namespace

Obstacle::Obstacle() {
    kindCode = KindCode::kObstacle;
    removalEffect.listener = this;
}

// The effect is a member that points back at this item, so the link is cut before the members are
// destroyed.
Obstacle::~Obstacle() {
    removalEffect.listener = nullptr;
}

bool Obstacle::IsIceWoodOrStones() const {
    return IsSubtypeIn({"ice", "res_stones", "wood", "stones"});
}

void Obstacle::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    LevelItem::Init(templateMap, record);
    ground = IsSubtypeIn({"swamp", "crack", "sands"});
    if (ground) {
        // A flat obstacle glows faintly instead of flashing.
        blink.additive = false;
        blink.SetRange(0.0f, kGroundBlinkMaximum);
    }
    // Reset before the early returns below, so that a subtype without an effect, or an effect
    // without a "fade_out" action, stays with plain drawing.
    hasRemovalEffect = false;
    fadeAlpha = 255;
    if (IsSubtypeIn({"wood", "ice", "stones"}))
        removalEffect.Load("obstacle_hide");
    else if (IsSubtype("res_stones"))
        removalEffect.Load("obstacle_res_hide");
    else
        return;
    fadeAction = removalEffect.GetAction("fade_out");
    if (!fadeAction)
        return;
    fadeTime = fadeAction->time;
    hasRemovalEffect = true;
}

// With an actionTime of 3000 and a fadeTime of 500, the effect starts on the first update where
// actionElapsed is at least 2500. The check on removalEffect.active keeps a running effect from
// being restarted.
void Obstacle::Update(int elapsedMs) {
    LevelItem::Update(elapsedMs);
    if (!hasRemovalEffect)
        return;
    removalEffect.Update(elapsedMs);
    // Started so that the fade ends with the work.
    if (!busy || removalEffect.active || float(actionTime) - fadeTime > float(actionElapsed))
        return;
    removalEffect.Start();
    // The particle burst goes with three of the piled subtypes; "res_stones" gets its own effect
    // but no burst.
    if (board && IsSubtypeIn({"ice", "wood", "stones"})) {
        NPyroEffect* burst = board->GetParticles().GetFreeItem();
        burst->Init("BlockerOut", float(GetImageCenterX()), float(GetImageCenterY()));
        burst->Start();
    }
}

void Obstacle::DrawImage(Graphics& g, bool highlight) {
    Color tint = GetTint(false);
    g.PushState();
    GraphicsStateGuard guard(&g);
    if (!hasRemovalEffect || done || highlight || !image) {
        LevelItem::DrawImage(g, highlight);
        return;
    }
    const int x = positionX + imageOffset.x;
    const int y = positionY + imageOffset.y;
    // The second picture is drawn first, so it shows through as the main one fades. When shaded,
    // it is drawn again on top in the tint colour.
    if (removalEffect.active && image2) {
        g.DrawImageCel(image2, x, y, frame2);
        if (shaded) {
            g.PushState();
            GraphicsStateGuard shadedGuard(&g);
            g.SetColor(Color(tint.red, tint.green, tint.blue, g.GetAlpha()));
            g.SetColorizeImages(true);
            g.DrawImageCel(image2, x, y, frame2);
        }
    }
    // Taking the minimum means the obstacle can only get fainter: after an effect alpha of 120, a
    // return to 255 still draws at 120. Init and FinishAction set it back to 255.
    fadeAlpha = std::min(fadeAlpha, int(removalEffect.alpha));
    g.SetColorizeImages(true);
    const Color colour = shaded ? tint : Color(255, 255, 255, 255);
    g.SetColor(Color(colour.red, colour.green, colour.blue, fadeAlpha));
    g.SetAlpha(fadeAlpha);
    if (removalEffect.scaleX == 1.0f && removalEffect.scaleY == 1.0f) {
        LevelItem::DrawImage(g, false);
        return;
    }
    // The scaled draw is given the middle of the cel, not its corner: x = 100 with a cel 60 wide
    // gives 130, plus the effect's own offset. A negative frame is drawn as row 0.
    Transform transform;
    transform.Scale(removalEffect.scaleX, removalEffect.scaleY);
    g.DrawImageCelTransformRowCol(image, transform, frame < 0 ? 0 : frame, 0,
                                  float(x) + float(image->GetCelWidth()) / 2.0f + removalEffect.x,
                                  float(y) + float(image->GetCelHeight()) / 2.0f + removalEffect.y);
}

bool Obstacle::HitTest(int pointX, int pointY) const {
    if (ground && done)
        return false;
    return LevelItem::HitTest(pointX, pointY);
}

// A ground obstacle shows its tooltip only while it is checked and not yet done.
ItemTooltip Obstacle::GetTooltip(bool checkState) {
    if (ground && (done || !checked))
        return ItemTooltip();
    return LevelItem::GetTooltip(checkState);
}

void Obstacle::FinishAction() {
    LevelItem::FinishAction();
    if (board)
        board->QueueItemRemove(this);
    // Directly: clearing it makes no check sound.
    checked = false;
    fadeAlpha = 255;
    NotifyTaskProgress();
}

} // namespace Pine
