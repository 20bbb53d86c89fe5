#pragma once

#include "framework/widgets/Rect.h"
#include "game/level/BaseElement.h"
#include "game/level/KindCodes.h"
#include "game/level/ResourceAmounts.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Pine {

// Stand-in for the level item until the item classes are built: an element with its attribute
// map and the transfer reset that board cells call.
class LevelItem : public BaseElement {
  public:
    LevelItem() { kindCode = KindCode::kNone; }

    std::string GetName() const override { return "LevelItem"; }
    virtual void ResetTransfer() {}

    std::string GetAttribute(const std::string& name) const {
        auto found = attributes.find(name);
        return found == attributes.end() ? std::string() : found->second;
    }
    void SetAttribute(const std::string& name, const std::string& value) { attributes[name] = value; }
    // Two numbers written "x;y"; (0, 0) when absent or without ";".
    Point GetAttributePoint(const std::string& name) const;

    // What the board's grid and paths read of an item until the item classes are built.
    ResourceAmounts GetNeeds() const { return needs; }
    bool IsDone() const { return done; }
    // Neither busy nor done.
    bool IsFree() const { return !busy && !done; }
    // The middle of the cells the item covers, (row, column).
    std::pair<int, int> GetCellsCenter() const;

    // The cells the item covers, as (column offset, row offset) from its cell.
    std::vector<std::pair<int, int>> cellOffsets;
    ResourceAmounts needs;
    bool busy = false;
    bool done = false;

  protected:
    std::unordered_map<std::string, std::string> attributes;
};

} // namespace Pine
