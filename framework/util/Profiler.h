/*
 * Declares a static profiler whose calls all share one state.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Measures the application time between Start and Stop; sections are folded in from events.
class Profiler {
  public:
    struct Event {
        // Sections are keyed by the text, not the address; the pointer must stay valid until the
        // event is applied. Events with null are ignored.
        const char* section;
        int32_t time;
        bool begin;
    };

    static void Start();
    static void Stop();
    static bool IsRunning();
    static std::string GetResults();
    static void FlushEvents();
    static void ApplyEvent(const Event& event);

  private:
    struct Section {
        int32_t beginTime = 0;
        // Begins still waiting for their end.
        int32_t depth = 0;
        int32_t calls = 0;
        uint32_t total = 0;
        uint32_t longest = 0;
    };
    struct State {
        bool running = false;
        int32_t startTime = 0;
        // Time spent applying events, left out of the total.
        int32_t overhead = 0;
        uint32_t totalTime = 0;
        std::vector<Event> pending;
        std::map<std::string, Section> sections;
    };
    static State& state();
};
