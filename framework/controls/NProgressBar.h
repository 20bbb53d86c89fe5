#pragma once

#include "framework/controls/NControl.h"
#include "framework/controls/NText.h"
#include "framework/graphics/PineFont.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/SharedItem.h"
#include "framework/widgets/Widget.h"

#include <memory>

namespace Pine {

// An image bar of the dialogs file ("progressbar", "pbar", "progress") filled from the left by a
// fraction, with a centred text label drawn over it as a widget of its own.
class NProgressBar : public Widget, public NControl {
  public:
    NProgressBar();
    NProgressBar(const DescriptionPtr& description, IDialog* owner);
    ~NProgressBar() override;

    void SetProgress(float fraction);
    // Background cel 0 and fill cel 1 of one image (not owned).
    void SetMultiImage(PineImage* image);
    NText* GetLabel() { return label.get(); }

    void AddedToManager(WidgetManager* widgetManager) override;
    void RemovedFromManager(WidgetManager* widgetManager) override;
    void Draw(Graphics* g) override;
    void Resize(int newX, int newY, int newWidth, int newHeight) override;

    PineImage* backgroundImage = nullptr;
    int backgroundCel = 0;
    PineImage* fillImage = nullptr;
    int fillCel = 0;
    float progress = 0.0f;
    int labelShiftX = 0;
    int labelShiftY = 0;

  private:
    void InitLabel();

    std::unique_ptr<NText> label;
    SharedItemRef<PineImage> backgroundHandle;
    SharedItemRef<PineImage> fillHandle;
    SharedItemRef<PineFont> fontHandle;
};

} // namespace Pine
