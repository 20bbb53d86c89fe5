#pragma once

#include "game/buildings/Building.h"

namespace Pine {

// A further home of workers ("house", "house_left", "house_right"); it shows no overlays.
class House : public Building {
  public:
    House() { specialKind = SpecialKind::kHouse; }

    std::string GetName() const override { return "House"; }
    void DrawOverlayImages(Graphics&) override {}
};

} // namespace Pine
