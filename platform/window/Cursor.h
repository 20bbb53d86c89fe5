#pragma once

#include <cstdint>

namespace platform {

// The system pointer's shape.
enum class SystemCursor {
    Arrow,
    Hand,
    TextBeam,
    NotAllowed,
    SizeAll,
    SizeNeSw,
    SizeNs,
    SizeNwSe,
    SizeWe,
    Wait,
};

using CursorHandle = void*;

// Shows a built-in shape; false when the system has none.
bool setSystemCursor(SystemCursor shape);
// A cursor from one-bit masks (rows of width / 8 bytes, most significant bit first): data bit
// set is black, mask bit set is opaque. None when the system refuses.
CursorHandle createCursor(const uint8_t* data, const uint8_t* mask, int width, int height, int hotX,
                          int hotY);
bool setCursor(CursorHandle cursor);
void destroyCursor(CursorHandle cursor);

} // namespace platform
