/*
 * Composes a gain's text and icon once into an off-screen picture, then animates that picture as a
 * single image. Init resets the state and renders, and must come before Show, which does nothing
 * without an image. Show starts the rise, the growth and the fade-in, and onComplete chains the
 * rest. The picture outlives a run, so the next gain can draw into it again.
 */
#include "game/effects/FloatingUpResEffect.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineFont.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/RedrawTarget.h"
#include "framework/util/Utils.h"
#include "game/hud/TextBox.h"

#include <algorithm>

namespace Pine {

namespace {

const char* const kFloatingIcons[] = {"IMG_II_FLOAT_FOOD", "IMG_II_FLOAT_WOOD", "IMG_II_FLOAT_GOLD",
                              "IMG_II_FLOAT_STONES"};

} // namespace

FloatingUpResEffect::FloatingUpResEffect()
    : rise(1500, tween::LINEAR, tween::EASE_IN), grow(750, tween::BOUNCE, tween::EASE_OUT),
      fadeIn(300, tween::SINE, tween::EASE_OUT), fadeOut(1000, tween::CUBIC, tween::EASE_IN_OUT) {
    // Screen y grows downwards, so a negative offset moves the gain up.
    rise.addProperty(&offsetY, -160.0f);
    grow.addProperty(&scaleX, 1.0f);
    grow.addProperty(&scaleY, 1.0f);
    fadeIn.addProperty(&alpha, 255.0f);
    fadeOut.addProperty(&alpha, 0.0f);
    font = GetFontByName("FONT_INGAME_FLY_13");
}

FloatingUpResEffect::~FloatingUpResEffect() {
    // The base's image points into the picture owned here, which is destroyed before the base is.
    image = nullptr;
}

void FloatingUpResEffect::Init(int resourceKind, int resourceAmount) {
    if (resourceAmount < 1)
        return;
    offsetX = 0.0f;
    offsetY = 0.0f;
    alpha = 0.0f;
    scaleX = 0.1f;
    scaleY = 0.1f;
    icon = resourceKind >= 0 && resourceKind < 4 ? GetImageByName(kFloatingIcons[resourceKind], true) : nullptr;
    text = FormatWideString(L"+%d", resourceAmount);
    amount = resourceAmount;
    kind = resourceKind;
    Render();
}

std::shared_ptr<PineImage> FloatingUpResEffect::MakePicture() {
    auto made = std::make_shared<PineImage>(false);
    made->Create(kPictureWidth, kPictureHeight);
    // Opening a context, even one dropped at once, prepares the picture for drawing ahead of the
    // first gain.
    Graphics into(made.get(), true, true);
    return made;
}

void FloatingUpResEffect::AdoptPicture(std::shared_ptr<PineImage> made) {
    // Takes effect at the next Render, so it is called before Init.
    picture = std::move(made);
}

void FloatingUpResEffect::Render() {
    if (!font || text.empty())
        return;
    // A gain shown again draws into its picture again; one whose contents were lost, or that
    // predates a change of the screen mode, is made anew.
    const bool intact = picture && !picture->NeedsReload();
    if (!intact) {
        picture = std::make_shared<PineImage>(false);
        picture->Create(kPictureWidth, kPictureHeight);
    }
    int textWidth = 0, textHeight = 0;
    MeasureTextBox(font, text, &textWidth, &textHeight);
    const int iconWidth = icon ? icon->GetWidth() : 0, iconHeight = icon ? icon->GetHeight() : 0;
    const int blockHeight = std::max(textHeight, iconHeight);
    // Text and icon are centred as one block. With a text of 40 by 16 and an icon of 24 by 24,
    // left is 32 and the icon starts at x 72; top is 20, and the text sits at y 28, 4 of it from
    // the fixed nudge.
    const int left = (kPictureWidth - iconWidth - textWidth) / 2;
    const int top = (kPictureHeight - blockHeight) / 2;
    {
        // The inner block destroys this context before EndRenderTarget is called.
        std::unique_ptr<Graphics> context = RedrawInto(picture.get(), true, intact);
        Graphics& into = *context;
        into.SetFont(font);
        into.SetColor(Color(255, 255, 255, 255));
        into.DrawStringWordWrapped(Rect(left, top + (blockHeight - textHeight) / 2 + 4, textWidth + 100, 0),
                                   text);
        if (icon)
            into.DrawImage(icon, left + textWidth, top + (blockHeight - iconHeight) / 2);
    }
    Graphics::EndRenderTarget();
    // Set last: a non-null image tells Show and DrawImage that there is something to draw.
    image = picture.get();
}

void FloatingUpResEffect::Show() {
    if (!image)
        return;
    BaseEffect::Show();
    offsetX = 0.0f;
    offsetY = 0.0f;
    scaleX = 0.1f;
    scaleY = 0.1f;
    x = startX;
    y = startY;
    alpha = 0.0f;
    // The values are reset before the tweens are added, as the tweens run from them to their
    // targets.
    tweener.addTween(rise);
    tweener.addTween(grow);
    tweener.addTween(fadeIn);
}

void FloatingUpResEffect::onComplete(tween::TweenerParam& param) {
    // The fade-out starts at 750 ms and would last until 1750, but the rise hides the gain at
    // 1500. By then the cubic curve is three quarters through and alpha is down to about 16, so
    // the cut hardly shows.
    if (param == grow)
        tweener.addTween(fadeOut);
    else if (param == rise)
        Hide();
}

void FloatingUpResEffect::Hide() {
    BaseEffect::Hide();
    // Hide may also come before the rise ends; a tween left behind could then complete during a
    // later run and hide that one early.
    tweener.removeTween(rise);
    tweener.removeTween(grow);
    tweener.removeTween(fadeOut);
    icon = nullptr;
}

void FloatingUpResEffect::DrawImage(Graphics& g, float drawX, float drawY) {
    if (picture && picture->NeedsReload()) {
        picture.reset();
        // Cleared so that the test after Render tells whether a new picture was really made.
        image = nullptr;
        Render();
        if (!image)
            return;
    }
    BaseEffect::DrawImage(g, drawX, drawY);
}

} // namespace Pine
