/*
 * Builds a dialog button entirely in its constructor: the style supplies the state images, label,
 * sounds, font and colours, and the rectangle is placed last because the normal image takes part
 * in working it out. Drawing and clicks are left to ButtonWidget, which works with raw image
 * pointers while the handles kept here hold the resources.
 */
#include "framework/controls/NButton.h"

#include "framework/app/PineAppBase.h"
#include "framework/controls/ControlSupport.h"
#include "framework/dialogs/IDialog.h"

namespace Pine {

NButton::NButton(const DescriptionPtr& controlDescription, IDialog* controlOwner)
    : ButtonWidget("", controlOwner, -1, -1), NControl(controlDescription, controlOwner) {
    const XmlStyle& style = *description->GetStyle();
    name = description->GetId();

    // Both tables run in the order normal, over, pressed, disabled, so either branch below can
    // fill the ButtonWidget fields by state number.
    PineImage** stateImages[] = {&buttonImage, &overImage, &downImage, &disabledImage};
    int* stateCels[] = {&normalCel, &overCel, &downCel, &disabledCel};
    const std::string multiImage = style.GetImageName("multi_image");
    if (!multiImage.empty()) {
        images[0] = controls::ImageById(multiImage);
        PineImage* image = images[0].GetObject();
        // An image of three rows gives cels 0, 1, 2 and 0, since the disabled state needs a fourth
        // row. An image that was not found counts as one row.
        const int rows = image ? image->GetNumRows() : 1;
        for (int state = 0; state < 4; ++state) {
            *stateImages[state] = image;
            // Rows the image lacks fall back to the first.
            *stateCels[state] = rows >= state + 1 ? state : 0;
        }
    } else {
        const char* keys[] = {"normal", "over", "pressed", "disabled"};
        for (int state = 0; state < 4; ++state) {
            const std::string imageId = style.GetImageName(keys[state]);
            // A state without an image id keeps the pointer ButtonWidget gave it.
            if (imageId.empty())
                continue;
            images[state] = controls::ImageById(imageId);
            *stateImages[state] = images[state].GetObject();
        }
    }

    label = GetStringByName(style.GetAttributeString("textid"));
    clip = !style.GetAttributeBool("nocrop_image");
    textOffsetX = style.GetAttributeInt("hor_text_shift");
    textOffsetY = style.GetAttributeInt("ver_text_shift");
    labelJustify = style.GetAttributeInt("label_justify");
    clickSoundId = controls::SoundById(style.GetAttributeString("snd_click"));
    overSoundId = controls::SoundById(style.GetAttributeString("snd_over"));

    const std::string fontId = style.GetFontString("name");
    if (!fontId.empty()) {
        fontHandle = controls::FontById(fontId);
        if (fontHandle.GetObject())
            SetFont(fontHandle.GetObject());
    }
    const std::string textColor = style.GetFontString("text_color");
    if (!textColor.empty())
        SetColor(COLOR_LABEL, controls::ColorFromText(textColor));
    const std::string overColor = style.GetFontString("text_over_color");
    if (!overColor.empty())
        SetColor(COLOR_LABEL_HILITE, controls::ColorFromText(overColor));

    PlaceFromDescription(this, buttonImage);
}

NButton::~NButton() = default;

} // namespace Pine
