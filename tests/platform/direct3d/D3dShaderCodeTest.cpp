#include "platform/direct3d/D3dShaderCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The byte code's length is found by walking its tokens to the end token: a shader has zero
// bytes all through it, and the end token's pattern may stand inside a constant or a comment.
TEST(D3dShaderCode, SizeWalksTheTokensToTheEndToken) {
    struct Case {
        const char* name;
        std::vector<uint32_t> tokens;
        size_t limit;
        uint32_t size;
    };
    const std::vector<Case> cases = {
        {"ps 1.1 (tex t0; mul r0, t0, c0)",
         {0xFFFF0101u, 0x42u, 0xB00F0000u, 0x05u, 0x800F0000u, 0xB0E40000u, 0xA0E40000u, 0xFFFFu, 0xDEADu},
         SIZE_MAX, 32},
        {"ps 1.1: a constant's float and a comment hold the end's pattern",
         {0xFFFF0101u, 0x51u, 0xA00F0000u, 0, 0, 0, 0xFFFFu, 0x0001FFFEu, 0xFFFFu, 0x01u, 0x800F0000u, 0xA0E40000u,
          0xFFFFu},
         SIZE_MAX, 52},
        {"ps 2.0: lengths in the instruction tokens",
         {0xFFFF0200u, 0x05000051u, 0xA00F0000u, 0xFFFFu, 0xFFFFu, 0xFFFFu, 0xFFFFu, 0x02000001u, 0x800F0800u,
          0xA0E40000u, 0xFFFFu},
         SIZE_MAX, 44},
        {"no end within the limit", {0xFFFF0101u, 0x01u, 0x800F0000u, 0xA0E40000u, 0xFFFFu}, 16, 0},
        {"a vertex shader", {0xFFFE0101u, 0xFFFFu}, SIZE_MAX, 0},
        {"an unknown version", {0xFFFF0400u, 0xFFFFu}, SIZE_MAX, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d3dPixelShaderSize(c.tokens.data(), std::min(c.limit, c.tokens.size() * 4)), c.size) << c.name;
    // Program text is not byte code; nor is nothing.
    const char* text = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";
    EXPECT_EQ(d3dPixelShaderSize(text, std::strlen(text)), 0u);
    EXPECT_EQ(d3dPixelShaderSize(nullptr), 0u);
    // Unaligned byte code is read all the same.
    std::vector<uint8_t> shifted(1 + 8 * 4);
    const uint32_t tokens[] = {0xFFFF0101u, 0x42u, 0xB00F0000u, 0x05u, 0x800F0000u, 0xB0E40000u, 0xA0E40000u, 0xFFFFu};
    std::memcpy(shifted.data() + 1, tokens, sizeof(tokens));
    EXPECT_EQ(d3dPixelShaderSize(shifted.data() + 1, sizeof(tokens)), 32u);
}

// What the layer over OpenGL does not read is refused, as a device refuses what it cannot run,
// rather than drawn some other way.
TEST(D3dShaderCode, TranslationRefusesWhatItDoesNotRead) {
    struct Case {
        const char* name;
        std::vector<uint32_t> tokens;
    };
    const std::vector<Case> cases = {
        {"version 1.4", {0xFFFF0104u, 0x01u, 0x800F0000u, 0xA0E40000u, 0xFFFFu}},
        {"version 3.0", {0xFFFF0300u, 0x02000001u, 0x800F0800u, 0xA0E40000u, 0xFFFFu}},
        {"no end token", {0xFFFF0101u, 0x01u, 0x800F0000u, 0xA0E40000u}},
        {"an unknown instruction (dsx)", {0xFFFF0200u, 0x0200005Bu, 0x800F0000u, 0xA0E40000u, 0xFFFFu}},
        {"a source modifier other than negation (bx2)", {0xFFFF0101u, 0x01u, 0x800F0000u, 0xA4E40000u, 0xFFFFu}},
        {"a result shift (x2)", {0xFFFF0101u, 0x01u, 0x810F0000u, 0xA0E40000u, 0xFFFFu}},
        {"relative addressing", {0xFFFF0200u, 0x02000001u, 0x800F0800u, 0xA0E42000u, 0xFFFFu}},
        {"too few parameters", {0xFFFF0101u, 0x05u, 0x800F0000u, 0xA0E40000u, 0xFFFFu}},
        {"writing an input", {0xFFFF0101u, 0x01u, 0x900F0000u, 0xA0E40000u, 0xFFFFu}},
        {"a cube sampler", {0xFFFF0200u, 0x0200001Fu, 0x98000000u, 0xA00F0800u, 0xFFFFu}},
        {"a parameter cut short", {0xFFFF0200u, 0x03000005u, 0x800F0800u}},
    };
    for (const Case& c : cases) {
        std::string program = "untouched";
        EXPECT_FALSE(d3dPixelShaderToArb(c.tokens.data(), c.tokens.size(), program)) << c.name;
        EXPECT_EQ(program, "untouched") << c.name;
    }
    // The smallest shader of each version: its output register becomes the program's colour.
    const std::vector<uint32_t> one = {0xFFFF0101u, 0x01u, 0x800F0000u, 0x90E40000u, 0xFFFFu};
    std::string program;
    ASSERT_TRUE(d3dPixelShaderToArb(one.data(), one.size(), program));
    EXPECT_EQ(program, "!!ARBfp1.0\nTEMP r0;\nMOV r0, fragment.color.primary;\nMOV result.color, r0;\nEND\n");
}

} // namespace
