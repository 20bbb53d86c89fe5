#pragma once

#include "framework/events/Event.h"
#include "framework/events/EventListener.h"
#include "framework/util/CountedPointer.h"

#include <string>
#include <vector>

namespace Pine {

// The one event bus. Posting only queues; DispatchEvents hands every queued event to every
// listener, event by event, in posting and registration order. Main thread only.
class EventsManager {
  public:
    // Installs the new manager as the program-wide instance, releasing the previous one; the
    // manager is then owned by that holder, so it must be made with new.
    EventsManager();
    virtual ~EventsManager();
    EventsManager(const EventsManager&) = delete;
    EventsManager& operator=(const EventsManager&) = delete;

    // The installed manager; dereferencing it throws ptr::NullPointerException when none is.
    static ptr::CountedPointer<EventsManager> GetInstance();

    // Not owned; no duplicate check.
    void AddListener(EventListener* listener);
    void PostEvent(int id, void* sender, int param1, int param2);
    void PostCompleteEvent(int id, void* sender, std::string text, int param);
    void PostTagEvent(int id, void* sender, std::string tag, int param);
    // An event of the caller's own class.
    void Post(ptr::CountedPointer<Event> event);
    void DispatchEvents();
    // Called from a listener during a dispatch, this ends that pass after the current call.
    void Clear();

  private:
    std::vector<EventListener*> listeners;
    std::vector<ptr::CountedPointer<Event>> queue;
    std::vector<ptr::CountedPointer<Event>> workList;
};

} // namespace Pine
