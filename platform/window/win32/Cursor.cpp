/*
 * Chooses and builds Win32 cursors, remembering the latest choice in g_cursor so that
 * currentCursor() can supply it again later.
 */
#include "platform/window/Cursor.h"

#include "platform/window/win32/Win32Window.h"

#include <vector>

namespace platform {

namespace {
// Null until a cursor is chosen, and again after the chosen one is destroyed.
HCURSOR g_cursor = nullptr;

LPCWSTR systemShape(SystemCursor shape) {
    switch (shape) {
    case SystemCursor::Hand:
        return reinterpret_cast<LPCWSTR>(IDC_HAND);
    case SystemCursor::TextBeam:
        return reinterpret_cast<LPCWSTR>(IDC_IBEAM);
    case SystemCursor::NotAllowed:
        return reinterpret_cast<LPCWSTR>(IDC_NO);
    case SystemCursor::SizeAll:
        return reinterpret_cast<LPCWSTR>(IDC_SIZEALL);
    case SystemCursor::SizeNeSw:
        return reinterpret_cast<LPCWSTR>(IDC_SIZENESW);
    case SystemCursor::SizeNs:
        return reinterpret_cast<LPCWSTR>(IDC_SIZENS);
    case SystemCursor::SizeNwSe:
        return reinterpret_cast<LPCWSTR>(IDC_SIZENWSE);
    case SystemCursor::SizeWe:
        return reinterpret_cast<LPCWSTR>(IDC_SIZEWE);
    case SystemCursor::Wait:
        return reinterpret_cast<LPCWSTR>(IDC_WAIT);
    case SystemCursor::Arrow:
    default:
        return reinterpret_cast<LPCWSTR>(IDC_ARROW);
    }
}
} // namespace

// Falls back to the arrow, and remembers it, when no cursor is chosen.
HCURSOR currentCursor() {
    if (!g_cursor)
        g_cursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    return g_cursor;
}

bool setSystemCursor(SystemCursor shape) {
    // Loaded before anything changes, so on failure the previous cursor stays.
    HCURSOR cursor = LoadCursorW(nullptr, systemShape(shape));
    if (!cursor)
        return false;
    g_cursor = cursor;
    SetCursor(cursor);
    return true;
}

CursorHandle createCursor(const uint8_t* data, const uint8_t* mask, int width, int height, int hotX, int hotY) {
    // Rows are packed as width / 8 whole bytes, hence the multiple of 8.
    if (!data || !mask || width <= 0 || height <= 0 || width % 8 != 0)
        return nullptr;
    // The system's masks: AND clear where the shape is opaque, XOR set where it is white.
    size_t bytes = size_t(width / 8) * size_t(height);
    std::vector<uint8_t> andMask(bytes), xorMask(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        andMask[i] = uint8_t(~mask[i]);
        // A set data bit under a set mask bit is black. With mask 0xF0 and data 0xC0, AND is 0x0F
        // and XOR is 0x30: two black pixels, two white, four transparent.
        xorMask[i] = uint8_t(~data[i] & mask[i]);
    }
    return CreateCursor(GetModuleHandleW(nullptr), hotX, hotY, width, height, andMask.data(), xorMask.data());
}

// Keeps the handle without taking ownership; the cursor must live until destroyCursor().
bool setCursor(CursorHandle cursor) {
    if (!cursor)
        return false;
    g_cursor = static_cast<HCURSOR>(cursor);
    SetCursor(g_cursor);
    return true;
}

void destroyCursor(CursorHandle cursor) {
    if (!cursor)
        return;
    // Forgotten before it is destroyed, so currentCursor() returns the arrow and not a dead
    // handle.
    if (g_cursor == cursor)
        g_cursor = nullptr;
    DestroyCursor(static_cast<HCURSOR>(cursor));
}

} // namespace platform
