/*
 * Configures a dialog entry field from its style: an image that serves only for sizing, then the
 * font and colours, then the rectangle. Editing itself is left to EditWidget.
 */
#include "framework/controls/NEdit.h"

#include "framework/controls/ControlSupport.h"
#include "framework/dialogs/IDialog.h"

namespace Pine {

NEdit::NEdit(const DescriptionPtr& controlDescription, IDialog* controlOwner)
    : EditWidget("", controlOwner), NControl(controlDescription, controlOwner) {
    const XmlStyle& style = *description->GetStyle();
    name = description->GetId();

    const std::string imageId = style.GetImageName("image");
    if (!imageId.empty())
        imageHandle = controls::ImageById(imageId);
    // Stays null when the style names no image, and placement then works without one.
    sizingImage = imageHandle.GetObject();

    const std::string fontId = style.GetFontString("name");
    if (!fontId.empty()) {
        fontHandle = controls::FontById(fontId);
        SetFont(fontHandle.GetObject(), nullptr);
    }
    // Pairs each style key with the EditWidget colour it sets; a key missing from the style leaves
    // that colour as it was.
    const struct {
        const char* key;
        int index;
    } colorEntries[] = {{"text_color", COLOR_TEXT},
                        {"text_color_hilight", COLOR_HILITE_TEXT},
                        {"sel_color_hilight", COLOR_HILITE}};
    for (const auto& entry : colorEntries) {
        const std::string value = style.GetFontString(entry.key);
        if (!value.empty())
            SetColor(entry.index, controls::ColorFromText(value));
    }

    PlaceFromDescription(this, sizingImage);
}

NEdit::~NEdit() = default;

} // namespace Pine
