// Pixel shader byte code comes from whoever makes a shader: any bytes must be measured and
// translated, or refused, without reading past them; what the translation accepts is a program.
#include "platform/direct3d/D3dShaderCode.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t measured = platform::d3dPixelShaderSize(data, size);
    if (measured > size)
        __builtin_trap();
    std::vector<uint32_t> tokens(size / 4);
    if (!tokens.empty())
        std::memcpy(tokens.data(), data, tokens.size() * 4);
    std::string program;
    if (platform::d3dPixelShaderToArb(tokens.data(), tokens.size(), program) &&
        (program.rfind("!!ARBfp1.0\n", 0) != 0 || program.find("END\n") == std::string::npos))
        __builtin_trap();
    return 0;
}
