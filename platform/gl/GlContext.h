#pragma once

#include "platform/window/Window.h"

#include <cstdint>

namespace platform {

// An OpenGL rendering context on a system window (the part WGL plays on Windows).
struct GlContextRecord;
using GlContextHandle = GlContextRecord*;

// The pixel format of the next OpenGL window: colour bits (16 or 32), double buffered, with a
// depth buffer of depthBits (0 for none). Call before the window is created.
bool chooseGlPixelFormat(int colorBits, int depthBits);

GlContextHandle createGlContext(WindowHandle window);
// The size in pixels of the window's drawing surface (more than its client size where the
// desktop scales windows).
bool getGlDrawableSize(WindowHandle window, int& width, int& height);
// Makes the context current on its window (null: no context current) and the window's own
// framebuffer the drawing target.
bool makeGlContextCurrent(GlContextHandle context);
void deleteGlContext(GlContextHandle context);
// The context is the calling thread's current one.
bool isGlContextCurrent(GlContextHandle context);
bool swapGlBuffers(GlContextHandle context);

// Waiting for the vertical blank: interval 1 waits, 0 does not.
bool hasGlSwapControl();
bool setGlSwapInterval(int interval);

// An entry point of the current context's OpenGL, or null.
void* getGlProcAddress(const char* name);

// The window-system extensions this layer offers, in the names the engine asks for.
const char* getGlWindowSystemExtensions();

// Off-screen surfaces that render into a texture (framebuffer objects). The texture is the
// caller's, of the given target and size; depthBits 0 gives no depth buffer.
struct GlPixelBufferRecord;
using GlPixelBufferHandle = GlPixelBufferRecord*;

bool hasGlPixelBuffers();
GlPixelBufferHandle createGlPixelBuffer(uint32_t textureTarget, uint32_t texture, int width, int height,
                                        int depthBits);
// Drawing goes into the surface until the window's context is made current again.
bool makeGlPixelBufferCurrent(GlPixelBufferHandle buffer);
void queryGlPixelBufferSize(GlPixelBufferHandle buffer, int& width, int& height);
// True once after the surface's contents were lost; framebuffer objects keep theirs.
bool isGlPixelBufferLost(GlPixelBufferHandle buffer);
void destroyGlPixelBuffer(GlPixelBufferHandle buffer);

} // namespace platform
