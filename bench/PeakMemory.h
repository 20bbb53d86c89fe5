#pragma once

// The process's peak memory in bytes: Windows' peak working set, Linux's peak resident size
// (VmHWM, which writing 5 to /proc/self/clear_refs starts again from what the process holds).
// 0 when the system does not say.

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <cstdlib>
#include <fstream>
#include <string>
#endif

namespace benchmemory {

inline double PeakBytes() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)) ? double(counters.PeakWorkingSetSize)
                                                                                   : 0.0;
#else
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) * 1024.0;
    return 0;
#endif
}

} // namespace benchmemory
