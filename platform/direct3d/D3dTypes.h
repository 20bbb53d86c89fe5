/*
 * Gives the layer its shared vocabulary: result codes, flags, state numbers and the plain records
 * passed to and from the device and its resources. Calls report through D3dResult, which d3dFailed
 * reads by its sign. Formats, pools and usage bits decide how textures and surfaces store, lock
 * and describe their pixels, while the vertex format bits decide how d3dVertexSize measures a
 * vertex. The records own nothing: handles and pointers in them are merely carried.
 */
#pragma once

#include "platform/window/Window.h"

#include <cstdint>

// Values and records of the Direct3D-shaped device layer. Result codes, formats and the state
// values the engine logs or compares keep the numbers of the interface the renderers were
// designed for, so their log lines read the same.
namespace platform {

using D3dResult = int32_t;

constexpr D3dResult kD3dOk = 0;
constexpr D3dResult kD3dFalse = 1; // a query whose answer is not ready yet
// Error codes have the top bit set, so the cast makes them negative.
constexpr D3dResult kD3dErrInvalidCall = int32_t(0x8876086Cu);
constexpr D3dResult kD3dErrNotAvailable = int32_t(0x8876086Au);
constexpr D3dResult kD3dErrDeviceLost = int32_t(0x88760868u);
constexpr D3dResult kD3dErrDeviceNotReset = int32_t(0x88760869u);
constexpr D3dResult kD3dErrOutOfVideoMemory = int32_t(0x8876017Cu);
constexpr D3dResult kD3dErrOutOfMemory = int32_t(0x8007000Eu);
constexpr D3dResult kD3dErrNotFound = int32_t(0x88760866u);

// Tests the sign and not equality with kD3dOk, so kD3dFalse (1) counts as a success whose answer
// is still open.
inline bool d3dFailed(D3dResult result) {
    return result < 0;
}

// The numbers have gaps and are no index into a table. Colour names list the channels from the
// highest bit down, so on a little-endian machine an A8R8G8B8 texel lies in memory as blue, green,
// red, alpha.
enum class D3dFormat : int32_t {
    Unknown = 0,
    R8G8B8 = 20,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    D32 = 71,
    D15S1 = 73,
    D24S8 = 75,
    D24X8 = 77,
    D24X4S4 = 79,
    D16 = 80,
};

// Bytes of one texel of a colour format (0 for depth formats and unknown ones).
uint32_t d3dFormatBytes(D3dFormat format);
// False for Unknown too, so "not depth" does not prove a usable colour format. Surfaces use it to
// choose between a texture and a renderbuffer.
bool d3dIsDepthFormat(D3dFormat format);

// The pool decides how a texture can be locked: Default refuses, Managed holds texels in memory
// only during the lock, and SystemMemory keeps them all the time.
enum class D3dPool : int32_t { Default = 0, Managed = 1, SystemMemory = 2 };
enum class D3dDeviceType : int32_t { Hardware = 1, Reference = 2 };
enum class D3dResourceType : int32_t { Surface = 1, Texture = 3 };
enum class D3dSwapEffect : int32_t { Discard = 1, Flip = 2, Copy = 3 };
enum class D3dBackBufferType : int32_t { Mono = 0 };
enum class D3dQueryType : int32_t { Event = 8 };

// Usage bits.
constexpr uint32_t kD3dUsageRenderTarget = 0x1;
constexpr uint32_t kD3dUsageDepthStencil = 0x2;
constexpr uint32_t kD3dUsageWriteOnly = 0x8;
constexpr uint32_t kD3dUsageDynamic = 0x200;

// Behaviour flags of device creation.
constexpr uint32_t kD3dCreateSoftwareVertexProcessing = 0x20;
constexpr uint32_t kD3dCreateHardwareVertexProcessing = 0x40;

// Present-parameter flags.
constexpr uint32_t kD3dPresentFlagLockableBackBuffer = 0x1;

// Presentation intervals.
constexpr uint32_t kD3dPresentIntervalDefault = 0;
constexpr uint32_t kD3dPresentIntervalOne = 1;
constexpr uint32_t kD3dPresentIntervalImmediate = 0x80000000u;

// Lock flags.
constexpr uint32_t kD3dLockReadOnly = 0x10;
// Texture and surface locks look only at the read-only bit, so this flag and the two below change
// nothing there.
constexpr uint32_t kD3dLockNoOverwrite = 0x1000;
constexpr uint32_t kD3dLockDiscard = 0x2000;
constexpr uint32_t kD3dLockNoDirtyUpdate = 0x8000;

// Clear flags.
constexpr uint32_t kD3dClearTarget = 0x1;
constexpr uint32_t kD3dClearZBuffer = 0x2;
constexpr uint32_t kD3dClearStencil = 0x4;

// Issue and data flags of queries.
constexpr uint32_t kD3dIssueEnd = 0x1;
// D3dQuery::getData ignores its flags, so it waits with or without this one.
constexpr uint32_t kD3dGetDataFlush = 0x1;

// Capability bits.
constexpr uint32_t kD3dDevCapsHardwareTransformAndLight = 0x10000;
constexpr uint32_t kD3dTextureCapsPow2 = 0x2;
constexpr uint32_t kD3dTextureCapsSquareOnly = 0x20;
constexpr uint32_t kD3dVertexProcessingTexGen = 0x1;
constexpr uint32_t kD3dVertexProcessingDirectionalLights = 0x8;

// Flexible vertex format bits.
constexpr uint32_t kD3dFvfXyz = 0x002;
// A position already in screen space, with a fourth float for the reciprocal of w.
constexpr uint32_t kD3dFvfXyzRhw = 0x004;
constexpr uint32_t kD3dFvfNormal = 0x010;
constexpr uint32_t kD3dFvfDiffuse = 0x040;
constexpr uint32_t kD3dFvfSpecular = 0x080;
// Tex1 and Tex2 are values of a 4-bit count, not flags of their own: combined they give 0x300,
// which means three sets.
constexpr uint32_t kD3dFvfTex1 = 0x100;
constexpr uint32_t kD3dFvfTex2 = 0x200;
constexpr uint32_t kD3dFvfTexCountMask = 0xF00;
// Compare the masked value as a whole: 0x144 & 0x00E is 0x004, the XyzRhw form.
constexpr uint32_t kD3dFvfPositionMask = 0x00E;

// Bytes of one vertex of a format (positions, normal, colours, 2-float coordinate sets).
uint32_t d3dVertexSize(uint32_t fvf);

// The kind fixes how many vertices a draw needs: four triangles take 12 as a list but 6 as a strip
// or fan.
enum class D3dPrimitive : int32_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

// World is far from the other two, so these values do not suit a small array as indices.
enum class D3dTransform : int32_t { View = 2, Projection = 3, World = 256 };

enum class D3dRenderState : int32_t {
    ZEnable = 7,
    ZWriteEnable = 14,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    DitherEnable = 26,
    AlphaBlendEnable = 27,
    SpecularEnable = 29,
    Lighting = 137,
    Ambient = 139,
    ColorVertex = 141,
};

// Blend factors, as the pictures send them.
enum D3dBlend : uint32_t {
    kD3dBlendZero = 1,
    kD3dBlendOne = 2,
    kD3dBlendSrcColor = 3,
    kD3dBlendInvSrcColor = 4,
    kD3dBlendSrcAlpha = 5,
    kD3dBlendInvSrcAlpha = 6,
    kD3dBlendDestAlpha = 7,
    kD3dBlendInvDestAlpha = 8,
    kD3dBlendDestColor = 9,
    kD3dBlendInvDestColor = 10,
    kD3dBlendSrcAlphaSat = 11,
};

// The names tell which winding is dropped, not which is kept.
enum D3dCull : uint32_t { kD3dCullNone = 1, kD3dCullClockwise = 2, kD3dCullCounterClockwise = 3 };

// Texture-stage states: the combiner of each stage, and (the older interface) its sampling.
enum class D3dStageState : int32_t {
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
    TexCoordIndex = 11,
    AddressU = 13,
    AddressV = 14,
    MagFilter = 16,
    MinFilter = 17,
    MipFilter = 18,
};

// The same settings as in D3dStageState under other numbers: AddressU is 1 here and 13 there. Both
// are enum classes, so the compiler refuses one in place of the other.
enum class D3dSamplerState : int32_t {
    AddressU = 1,
    AddressV = 2,
    MagFilter = 5,
    MinFilter = 6,
    MipFilter = 7
};

// A stage set to Disable also ends the chain, so the stages after it have no effect.
enum D3dTextureOp : uint32_t {
    kD3dTopDisable = 1,
    kD3dTopSelectArg1 = 2,
    kD3dTopSelectArg2 = 3,
    kD3dTopModulate = 4,
    kD3dTopAdd = 7,
};

// Current is the result of the stage before; in the first stage it equals the diffuse colour.
enum D3dTextureArg : uint32_t { kD3dTaDiffuse = 0, kD3dTaCurrent = 1, kD3dTaTexture = 2 };

// None makes sense as a mip filter, where it means that only the base level is sampled.
enum D3dFilter : uint32_t { kD3dFilterNone = 0, kD3dFilterPoint = 1, kD3dFilterLinear = 2 };

enum D3dAddress : uint32_t { kD3dAddressWrap = 1, kD3dAddressMirror = 2, kD3dAddressClamp = 3 };

enum D3dLightKind : uint32_t { kD3dLightPoint = 1, kD3dLightSpot = 2, kD3dLightDirectional = 3 };

struct D3dDisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    D3dFormat format = D3dFormat::Unknown;
};

struct D3dAdapterIdentifier {
    char driver[512] = {0};
    char description[512] = {0};
    char deviceName[32] = {0};
    uint64_t driverVersion = 0;
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    uint32_t subSysId = 0;
    uint32_t revision = 0;
};

struct D3dCaps {
    D3dDeviceType deviceType = D3dDeviceType::Hardware;
    uint32_t devCaps = 0;
    uint32_t textureCaps = 0;
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
    uint32_t vertexProcessingCaps = 0;
    uint32_t maxActiveLights = 0;
    uint32_t maxSimultaneousTextures = 0;
    uint32_t pixelShaderVersion = 0;
};

struct D3dPresentParameters {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    D3dFormat backBufferFormat = D3dFormat::Unknown;
    uint32_t backBufferCount = 1;
    uint32_t multiSampleType = 0;
    D3dSwapEffect swapEffect = D3dSwapEffect::Discard;
    WindowHandle deviceWindow = nullptr;
    bool windowed = true;
    bool enableAutoDepthStencil = false;
    D3dFormat autoDepthStencilFormat = D3dFormat::Unknown;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRate = 0;
    uint32_t presentationInterval = kD3dPresentIntervalDefault;
};

struct D3dDeviceCreationParameters {
    uint32_t adapter = 0;
    D3dDeviceType deviceType = D3dDeviceType::Hardware;
    WindowHandle focusWindow = nullptr;
    uint32_t behaviorFlags = 0;
};

// The default depth range is the full 0 to 1, but the size starts at 0, so width and height must
// be filled in.
struct D3dViewport {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0;
    float maxZ = 1;
};

// Right and bottom lie just outside the area: 0, 0, 4, 4 covers 16 texels. Locks refuse a rect
// that is empty, reversed or beyond the level or surface.
struct D3dRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Step from row to row by pitch, which is that of the full surface even when only a rect was
// locked; bits then points at the rect's top left texel.
struct D3dLockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

// For a texture level the usage is that of its texture; other surfaces report render target or
// depth-stencil by their format.
struct D3dSurfaceDesc {
    D3dFormat format = D3dFormat::Unknown;
    D3dResourceType type = D3dResourceType::Surface;
    uint32_t usage = 0;
    D3dPool pool = D3dPool::Default;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct D3dColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};

struct D3dMaterial {
    D3dColorValue diffuse, ambient, specular, emissive;
    float power = 0;
};

struct D3dLight {
    D3dLightKind kind = kD3dLightPoint;
    D3dColorValue diffuse, specular, ambient;
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 1};
    float range = 0;
    float falloff = 0;
    // Brightness falls off as 1 / (a0 + a1 * d + a2 * d * d) for lights with a position, so at
    // least one of these must be set above their zero defaults.
    float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    // The inner and outer cone of a spot light, as full angles in radians.
    float theta = 0, phi = 0;
};

} // namespace platform
