#pragma once

#include "framework/events/Event.h"
#include "framework/events/EventsManager.h"
#include "framework/util/CountedPointer.h"
#include "game/items/LevelItem.h"

#include <utility>

namespace Pine {

// An event about a level item (an obstacle cleared, a key brought home). The event holds the
// item, so a listener still finds it when the item has left the board before the dispatch.
class ItemEvent : public Event {
  public:
    ItemEvent(int id, void* sender, int param, ptr::CountedPointer<LevelItem> eventItem)
        : Event(id, sender, param, 0), item(std::move(eventItem)) {}

    ptr::CountedPointer<LevelItem> item;
};

inline void PostItemEvent(int id, void* sender, int param, const ptr::CountedPointer<LevelItem>& item) {
    EventsManager::GetInstance()->Post(ptr::CountedPointer<Event>(new ItemEvent(id, sender, param, item)));
}

} // namespace Pine
