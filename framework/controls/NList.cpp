/*
 * Dresses a ListWidget with the images, font and colours of a dialog style and draws an optional
 * background image beneath it. The constructor loads the selection image before the font because
 * the row height depends on both, and places the list last, using the background image for sizing.
 * Lines, selection and scrolling stay with ListWidget.
 */
#include "framework/controls/NList.h"

#include "framework/controls/ControlSupport.h"
#include "framework/dialogs/IDialog.h"
#include "framework/graphics/Graphics.h"

namespace Pine {

NList::NList(const DescriptionPtr& controlDescription, IDialog* controlOwner)
    : ListWidget("", nullptr, controlOwner), NControl(controlDescription, controlOwner) {
    const XmlStyle& style = *description->GetStyle();
    name = description->GetId();
    marginX = style.GetAttributeInt("margin_x");
    marginY = style.GetAttributeInt("margin_y");

    const std::string backgroundId = style.GetImageName("image");
    if (!backgroundId.empty())
        backgroundHandle = controls::ImageById(backgroundId);
    backgroundImage = backgroundHandle.GetObject();
    const std::string selectionId = style.GetImageName("image_sel");
    if (!selectionId.empty())
        selectionHandle = controls::ImageById(selectionId);
    // The flag is set only for an image that was really found, so it never goes with a null
    // selectionImage here.
    if (selectionHandle.GetObject()) {
        selectionImage = selectionHandle.GetObject();
        useSelectionImage = true;
    }

    const std::string fontId = style.GetFontString("name");
    if (!fontId.empty()) {
        fontHandle = controls::FontById(fontId);
        SetFont(fontHandle.GetObject());
        // Rows take the height of the selection image only when a font is set as well.
        if (font && selectionImage)
            itemHeight = selectionImage->GetCelHeight();
    }
    const std::string background = style.GetFontString("bg_color");
    // The key doubles as a switch: a style without bg_color turns drawBackground off.
    drawBackground = !background.empty();
    if (drawBackground)
        SetColor(COLOR_BKG, controls::ColorFromText(background));
    const struct {
        const char* key;
        int index;
    } colorEntries[] = {{"outline_color", COLOR_OUTLINE},
                        {"text_color", COLOR_TEXT},
                        {"over_color", COLOR_HILITE},
                        {"selected_bar_color", COLOR_SELECT},
                        {"selected_text_color", COLOR_SELECT_TEXT}};
    for (const auto& entry : colorEntries) {
        const std::string value = style.GetFontString(entry.key);
        if (!value.empty())
            SetColor(entry.index, controls::ColorFromText(value));
    }

    PlaceFromDescription(this, backgroundImage);
}

NList::~NList() = default;

std::wstring NList::GetSelectedText() {
    // With nothing selected the index is -1, which gives an empty text.
    return GetStringAt(selectIdx);
}

void NList::Draw(Graphics* g) {
    // The image goes first so that the lines are drawn over it.
    if (backgroundImage)
        g->DrawImage(backgroundImage, 0, 0);
    ListWidget::Draw(g);
}

} // namespace Pine
