/*
 * Binds the shared template to the version 9 interfaces, hands out the one table made from it, and
 * holds the choice between the two versions.
 */
#include <d3d9.h>

#include <vector>

#include "platform/direct3d/win32/SystemApiImpl.h"

namespace platform::direct3dsystem {

namespace {

// LockPointer is void* here and BYTE* in version 8, matching what each version's vertex buffer
// Lock fills in.
struct Api9 {
    static constexpr uint32_t kVersion = 9;
    using Direct3D = IDirect3D9;
    using Device = IDirect3DDevice9;
    using Texture = IDirect3DTexture9;
    using Surface = IDirect3DSurface9;
    using VertexBuffer = IDirect3DVertexBuffer9;
    using Query = IDirect3DQuery9;
    using PixelShader = IDirect3DPixelShader9;
    using PresentParameters = D3DPRESENT_PARAMETERS;
    using Caps = D3DCAPS9;
    using Identifier = D3DADAPTER_IDENTIFIER9;
    using SurfaceDesc = D3DSURFACE_DESC;
    using Viewport = D3DVIEWPORT9;
    using Material = D3DMATERIAL9;
    using Light = D3DLIGHT9;
    using LockPointer = void*;
    using SamplerStateType = D3DSAMPLERSTATETYPE;
    using QueryType = D3DQUERYTYPE;
};

} // namespace

SystemApi& systemApi9() {
    static SystemApiImpl<Api9> api;
    return api;
}

// Only 8 selects the older table; any other number, 0 included, gives version 9.
SystemApi& systemApi(uint32_t version) {
    return version == 8 ? systemApi8() : systemApi9();
}

} // namespace platform::direct3dsystem
