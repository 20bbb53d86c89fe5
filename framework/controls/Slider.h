#pragma once

#include "framework/widgets/Widget.h"

#include <string>

namespace Pine {

class PineImage;
class SliderListener;

// A horizontal or vertical slider holding a value between 0 and 1, with a track image and a
// draggable thumb.
class Slider : public Widget {
  public:
    Slider(PineImage* trackImage, PineImage* thumbImage, const std::string& id, SliderListener* listener);
    ~Slider() override;

    // Clamped to 0..1; the listener is not told.
    virtual void SetValue(double newValue);
    virtual bool HasTransparencies() { return true; }

    void Draw(Graphics* g) override;
    void MouseLeave() override;
    void MouseMove(int mouseX, int mouseY) override;
    void OnMouseDown(int mouseX, int mouseY, int clickCount) override;
    void MouseUpAnyButton(int mouseX, int mouseY) override;
    void MouseDrag(int mouseX, int mouseY) override;

    // The thumb's top-left corner for the current value.
    Point GetThumbPosition();

    SliderListener* listener = nullptr;
    double value = 0.0;
    PineImage* trackImage = nullptr;
    PineImage* thumbImage = nullptr;
    int thumbCel = 0;
    bool horizontal = true;
    int trackInset = 5;
    bool dragging = false;
    int relX = 0;
    int relY = 0;

  private:
    int ThumbWidth() const;
    int ThumbHeight() const;
    bool IsOverThumb(int mouseX, int mouseY);
};

} // namespace Pine
