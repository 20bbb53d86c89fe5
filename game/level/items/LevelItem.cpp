#include "game/level/items/LevelItem.h"

#include "game/level/LevelNumbers.h"

namespace Pine {

Point LevelItem::GetAttributePoint(const std::string& name) const {
    return ParsePoint(GetAttribute(name));
}

} // namespace Pine
