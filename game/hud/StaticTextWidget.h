#pragma once

#include "framework/util/Color.h"
#include "framework/widgets/Widget.h"

#include <string>

namespace Pine {

class PineFont;

// A one-line label of the in-level panel: its text in its own font and colour, justified in its
// width on its top line. It takes no mouse input.
class StaticTextWidget : public Widget {
  public:
    // Justification: -1 left, 0 centred, 1 right.
    StaticTextWidget(const Color& textColor, const std::wstring& text, int justification, PineFont* font);

    void Draw(Graphics* g) override;
    // Keeps the size.
    void Move(int newX, int newY) override;
    virtual void MoveBy(int dx, int dy);

    std::wstring text;
    Color color;
    int justification = -1;
    PineFont* font = nullptr;
};

} // namespace Pine
