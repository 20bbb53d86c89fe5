/*
 * Binds the shared template to the version 8 interfaces and hands out the one table made from it.
 */
#include <d3d8.h>

#include <vector>

#include "platform/direct3d/win32/SystemApiImpl.h"

namespace platform::direct3dsystem {

namespace {

// Query and PixelShader are void because version 8 has no such objects; the template uses these
// two names in its version 9 branches only.
struct Api8 {
    static constexpr uint32_t kVersion = 8;
    using Direct3D = IDirect3D8;
    using Device = IDirect3DDevice8;
    using Texture = IDirect3DTexture8;
    using Surface = IDirect3DSurface8;
    using VertexBuffer = IDirect3DVertexBuffer8;
    using Query = void;
    using PixelShader = void;
    using PresentParameters = D3DPRESENT_PARAMETERS;
    using Caps = D3DCAPS8;
    using Identifier = D3DADAPTER_IDENTIFIER8;
    using SurfaceDesc = D3DSURFACE_DESC;
    using Viewport = D3DVIEWPORT8;
    using Material = D3DMATERIAL8;
    using Light = D3DLIGHT8;
    using LockPointer = BYTE*;
    using SamplerStateType = int; // none: sampling is among the stage states
    using QueryType = int;       // none: no queries
};

} // namespace

// The table is built on the first call and shared by later ones.
SystemApi& systemApi8() {
    static SystemApiImpl<Api8> api;
    return api;
}

} // namespace platform::direct3dsystem
