#pragma once

#include <cstdint>
#include <vector>

namespace Pine {

class Widget;

// The application object. Only the services that the framework's utilities need so far are
// here; the window, managers and main loop join it later.
class PineAppBase {
  public:
    PineAppBase();
    virtual ~PineAppBase();
    PineAppBase(const PineAppBase&) = delete;
    PineAppBase& operator=(const PineAppBase&) = delete;

    // The application clock: the engine's millisecond clock with jumps smoothed out. Every call
    // advances it.
    virtual int32_t GetAppTime();

    // Keeps the widget until FlushDeferredDeletes; a widget handed over twice is deleted once.
    virtual void DeferDelete(Widget* widget);
    // Kinds 0..12; any other value keeps the current kind.
    virtual void SetCursorKind(int kind);
    virtual int GetCursorKind();
    virtual void FlushDeferredDeletes();

  protected:
    int32_t appTime = 0;
    int32_t lastClockReading = 0;
    int32_t averageStep = 0;
    uint32_t stepSamples = 0;
    std::vector<Widget*> deferredDeletions;
    int cursorKind = 0;
};

} // namespace Pine

// The one application object, set by its constructor.
extern Pine::PineAppBase* gApp;
