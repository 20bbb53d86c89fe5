/*
 * Writes trace lines to two files in turn, keeping the open file and its character count between
 * calls.
 */
#include "framework/util/Trace.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kTraceLimit = 100000;

struct TraceState {
    FILE* file = nullptr;
    int written = 0;
    int counter = 1;
};

TraceState& traceState() {
    static TraceState state;
    return state;
}

} // namespace

void Trace(const char* text) {
    TraceState& state = traceState();
    if (!state.file) {
        // The counter starts at 1, so the first open gives 0 and trace1.txt, the next trace2.txt.
        state.counter = (state.counter + 1) % 2;
        char name[32];
        snprintf(name, sizeof(name), "trace%d.txt", state.counter + 1);
        // Lines end in a line feed alone on every system.
        state.file = fopen(name, "wb");
        if (!state.file)
            return;
    }
    fprintf(state.file, "%s\n", text);
    fflush(state.file);
    state.written += int(strlen(text));
    // Checked after writing, so the last line may pass the limit but is never split.
    if (state.written > kTraceLimit) {
        fclose(state.file);
        state.file = nullptr;
        state.written = 0;
    }
}
