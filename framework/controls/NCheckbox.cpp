/*
 * Sets up a dialog checkbox from its style, taking the two states either from one shared image or
 * from two separate ones. Checkbox gets raw pointers, and the handles stored beside them keep
 * those images held. Placement comes last because it uses the checked image.
 */
#include "framework/controls/NCheckbox.h"

#include "framework/controls/ControlSupport.h"
#include "framework/dialogs/IDialog.h"

namespace Pine {

NCheckbox::NCheckbox(const DescriptionPtr& controlDescription, IDialog* controlOwner)
    : Checkbox(nullptr, nullptr, "", controlOwner), NControl(controlDescription, controlOwner) {
    const XmlStyle& style = *description->GetStyle();
    name = description->GetId();

    const std::string multiImage = style.GetImageName("multi_image");
    if (!multiImage.empty()) {
        checkedHandle = controls::ImageById(multiImage);
        uncheckedHandle = checkedHandle;
        PineImage* image = checkedHandle.GetObject();
        checkedImage = image;
        uncheckedImage = image;
        if (image) {
            checkedCel = 0;
            // The unchecked state starts halfway down: two rows give cel 1, four give cel 2. With
            // a single row both states show cel 0.
            uncheckedCel = image->GetNumRows() / 2;
            checkedRect = Rect(0, 0, image->GetCelWidth(), image->GetCelHeight());
            uncheckedRect = checkedRect;
        }
    } else {
        const std::string checkedId = style.GetImageName("checked");
        if (!checkedId.empty())
            checkedHandle = controls::ImageById(checkedId);
        const std::string uncheckedId = style.GetImageName("unchecked");
        if (!uncheckedId.empty())
            uncheckedHandle = controls::ImageById(uncheckedId);
        checkedImage = checkedHandle.GetObject();
        uncheckedImage = uncheckedHandle.GetObject();
    }

    // Both keys write colour 0, so lines_color, being read last, wins when both are given.
    for (const char* key : {"header_color", "lines_color"}) {
        const std::string value = style.GetFontString(key);
        if (!value.empty())
            SetColor(0, controls::ColorFromText(value));
    }

    PlaceFromDescription(this, checkedImage);
}

NCheckbox::~NCheckbox() = default;

} // namespace Pine
