#pragma once

#include <string>

namespace Pine {

// A message on the event bus. The id is one of the game's event ids; the bus never reads it.
class Event {
  public:
    Event(int id, void* sender, int param1, int param2)
        : id(id), sender(sender), param1(param1), param2(param2) {}
    virtual ~Event() = default;

    int id;
    void* sender;
    int param1;
    int param2;
};

// Carries a text; its second parameter is always 0.
class CompleteEvent : public Event {
  public:
    CompleteEvent(int id, void* sender, std::string text, int param)
        : Event(id, sender, param, 0), text(std::move(text)) {}

    std::string text;
};

// Carries a tag; its second parameter is always 0.
class TagEvent : public Event {
  public:
    TagEvent(int id, void* sender, std::string tag, int param)
        : Event(id, sender, param, 0), tag(std::move(tag)) {}

    std::string tag;
};

} // namespace Pine
