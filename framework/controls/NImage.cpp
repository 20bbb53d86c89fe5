/*
 * Shows one cel of an image inside the control's rectangle, with the image coming from the style
 * or later from SetImage.
 */
#include "framework/controls/NImage.h"

#include "framework/controls/ControlSupport.h"
#include "framework/graphics/Graphics.h"

namespace Pine {

NImage::NImage(const DescriptionPtr& controlDescription, IDialog* controlOwner)
    : NControl(controlDescription, controlOwner) {
    const XmlStyle& style = *description->GetStyle();
    name = description->GetId();
    const std::string imageId = style.GetImageName("image");
    if (!imageId.empty())
        imageHandle = controls::ImageById(imageId);
    image = imageHandle.GetObject();
    PlaceFromDescription(this, image);
}

NImage::~NImage() = default;

// The control keeps its size, and the caller must keep the new image alive while it is shown.
void NImage::SetImage(PineImage* newImage, int newCel) {
    image = newImage;
    cel = newCel;
    MarkDirty();
}

void NImage::Draw(Graphics* g) {
    if (!image)
        return;
    // A cel 60 wide in a control 100 wide starts at 20; a wider cel gets a negative start and
    // overhangs both sides equally.
    g->DrawImageCel(image, (width - image->GetCelWidth()) / 2, (height - image->GetCelHeight()) / 2, cel);
}

} // namespace Pine
