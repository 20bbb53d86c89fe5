/*
 * Draws a bar in two layers, a background cel and the left part of a fill cel, and keeps a text
 * label in step with it. The label is owned by the bar but is handed to the same widget manager as
 * a sibling, so it is placed at the bar's own x and y plus the shifts, while the bar draws itself
 * from 0, 0. Joining, leaving and resizing are therefore passed on to the label by hand.
 * SetProgress only stores the fraction, and Draw turns it into a width.
 */
#include "framework/controls/NProgressBar.h"

#include "framework/app/PineAppBase.h"
#include "framework/controls/ControlSupport.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>

namespace Pine {

// Both constructors run this before anything else touches the label. The last line makes the bar
// itself, not the label, invisible to the mouse.
void NProgressBar::InitLabel() {
    label = std::make_unique<NText>();
    label->horizontalAlignment = NText::ALIGN_CENTER;
    label->verticalAlignment = NText::ALIGN_CENTER;
    mouseVisible = false;
}

NProgressBar::NProgressBar() {
    InitLabel();
}

NProgressBar::NProgressBar(const DescriptionPtr& controlDescription, IDialog* controlOwner)
    : NControl(controlDescription, controlOwner) {
    InitLabel();
    const XmlStyle& style = *description->GetStyle();
    name = description->GetId();
    label->SetText(GetStringByName(style.GetAttributeString("textid")));
    clip = !style.GetAttributeBool("nocrop_image");
    labelShiftX = style.GetAttributeInt("hor_text_shift");
    labelShiftY = style.GetAttributeInt("ver_text_shift");

    // A non-empty multi_image supplies both layers and makes bg and fg ignored. Otherwise each of
    // those is optional, and a missing one leaves its pointer null, which Draw skips.
    const std::string multiImage = style.GetImageName("multi_image");
    if (!multiImage.empty()) {
        backgroundHandle = controls::ImageById(multiImage);
        SetMultiImage(backgroundHandle.GetObject());
    } else {
        const std::string backgroundId = style.GetImageName("bg");
        if (!backgroundId.empty())
            backgroundHandle = controls::ImageById(backgroundId);
        const std::string fillId = style.GetImageName("fg");
        if (!fillId.empty())
            fillHandle = controls::ImageById(fillId);
        // The raw pointers borrow from the handles, which are members so that the images stay
        // alive as long as the bar.
        backgroundImage = backgroundHandle.GetObject();
        fillImage = fillHandle.GetObject();
    }

    const std::string fontId = style.GetFontString("name");
    if (!fontId.empty()) {
        fontHandle = controls::FontById(fontId);
        label->SetFont(fontHandle.GetObject());
    }
    const std::string textColor = style.GetFontString("text_color");
    if (!textColor.empty())
        label->SetTextColor(controls::ColorFromText(textColor));

    // Placement has to come first, because the label's rectangle is computed from the x, y, width
    // and height it sets.
    PlaceFromDescription(this, backgroundImage);
    label->Resize(x + labelShiftX, y + labelShiftY, width, height);
}

// The label is taken out of its container before the unique_ptr frees it; otherwise the container
// would keep a dangling pointer.
NProgressBar::~NProgressBar() {
    if (label && label->parent)
        label->parent->RemoveWidget(label.get());
}

// The fraction is stored as given, so progress may lie outside 0 to 1 until Draw clamps it.
void NProgressBar::SetProgress(float fraction) {
    progress = fraction;
    MarkDirty();
}

void NProgressBar::SetMultiImage(PineImage* image) {
    backgroundImage = image;
    fillImage = image;
    backgroundCel = 0;
    fillCel = 1;
}

void NProgressBar::AddedToManager(WidgetManager* widgetManager) {
    Widget::AddedToManager(widgetManager);
    // The check keeps the label from being added twice if it is already in this manager.
    if (widgetManager && !widgetManager->HasWidget(label.get()))
        widgetManager->AddWidget(label.get());
}

void NProgressBar::RemovedFromManager(WidgetManager* widgetManager) {
    Widget::RemovedFromManager(widgetManager);
    if (widgetManager && widgetManager->HasWidget(label.get()))
        widgetManager->RemoveWidget(label.get());
}

void NProgressBar::Resize(int newX, int newY, int newWidth, int newHeight) {
    // The offsets are taken before the base call overwrites x and y. A bar going from 10, 20 to
    // 30, 25 moves its label by 20, 5, which preserves the label shifts.
    const int dx = newX - x;
    const int dy = newY - y;
    Widget::Resize(newX, newY, newWidth, newHeight);
    if (label)
        label->Move(label->x + dx, label->y + dy);
}

void NProgressBar::Draw(Graphics* g) {
    // A negative cel index switches a layer off without clearing its image.
    if (backgroundImage && backgroundCel >= 0)
        g->DrawImageCel(backgroundImage, 0, 0, backgroundCel);
    if (fillImage && fillCel >= 0) {
        const Rect cel = fillImage->GetCelRectByIndex(fillCel);
        // Out-of-range progress would read beyond the cel.
        const float fraction = std::clamp(progress, 0.0f, 1.0f);
        // The fill is cropped, not stretched: a cel 200 wide at progress 0.25 shows its left 50
        // columns. A result that truncates to 0 draws nothing.
        const int filled = static_cast<int>(cel.width * fraction);
        if (filled > 0)
            g->DrawImageSrc(fillImage, 0, 0, Rect(cel.x, cel.y, filled, cel.height));
    }
}

} // namespace Pine
