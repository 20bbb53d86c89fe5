/*
 * Starts a level with an empty list of resource generators and fills it by type from the items
 * handed over, passing over null entries and bonus generators.
 */
#include "game/resources/ResourcesManager.h"

#include "framework/events/EventsManager.h"
#include "game/items/LevelItem.h"

namespace Pine {

ResourcesManager::~ResourcesManager() = default;

void ResourcesManager::Init(LevelBoard* levelBoard) {
    BaseManager::Init(levelBoard);
    generators.clear();
    EventsManager::GetInstance()->AddListener(this);
}

void ResourcesManager::Collect(const ItemList& boardItems) {
    // Emptied first, so a repeated call replaces the list instead of doubling it.
    generators.clear();
    for (const ptr::CountedPointer<LevelItem>& item : boardItems)
        if (item && item->IsType("res_generator") && !item->IsSubtype("bonusgen"))
            generators.push_back(item);
}

} // namespace Pine
