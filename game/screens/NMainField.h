#pragma once

#include "framework/controls/NControl.h"
#include "framework/widgets/Widget.h"

#include <string>

namespace Pine {

class NDialog;
class PineFont;

// Stand-in for the main menu's animated backdrop until it is built: it covers the screen and
// shows the text the menu sets (its greeting) on a plain ribbon near the top.
class NMainField : public Widget, public NControl {
  public:
    NMainField(NDialog* owner, const std::string& id);

    void SetText(const std::wstring& newText);
    const std::wstring& GetText() const { return text; }

    void Draw(Graphics* g) override;

  private:
    std::wstring text;
    PineFont* font = nullptr;
};

} // namespace Pine
