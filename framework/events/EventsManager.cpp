/*
 * Queues posted events and later hands them to the registered listeners. DispatchEvents first
 * moves the queue to a work list, so an event posted by a listener waits for the next
 * DispatchEvents and cannot prolong the running pass.
 */
#include "framework/events/EventsManager.h"

#include <utility>

namespace Pine {

namespace {

ptr::CountedPointer<EventsManager>& instanceHolder() {
    static ptr::CountedPointer<EventsManager> holder;
    return holder;
}

} // namespace

EventsManager::EventsManager() {
    instanceHolder().reset(this);
}

EventsManager::~EventsManager() = default;

ptr::CountedPointer<EventsManager> EventsManager::GetInstance() {
    return instanceHolder();
}

void EventsManager::AddListener(EventListener* listener) {
    listeners.push_back(listener);
}

void EventsManager::PostEvent(int id, void* sender, int param1, int param2) {
    queue.emplace_back(new Event(id, sender, param1, param2));
}

void EventsManager::PostCompleteEvent(int id, void* sender, std::string text, int param) {
    queue.emplace_back(new CompleteEvent(id, sender, std::move(text), param));
}

void EventsManager::PostTagEvent(int id, void* sender, std::string tag, int param) {
    queue.emplace_back(new TagEvent(id, sender, std::move(tag), param));
}

void EventsManager::Post(ptr::CountedPointer<Event> event) {
    // A null event is dropped here, since the dispatch dereferences each entry unchecked.
    if (event)
        queue.push_back(std::move(event));
}

void EventsManager::DispatchEvents() {
    const size_t count = queue.size();
    if (count == 0)
        return;
    workList.assign(queue.begin(), queue.end());
    queue.clear();
    // The work list is re-read each time: a Clear from a listener empties it and ends the pass.
    for (size_t i = 0; i < count && i < workList.size(); ++i) {
        // This reference keeps the event alive when a listener calls Clear.
        ptr::CountedPointer<Event> event = workList[i];
        Event& delivered = *event;
        // The count is fixed per event, so a listener added during a call first hears the next
        // event; indexing stays valid when the vector grows.
        const size_t listenerCount = listeners.size();
        for (size_t j = 0; j < listenerCount && j < listeners.size(); ++j)
            listeners[j]->OnEvent(delivered);
    }
    workList.clear();
}

void EventsManager::Clear() {
    listeners.clear();
    queue.clear();
    workList.clear();
}

} // namespace Pine
