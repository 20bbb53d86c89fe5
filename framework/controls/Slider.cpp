/*
 * Maps a value from 0 to 1 to a thumb position and mouse movement back to a value. A press on the
 * thumb starts a drag and remembers where it was gripped, while a press elsewhere jumps to that
 * point. Dragging reports each change to the listener, and releasing the button reports the final
 * value once more.
 */
#include "framework/controls/Slider.h"

#include "framework/controls/ControlSupport.h"
#include "framework/dialogs/SliderListener.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"

#include <algorithm>

namespace Pine {

Slider::Slider(PineImage* track, PineImage* thumb, const std::string& id, SliderListener* sliderListener)
    : listener(sliderListener), trackImage(track), thumbImage(thumb) {
    name = id;
}

Slider::~Slider() = default;

// Without a thumb image the size is 0, so the position and travel sums still work.
int Slider::ThumbWidth() const {
    return thumbImage ? thumbImage->GetCelWidth() : 0;
}

int Slider::ThumbHeight() const {
    return thumbImage ? thumbImage->GetCelHeight() : 0;
}

void Slider::SetValue(double newValue) {
    value = std::clamp(newValue, 0.0, 1.0);
    MarkDirtyFull();
}

// The thumb travels over the track length minus its own size. At value 0.5, a width of 200 and a
// thumb of 20 give x 90; vertically, height 110, inset 5 and thumb 20 give y 5 + 40 = 45.
Point Slider::GetThumbPosition() {
    if (horizontal)
        return Point{static_cast<int>((width - ThumbWidth()) * value), (height - ThumbHeight()) / 2};
    return Point{(width - ThumbWidth()) / 2,
                 trackInset + static_cast<int>((height - 2 * trackInset - ThumbHeight()) * value)};
}

bool Slider::IsOverThumb(int mouseX, int mouseY) {
    const Point thumb = GetThumbPosition();
    // Only the axis of travel is compared, so a press beside the thumb on the other axis still
    // grabs it.
    if (horizontal)
        return mouseX >= thumb.x && mouseX < thumb.x + ThumbWidth();
    return mouseY >= thumb.y && mouseY < thumb.y + ThumbHeight();
}

void Slider::OnMouseDown(int mouseX, int mouseY, int clickCount) {
    Widget::OnMouseDown(mouseX, mouseY, clickCount);
    if (IsOverThumb(mouseX, mouseY)) {
        controls::SetCursor(controls::CURSOR_DRAGGING);
        dragging = true;
        const Point thumb = GetThumbPosition();
        // The grip offset within the thumb keeps it from jumping to the pointer when the drag
        // starts.
        relX = mouseX - thumb.x;
        relY = mouseY - thumb.y;
    } else if (horizontal) {
        // A press at 50 on a slider 200 wide gives 0.25. SetValue does not notify, so the listener
        // hears of it on release.
        SetValue(width > 0 ? static_cast<double>(mouseX) / width : 0.0);
    } else {
        SetValue(height > 0 ? static_cast<double>(mouseY) / height : 0.0);
    }
}

void Slider::MouseMove(int mouseX, int mouseY) {
    Widget::MouseMove(mouseX, mouseY);
    controls::SetCursor(IsOverThumb(mouseX, mouseY) ? controls::CURSOR_DRAGGING : controls::CURSOR_POINTER);
}

void Slider::MouseDrag(int mouseX, int mouseY) {
    Widget::MouseDrag(mouseX, mouseY);
    if (!dragging)
        return;
    const double old = value;
    // A thumb that fills its track leaves no travel: the value stays at 0.
    double travel = horizontal ? width - ThumbWidth() : height - 2 * trackInset - ThumbHeight();
    double newValue = 0.0;
    // With width 200, thumb 20 and a grip of 5, a pointer at 95 gives 90 / 180 = 0.5.
    if (travel > 0)
        newValue = (horizontal ? mouseX - relX : mouseY - relY) / travel;
    value = std::clamp(newValue, 0.0, 1.0);
    // Comparing after the clamp avoids repeated reports while the pointer is beyond an end.
    if (value != old) {
        if (listener)
            listener->SliderVal(this, value);
        MarkDirtyFull();
    }
}

void Slider::MouseUpAnyButton(int mouseX, int mouseY) {
    Widget::MouseUpAnyButton(mouseX, mouseY);
    dragging = false;
    controls::SetCursor(controls::CURSOR_POINTER);
    if (listener)
        listener->SliderVal(this, value);
}

void Slider::MouseLeave() {
    Widget::MouseLeave();
    // During a drag the pointer may leave the slider, and the dragging cursor must stay until
    // release.
    if (!dragging)
        controls::SetCursor(controls::CURSOR_POINTER);
}

void Slider::Draw(Graphics* g) {
    if (trackImage) {
        if (horizontal) {
            const int cw = trackImage->GetWidth() / 3;
            const int ch = trackImage->GetHeight();
            g->DrawImageBoxSrc(Rect(0, 0, cw - 1, ch - 1), Rect(0, (height - ch) / 2, width, ch), trackImage);
        } else {
            // A vertical track image is three equal bands: top cap, repeated middle and bottom
            // cap.
            const int cw = trackImage->GetWidth();
            const int ch = trackImage->GetHeight() / 3;
            g->DrawImageSrc(trackImage, 0, 0, Rect(0, 0, cw, ch));
            // Guards the division below against an image less than 3 pixels high.
            if (ch > 0) {
                g->PushState();
                g->ClipRect(0, ch, cw, height - 2 * ch);
                // Rounds up so the middle has no gap, and the clip trims the excess. With bands of
                // 20 and a height of 90, three copies cover 20 to 80, cut off at 70.
                const int copies = (height - ch - 1) / ch;
                for (int i = 0; i < copies; ++i)
                    g->DrawImageSrc(trackImage, 0, ch * (i + 1), Rect(0, ch, cw, ch));
                g->PopState();
            }
            g->DrawImageSrc(trackImage, 0, height - ch, Rect(0, 2 * ch, cw, ch));
        }
    }
    if (thumbImage) {
        const Point thumb = GetThumbPosition();
        g->DrawImageCel(thumbImage, thumb.x, thumb.y, thumbCel);
    }
}

} // namespace Pine
