#pragma once

// How often a benchmark that starts a program or loads a level runs: a build with sanitizers only
// shows that it still runs (the test command runs every benchmark there once); the figures come
// from an optimised build.
namespace benchruns {

constexpr int Runs([[maybe_unused]] int optimised) {
#ifdef NDEBUG
    return optimised;
#else
    return 1;
#endif
}

} // namespace benchruns
