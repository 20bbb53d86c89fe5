#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Pixel shader byte code as the devices take it: 32-bit tokens, a version token first
// (0xFFFF0000 | major << 8 | minor) and the end token (0x0000FFFF) last. The devices read a
// shader up to its end token, so its length is never given with it.
namespace platform {

constexpr uint32_t kD3dShaderEndToken = 0x0000FFFFu;

// The size in bytes of the byte code at code, its end token included; 0 when code does not
// start with a pixel-shader version token or no end token comes within limit bytes (or within
// the longest shader the layer reads, whichever is less). Reads the words one at a time, so
// code needs no alignment.
uint32_t d3dPixelShaderSize(const void* code, size_t limit = SIZE_MAX);

// The same shader as an OpenGL ARB fragment program, for the layer over OpenGL: versions 1.1 to
// 1.3 and 2.0, with the arithmetic, texture and declaration instructions, constants defined in
// the code or set on the device (program environment parameters), negated and swizzled sources,
// write masks and saturation. False, with program untouched, for anything else.
bool d3dPixelShaderToArb(const uint32_t* tokens, size_t count, std::string& program);

} // namespace platform
