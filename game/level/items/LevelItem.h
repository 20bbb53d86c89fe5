#pragma once

#include "framework/widgets/Rect.h"
#include "game/level/BaseElement.h"
#include "game/level/KindCodes.h"

#include <string>
#include <unordered_map>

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

  protected:
    std::unordered_map<std::string, std::string> attributes;
};

} // namespace Pine
