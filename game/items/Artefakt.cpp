/*
 * Runs the fade of a found object alongside the work on it. Init loads the fade for an item not
 * yet done, Update starts it late in the work, and DrawImage applies its alpha, scale and offset
 * to the picture. FinishAction then calls ShowFound, which sets the final look; Init goes there
 * directly for an item already done.
 */
#include "game/items/Artefakt.h"

#include "framework/effects/NPyroEffect.h"
#include "framework/effects/XmlEffectAction.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/Transform.h"
#include "framework/util/GraphicsStateGuard.h"
#include "game/board/NPlayer.h"

#include <algorithm>

namespace Pine {

namespace {

// Found, these leave nothing behind.
const std::vector<std::string> kVanishing = {"edelweiss", "seastar", "quest", "fire_flower"};

} // namespace

Artefakt::Artefakt() {
    kindCode = KindCode::kArtefakt;
    fadeEffect.listener = this;
}

// The effect member is destroyed after this body, so its pointer back to the item is cleared
// first.
Artefakt::~Artefakt() {
    fadeEffect.listener = nullptr;
}

void Artefakt::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    LevelItem::Init(templateMap, record);
    fading = false;
    alpha = 255;
    if (!done) {
        fadeEffect.Load("obstacle_res_hide");
        fadeAction = fadeEffect.GetAction("fade_out");
        // Without a fade_out action the time is 0, and the effect starts only when the work time
        // is used up.
        fadeTime = fadeAction ? fadeAction->time : 0.0f;
        fading = true;
    } else {
        ShowFound();
    }
    if (IsSubtype("fire_flower")) {
        flames = std::make_unique<NPyroEffect>();
        flames->Init("FireFlower", float(GetImageCenterX()), float(GetImageCenterY()));
        flames->Start();
    }
}

// Used both at the end of the work and for an item that is already done at Init, so it sets the
// final state without relying on a fade having run.
void Artefakt::ShowFound() {
    if (IsSubtypeIn(kVanishing))
        SetVisible(false);
    frame = frame2;
    checked = false;
    alpha = 255;
}

void Artefakt::Update(int elapsedMs) {
    LevelItem::Update(elapsedMs);
    if (!fading)
        return;
    fadeEffect.Update(elapsedMs);
    // Started so that the fade ends with the work.
    if (busy && !fadeEffect.active && float(actionTime) - fadeTime <= float(actionElapsed))
        fadeEffect.Start();
}

// Advances the flames apart from Update, whether or not the item fades.
void Artefakt::UpdateVisuals(int elapsedMs) {
    if (flames)
        flames->Update(elapsedMs);
}

void Artefakt::FinishAction() {
    LevelItem::FinishAction();
    ShowFound();
    // Only stopped, not released: UpdateVisuals and DrawImage go on using the object.
    if (flames)
        flames->Stop();
    NPlayer::GetInstance()->PlaySound("SND_ARTEFACT");
    NotifyTaskProgress();
}

ItemTooltip Artefakt::GetTooltip(bool checkState) {
    if (!done && checked)
        return LevelItem::GetTooltip(checkState);
    return ItemTooltip();
}

void Artefakt::DrawImage(Graphics& g, bool highlight) {
    if (!fading || done || highlight || !image) {
        LevelItem::DrawImage(g, highlight);
    } else {
        const int x = positionX + imageOffset.x;
        const int y = positionY + imageOffset.y;
        // What stays behind is drawn first, so the fading picture lies over it.
        if (fadeEffect.active && image2) {
            g.DrawImageCel(image2, x, y, frame2);
            if (shaded) {
                g.PushState();
                GraphicsStateGuard shadow(&g);
                const int contextAlpha = g.GetAlpha();
                // The shadow's alpha is 32, but half the context's when that is below 65: 200
                // gives 32, 40 gives 20.
                g.SetColor(Color(0, 0, 0, contextAlpha < 65 ? contextAlpha / 2 : 32));
                g.SetColorizeImages(true);
                g.DrawImageCel(image2, x, y, frame2);
            }
        }
        // The alpha can only fall while fading: after 180 and 90, an effect value of 255 leaves it
        // at 90, so the picture does not flash back. ShowFound and Init reset it.
        alpha = std::min(alpha, int(fadeEffect.alpha));
        g.PushState();
        GraphicsStateGuard guard(&g);
        g.SetColorizeImages(true);
        g.SetColor(Color(255, 255, 255, alpha));
        if (fadeEffect.scaleX == 1.0f && fadeEffect.scaleY == 1.0f) {
            LevelItem::DrawImage(g, false);
        } else {
            Transform transform;
            // Scaled drawing is placed by the middle of the cel, so the picture shrinks towards
            // its centre; a negative frame is drawn as 0.
            transform.Scale(fadeEffect.scaleX, fadeEffect.scaleY);
            g.DrawImageCelTransformRowCol(image, transform, frame < 0 ? 0 : frame, 0,
                                          fadeEffect.x + float(x) + float(image->GetCelWidth()) * 0.5f,
                                          fadeEffect.y + float(y) + float(image->GetCelHeight()) * 0.5f);
        }
    }
    if (flames)
        flames->Draw(&g);
}

} // namespace Pine
