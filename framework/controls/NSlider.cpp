/*
 * Sets up a slider from its description: images, orientation, then position and size. Drawing and
 * dragging are left to the Slider base.
 */
#include "framework/controls/NSlider.h"

#include "framework/controls/ControlSupport.h"
#include "framework/dialogs/IDialog.h"

#include <algorithm>

namespace Pine {

// The base starts without images, since they are only known once the style is read; the owner
// dialog becomes its listener.
NSlider::NSlider(const DescriptionPtr& controlDescription, IDialog* controlOwner)
    : Slider(nullptr, nullptr, "", controlOwner), NControl(controlDescription, controlOwner) {
    const XmlStyle& style = *description->GetStyle();
    name = description->GetId();

    const std::string trackId = style.GetImageName("track");
    if (!trackId.empty())
        trackHandle = controls::ImageById(trackId);
    const std::string thumbId = style.GetImageName("thumb");
    if (!thumbId.empty())
        thumbHandle = controls::ImageById(thumbId);
    trackImage = trackHandle.GetObject();
    thumbImage = thumbHandle.GetObject();
    horizontal = !style.GetAttributeBool("vertical");

    PlaceFromDescription(this, trackImage);
    // A missing image counts as 0, so a track 12 high with a thumb 20 high gives 20. This height
    // replaces the placed one only when h is "image".
    imageHeight =
        std::max(trackImage ? trackImage->GetCelHeight() : 0, thumbImage ? thumbImage->GetCelHeight() : 0);
    if (style.GetRectString("h") == "image")
        Resize(x, y, width, imageHeight);
}

NSlider::~NSlider() = default;

} // namespace Pine
