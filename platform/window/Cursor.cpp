/*
 * Shows built-in and custom pointers through SDL, and does nothing while SDL's video subsystem is
 * down. Built-in shapes are cached for the life of the process; a custom cursor belongs to the
 * caller, who passes the handle from createCursor to setCursor and finally to destroyCursor.
 */
#include "platform/window/Cursor.h"

#include <SDL.h>

#include <map>
#include <mutex>

namespace platform {

namespace {

// Arrow shares the default branch, so a value outside the enum also gives the arrow.
SDL_SystemCursor sdlShape(SystemCursor shape) {
    switch (shape) {
    case SystemCursor::Hand:
        return SDL_SYSTEM_CURSOR_HAND;
    case SystemCursor::TextBeam:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursor::NotAllowed:
        return SDL_SYSTEM_CURSOR_NO;
    case SystemCursor::SizeAll:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursor::SizeNeSw:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case SystemCursor::SizeNs:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case SystemCursor::SizeNwSe:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SystemCursor::SizeWe:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case SystemCursor::Wait:
        return SDL_SYSTEM_CURSOR_WAIT;
    case SystemCursor::Arrow:
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

} // namespace

bool setSystemCursor(SystemCursor shape) {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    // System cursors are made once and kept: SDL keeps using the one set until another is.
    static std::mutex lock;
    static std::map<SDL_SystemCursor, SDL_Cursor*> made;
    std::lock_guard<std::mutex> guard(lock);
    SDL_SystemCursor id = sdlShape(shape);
    // For a new shape operator[] inserts a null pointer, and the reference lets the creation below
    // fill that slot. A failed creation leaves it null, so the next call tries again.
    SDL_Cursor*& cursor = made[id];
    if (!cursor)
        cursor = SDL_CreateSystemCursor(id);
    if (!cursor)
        return false;
    SDL_SetCursor(cursor);
    return true;
}

CursorHandle createCursor(const uint8_t* data, const uint8_t* mask, int width, int height, int hotX,
                          int hotY) {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return nullptr;
    // SDL expects the width to be a multiple of 8, as each mask byte covers eight pixels.
    return SDL_CreateCursor(data, mask, width, height, hotX, hotY);
}

bool setCursor(CursorHandle cursor) {
    if (!cursor || !SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    SDL_SetCursor(static_cast<SDL_Cursor*>(cursor));
    return true;
}

void destroyCursor(CursorHandle cursor) {
    if (cursor && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor));
}

} // namespace platform
