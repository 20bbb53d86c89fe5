#pragma once

namespace Pine {

class Graphics;
class PineImage;

// A bar over an item: its background cel and, cut to the value, its fill cel, horizontal or
// filling from the bottom up. Nothing is drawn while the value is 0.
class SimpleProgressBar {
  public:
    SimpleProgressBar() = default;
    virtual ~SimpleProgressBar() = default;

    // Centred on the point.
    void Draw(Graphics* g, int centerX, int centerY);

    PineImage* background = nullptr;
    int backgroundRow = 0;
    PineImage* fill = nullptr;
    int fillRow = 0;
    bool vertical = false;
    // 0 to 1.
    float value = 0.0f;
};

} // namespace Pine
