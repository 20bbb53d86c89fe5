#pragma once

#include "game/buildings/WorkerAnimatorBuilding.h"

namespace Pine {

// The store house: its keeper counts the goods while it stands idle, and every load its
// workers bring home grows by its "add_value".
class Store : public WorkerAnimatorBuilding {
  public:
    static constexpr int kStoreFacesOffset = -80;

    Store();

    std::string GetName() const override { return "Store"; }
    void GetExtraTooltip(std::wstring& text, const std::wstring& linesColor) override;
};

} // namespace Pine
