/*
 * Folds begin and end events into per-section call counts and times, and formats them as a text
 * report. Start clears the previous sections, Stop applies the pending events and fixes the total,
 * and GetResults then reads both. All of them work on one shared state, which takes no lock. Times
 * come from the application object and are 0 without one.
 */
#include "framework/util/Profiler.h"

#include "framework/app/PineAppBase.h"
#include "framework/util/Utils.h"

namespace {

int32_t appTime() {
    return gApp ? gApp->GetAppTime() : 0;
}

} // namespace

Profiler::State& Profiler::state() {
    static State profilerState;
    return profilerState;
}

void Profiler::Start() {
    State& s = state();
    s.sections.clear();
    s.pending.clear();
    s.overhead = 0;
    s.running = true;
    s.startTime = appTime();
}

void Profiler::Stop() {
    State& s = state();
    // Flushing must come first, because it adds its own duration to the overhead subtracted below.
    // With start 1000, overhead 20 and a current time of 1520, the total is 500.
    FlushEvents();
    s.running = false;
    s.totalTime = uint32_t(appTime() - s.overhead - s.startTime);
}

bool Profiler::IsRunning() {
    return state().running;
}

std::string Profiler::GetResults() {
    State& s = state();
    std::string result = FormatString("Total Time: %u ms\n", s.totalTime);
    for (const auto& [name, section] : s.sections) {
        // A zero total would divide by zero, so the share is then reported as 0.
        double share = s.totalTime ? 100.0 * section.total / s.totalTime : 0.0;
        double average = section.calls ? double(section.total) / section.calls : 0.0;
        result += FormatString("%s (%d calls, %%%.2f time): %u ms (%.2f avg, %u longest)\n", name.c_str(),
                               section.calls, share, section.total, average, section.longest);
    }
    return result;
}

void Profiler::FlushEvents() {
    State& s = state();
    int32_t begin = appTime();
    for (const Event& event : s.pending)
        ApplyEvent(event);
    s.pending.clear();
    s.overhead += appTime() - begin;
}

void Profiler::ApplyEvent(const Event& event) {
    State& s = state();
    if (!event.section)
        return;
    if (event.begin) {
        Section& section = s.sections[event.section];
        section.calls += 1;
        section.depth += 1;
        // Only the outermost begin sets the time, so recursion is not counted twice: begins at 10
        // and 15 with ends at 20 and 40 give two calls and 30 in total.
        if (section.depth == 1)
            section.beginTime = event.time;
        return;
    }
    auto found = s.sections.find(event.section);
    if (found == s.sections.end())
        return;
    Section& section = found->second;
    section.depth -= 1;
    if (section.depth == 0) {
        uint32_t spent = uint32_t(event.time - section.beginTime);
        section.total += spent;
        if (spent > section.longest)
            section.longest = spent;
    }
}
