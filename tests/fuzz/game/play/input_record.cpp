#include "tools/playback/InputRecord.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Input records are written by hand and read by the scripted player: any text must read to
// events and error lines, never a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto record =
        playtest::ReadInputRecord(std::string_view(reinterpret_cast<const char*>(data), size));
    int last = 0;
    for (const auto& event : record.events) {
        if (event.tick < last || event.tick >= record.length)
            __builtin_trap();
        last = event.tick;
    }
    return 0;
}
