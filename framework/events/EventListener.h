#pragma once

#include "framework/events/Event.h"

namespace Pine {

class EventListener {
  public:
    virtual ~EventListener() = default;
    // The event is valid only during the call.
    virtual void OnEvent(Event& event) { (void)event; }
};

} // namespace Pine
