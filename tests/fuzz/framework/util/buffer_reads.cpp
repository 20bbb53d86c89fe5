#include "framework/util/Buffer.h"

#include <cstddef>
#include <cstdint>

// The first bytes choose a sequence of reads over the rest.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    size_t steps = data[0] % 16 + 1;
    if (size < 1 + steps)
        return 0;
    Pine::Buffer buffer;
    buffer.Assign(data + 1 + steps, int(size - 1 - steps));
    uint8_t block[64];
    for (size_t i = 0; i < steps; ++i) {
        switch (data[1 + i] % 7) {
        case 0:
            buffer.ReadByte();
            break;
        case 1:
            buffer.ReadBool();
            break;
        case 2:
            buffer.ReadInt32();
            break;
        case 3:
            buffer.ReadString();
            break;
        case 4:
            buffer.ReadUtf8String();
            break;
        case 5:
            buffer.ReadBytes(block, data[1 + i] % 64);
            break;
        case 6: {
            // A stray bit of writing shifts all later reads off the byte grid.
            buffer.WriteByte(data[1 + i]);
            break;
        }
        }
    }
    return 0;
}
