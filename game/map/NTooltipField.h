#pragma once

#include "framework/controls/NControl.h"
#include "framework/widgets/Widget.h"
#include "game/hud/Tooltip.h"

#include <string>

namespace Pine {

class NDialog;

// A screen-wide layer over a dialog's controls that shows one text tooltip; clicks go through it.
class NTooltipField : public Widget, public NControl {
  public:
    NTooltipField(NDialog* owner, const std::string& id);

    void Update() override;
    void Draw(Graphics* g) override;

    // Centred above the anchor's point (x, y), its height the margin kept from it; below the
    // point when there is no room above.
    void Show(const std::wstring& text, const Rect& anchor);
    void Hide();

    Tooltip& GetTooltip() { return tooltip; }

  private:
    Tooltip tooltip;
};

} // namespace Pine
