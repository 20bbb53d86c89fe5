#pragma once

// What the system-independent part of the OpenGL layer (the pixel buffers over framebuffer
// objects) needs from the system's own context code, and what it gives back to it.

namespace platform {

// A context of ours is current on this thread.
bool hasCurrentGlContext();

// Points drawing back at the window's own framebuffer; nothing before any pixel buffer was made.
void bindGlWindowFramebuffer();

} // namespace platform
