#pragma once

#include "framework/controls/NControl.h"
#include "framework/util/Color.h"
#include "framework/widgets/Widget.h"

#include <string>

namespace Pine {

class PineFont;

// A word-wrapped, aligned block of text read from the dialogs file. It never takes the mouse.
class NText : public Widget, public NControl {
  public:
    enum Alignment { ALIGN_START = -1, ALIGN_CENTER = 0, ALIGN_END = 1 };

    NText();
    NText(const DescriptionPtr& description, IDialog* owner);

    // Moves the control by the offsets from where it stands.
    virtual void MoveBy(int dx, int dy);

    void Draw(Graphics* g) override;
    void Move(int newX, int newY) override;

    // Each backslash-n pair becomes a line break.
    void SetText(const std::wstring& newText);
    void SetTextColor(const Color& color) { textColor = color; }
    void SetFont(PineFont* newFont) { font = newFont; }
    const std::wstring& GetText() const { return text; }

    std::string id;
    std::wstring text;
    PineFont* font = nullptr;
    Color textColor{0, 0, 0, 255};
    int alpha = 255;
    int horizontalAlignment = ALIGN_START;
    int verticalAlignment = ALIGN_START;
    int horizontalShift = 0;
    int verticalShift = 0;
};

} // namespace Pine
