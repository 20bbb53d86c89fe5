#pragma once

#include "framework/controls/NControl.h"
#include "framework/widgets/Widget.h"
#include "game/items/MoveableItemsArray.h"

#include <string>

namespace Pine {

class NDialog;

// The statistics dialog's layer of particle bursts: it covers the screen so bursts land at screen
// positions, lets every click through, and plays only while its dialog is shown.
class NStatisticsField : public Widget, public NControl {
  public:
    NStatisticsField(NDialog* owner, const std::string& id);

    void Update() override;
    void Draw(Graphics* g) override;

    // A burst of "ExplosionStat" at a screen point.
    void Explode(float x, float y);
    // Bursts still playing, including one added since the last update.
    int GetEffectCount() const { return effects.Count(); }
    // Bursts set off since the field was made.
    int GetBurstCount() const { return bursts; }

  private:
    bool OwnerShown() const;

    NDialog* ownerDialog;
    MoveableItemsArray effects;
    int bursts = 0;
};

} // namespace Pine
