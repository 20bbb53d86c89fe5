/*
 * Carries out the whole call table for whichever interface version the including source supplies.
 * A call casts its void pointer to the version's interface, turns the arguments into system types,
 * calls the system and hands its HRESULT back as a D3dResult. Records read from the system go
 * through a zeroed local one and reach the caller only on success. Where the two versions differ
 * in signature or ability, a compile-time branch picks the call, emulates it or refuses it. No
 * state is kept between calls, so what must be remembered lives in the system's device.
 */
#pragma once

// The system's Direct3D of one interface version behind the device layer: included once by the
// version 9 source and once by the version 8 source, after that version's system header, with
// the version's types in Api. The layer's values keep the system's numbers; the records are
// turned field by field.

#include "platform/direct3d/win32/SystemApi.h"

#include <cstring>

namespace platform::direct3dsystem {

// The class is final and has no data members, so one instance can serve any number of devices of
// its version.
template <class Api> class SystemApiImpl final : public SystemApi {
    // Steers the if constexpr branches. The branch not taken is never instantiated, which is what
    // lets it call methods or use argument lists that the other version's interface does not have.
    // An ordinary if would not compile here.
    static constexpr bool kNine = Api::kVersion == 9;
    using Direct3D = typename Api::Direct3D;
    using Device = typename Api::Device;
    using Texture = typename Api::Texture;
    using Surface = typename Api::Surface;
    using VertexBuffer = typename Api::VertexBuffer;

    // These casts are unchecked. The void pointer must have been stored from exactly this
    // interface type, so an object of the other version, or a surface passed as a texture, would
    // be called through the wrong method table.
    static Direct3D* asInterface(void* object) { return static_cast<Direct3D*>(object); }
    static Device* asDevice(void* object) { return static_cast<Device*>(object); }
    static Texture* asTexture(void* object) { return static_cast<Texture*>(object); }
    static Surface* asSurface(void* object) { return static_cast<Surface*>(object); }
    static VertexBuffer* asBuffer(void* object) { return static_cast<VertexBuffer*>(object); }
    // Keeps the number as it is, so success codes other than plain OK also reach the caller, such
    // as the S_FALSE a pending query gives.
    static D3dResult result(HRESULT value) { return D3dResult(value); }

    // Copies by name the capabilities the layer's record holds, since the two versions' full
    // records differ. Values stay in the system's encoding: pixel shader version 1.4 arrives as
    // 0xFFFF0104, with the major number in the second lowest byte and the minor in the lowest.
    static void toCaps(const typename Api::Caps& system, D3dCaps* caps) {
        caps->deviceType = D3dDeviceType(system.DeviceType);
        caps->devCaps = system.DevCaps;
        caps->textureCaps = system.TextureCaps;
        caps->maxTextureWidth = system.MaxTextureWidth;
        caps->maxTextureHeight = system.MaxTextureHeight;
        caps->vertexProcessingCaps = system.VertexProcessingCaps;
        caps->maxActiveLights = system.MaxActiveLights;
        caps->maxSimultaneousTextures = system.MaxSimultaneousTextures;
        caps->pixelShaderVersion = system.PixelShaderVersion;
    }
    // Assigns by member name because the system's two surface records are laid out differently:
    // version 8 has a byte size among its members, version 9 a multisample quality.
    static void toDesc(const typename Api::SurfaceDesc& system, D3dSurfaceDesc* desc) {
        desc->format = D3dFormat(system.Format);
        desc->type = D3dResourceType(system.Type);
        desc->usage = system.Usage;
        desc->pool = D3dPool(system.Pool);
        desc->width = system.Width;
        desc->height = system.Height;
    }
    // Builds the system's record for createDevice and reset alike, so both read the layer's
    // parameters by the same rules. Members not set below, such as version 9's multisample
    // quality, stay zero from the initialisation.
    static typename Api::PresentParameters toPresentation(const SystemPresentation& presentation) {
        const D3dPresentParameters& p = presentation.parameters;
        typename Api::PresentParameters system{};
        system.BackBufferWidth = p.backBufferWidth;
        system.BackBufferHeight = p.backBufferHeight;
        system.BackBufferFormat = D3DFORMAT(p.backBufferFormat);
        system.BackBufferCount = p.backBufferCount;
        system.MultiSampleType = D3DMULTISAMPLE_TYPE(p.multiSampleType);
        system.SwapEffect = D3DSWAPEFFECT(p.swapEffect);
        system.hDeviceWindow = HWND(presentation.deviceWindow);
        system.Windowed = p.windowed;
        system.EnableAutoDepthStencil = p.enableAutoDepthStencil;
        system.AutoDepthStencilFormat = D3DFORMAT(p.autoDepthStencilFormat);
        system.Flags = p.flags;
        // The system accepts only 0 as the refresh rate of a window. A windowed request with 60 is
        // therefore sent as 0, while a full-screen one keeps its 60.
        system.FullScreen_RefreshRateInHz = p.windowed ? 0 : p.fullScreenRefreshRate;
        if constexpr (kNine) {
            system.PresentationInterval = p.presentationInterval;
        } else {
            // The older interface takes no interval for a window: it presents at once there.
            system.FullScreen_PresentationInterval = p.windowed ? 0 : p.presentationInterval;
        }
        return system;
    }
    static RECT toRect(const D3dRect& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }
    static D3DCOLORVALUE toColor(const D3dColorValue& c) { return D3DCOLORVALUE{c.r, c.g, c.b, c.a}; }

    // The older interface keeps the sampling among the texture-stage states.
    static uint32_t stageStateOfSampler(D3dSamplerState state) {
        // The two versions number the same state differently: AddressU is sampler state 1 in
        // version 9 but stage state 13 in version 8. A plain cast would therefore set some other
        // state. A value outside these cases gives 0, which setSamplerState still passes on to the
        // system.
        switch (state) {
        case D3dSamplerState::AddressU:
            return uint32_t(D3dStageState::AddressU);
        case D3dSamplerState::AddressV:
            return uint32_t(D3dStageState::AddressV);
        case D3dSamplerState::MagFilter:
            return uint32_t(D3dStageState::MagFilter);
        case D3dSamplerState::MinFilter:
            return uint32_t(D3dStageState::MinFilter);
        case D3dSamplerState::MipFilter:
            return uint32_t(D3dStageState::MipFilter);
        }
        return 0;
    }
    // The way back, used by version 9 in setTextureStageState. Stage state AddressU, 13, gives
    // sampler state 1, while a state that is no sampling state gives -1. The result is signed so
    // that this marker stays apart from real state numbers. A sampling state added here also needs
    // its case in stageStateOfSampler, or the two versions drift apart.
    static int32_t samplerOfStageState(D3dStageState state) {
        switch (state) {
        case D3dStageState::AddressU:
            return int32_t(D3dSamplerState::AddressU);
        case D3dStageState::AddressV:
            return int32_t(D3dSamplerState::AddressV);
        case D3dStageState::MagFilter:
            return int32_t(D3dSamplerState::MagFilter);
        case D3dStageState::MinFilter:
            return int32_t(D3dSamplerState::MinFilter);
        case D3dStageState::MipFilter:
            return int32_t(D3dSamplerState::MipFilter);
        default:
            return -1;
        }
    }

  public:
    uint32_t version() const override { return Api::kVersion; }

    // The entry must be the creation function that belongs to this version, since nothing here can
    // check it. A null entry and a failed creation both come back as null.
    void* createInterface(void (*entry)(), uint32_t sdkVersion) override {
        if (!entry)
            return nullptr;
        // The plain function pointer gets its real signature back before the call. WINAPI matters
        // on 32-bit Windows, where a wrong calling convention would upset the stack.
        return reinterpret_cast<Direct3D* (WINAPI*)(UINT)>(entry)(sdkVersion);
    }
    D3dResult getAdapterDisplayMode(void* direct3d, uint32_t adapter, D3dDisplayMode* mode) override {
        if (!mode)
            return kD3dErrInvalidCall;
        // The system fills a local record first, so the caller's mode stays untouched when the
        // call fails.
        D3DDISPLAYMODE system{};
        HRESULT hr = asInterface(direct3d)->GetAdapterDisplayMode(adapter, &system);
        if (SUCCEEDED(hr))
            *mode = D3dDisplayMode{system.Width, system.Height, system.RefreshRate, D3dFormat(system.Format)};
        return result(hr);
    }
    D3dResult getAdapterIdentifier(void* direct3d, uint32_t adapter, uint32_t flags,
                                   D3dAdapterIdentifier* identifier) override {
        if (!identifier)
            return kD3dErrInvalidCall;
        typename Api::Identifier system{};
        HRESULT hr = asInterface(direct3d)->GetAdapterIdentifier(adapter, flags, &system);
        if (FAILED(hr))
            return result(hr);
        *identifier = D3dAdapterIdentifier();
        // The copy length comes from the layer's field, less one byte, so the last byte of the
        // fresh record stays as the terminator even when the system's text is longer. The layer's
        // arrays must not grow beyond the system's, or the copy would read past them. Version 8
        // reports no device name, so that field keeps its fresh value there.
        std::memcpy(identifier->driver, system.Driver, sizeof(identifier->driver) - 1);
        std::memcpy(identifier->description, system.Description, sizeof(identifier->description) - 1);
        if constexpr (kNine)
            std::memcpy(identifier->deviceName, system.DeviceName, sizeof(identifier->deviceName) - 1);
        identifier->driverVersion = uint64_t(system.DriverVersion.QuadPart);
        identifier->vendorId = system.VendorId;
        identifier->deviceId = system.DeviceId;
        identifier->subSysId = system.SubSysId;
        identifier->revision = system.Revision;
        return kD3dOk;
    }
    D3dResult checkDeviceFormat(void* direct3d, uint32_t adapter, D3dDeviceType type, D3dFormat adapterFormat,
                                uint32_t usage, D3dResourceType resourceType, D3dFormat format) override {
        return result(asInterface(direct3d)->CheckDeviceFormat(adapter, D3DDEVTYPE(type), D3DFORMAT(adapterFormat),
                                                               usage, D3DRESOURCETYPE(resourceType),
                                                               D3DFORMAT(format)));
    }
    D3dResult checkDepthStencilMatch(void* direct3d, uint32_t adapter, D3dDeviceType type, D3dFormat adapterFormat,
                                     D3dFormat renderTargetFormat, D3dFormat depthFormat) override {
        return result(asInterface(direct3d)->CheckDepthStencilMatch(adapter, D3DDEVTYPE(type),
                                                                    D3DFORMAT(adapterFormat),
                                                                    D3DFORMAT(renderTargetFormat),
                                                                    D3DFORMAT(depthFormat)));
    }
    // Asks about an adapter before any device exists; getDeviceCaps asks a device that has been
    // made. Both fill the record through toCaps.
    D3dResult getAdapterCaps(void* direct3d, uint32_t adapter, D3dDeviceType type, D3dCaps* caps) override {
        if (!caps)
            return kD3dErrInvalidCall;
        typename Api::Caps system{};
        HRESULT hr = asInterface(direct3d)->GetDeviceCaps(adapter, D3DDEVTYPE(type), &system);
        if (SUCCEEDED(hr))
            toCaps(system, caps);
        return result(hr);
    }
    D3dResult createDevice(void* direct3d, uint32_t adapter, D3dDeviceType type, void* focusWindow,
                           uint32_t behaviorFlags, const SystemPresentation& presentation, void** device) override {
        // The system may write corrected values, such as a back buffer size, into this record. It
        // is a local copy, so the caller's presentation does not show them.
        typename Api::PresentParameters system = toPresentation(presentation);
        // Starts as null so that a failed creation does not hand out an undefined pointer. The
        // other calls that make or fetch an object use the same pattern, and they write their
        // output without testing it, so it must not be null.
        Device* made = nullptr;
        HRESULT hr = asInterface(direct3d)->CreateDevice(adapter, D3DDEVTYPE(type), HWND(focusWindow),
                                                         behaviorFlags, &system, &made);
        *device = made;
        return result(hr);
    }

    D3dResult testCooperativeLevel(void* device) override { return result(asDevice(device)->TestCooperativeLevel()); }
    D3dResult reset(void* device, const SystemPresentation& presentation) override {
        // Takes the full set of parameters again, not just the changed ones, because the system
        // rebuilds the back buffers from this record.
        typename Api::PresentParameters system = toPresentation(presentation);
        return result(asDevice(device)->Reset(&system));
    }
    D3dResult present(void* device) override {
        // The four nulls ask for the whole back buffer, shown in the whole device window.
        return result(asDevice(device)->Present(nullptr, nullptr, nullptr, nullptr));
    }
    D3dResult beginScene(void* device) override { return result(asDevice(device)->BeginScene()); }
    D3dResult endScene(void* device) override { return result(asDevice(device)->EndScene()); }
    D3dResult clear(void* device, uint32_t count, const D3dRect* rects, uint32_t flags, uint32_t color, float z,
                    uint32_t stencil) override {
        // A count without rectangles is refused here, because the loop below would read through
        // the null pointer.
        if (count > 0 && !rects)
            return kD3dErrInvalidCall;
        // Guards against a change in the size of the layer's rectangle. The values are still
        // copied one by one, so the system's own type is what Clear reads.
        static_assert(sizeof(D3DRECT) == sizeof(D3dRect));
        std::vector<D3DRECT> systemRects(count);
        for (uint32_t i = 0; i < count; i++)
            systemRects[i] = D3DRECT{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
        // With a count of 0 the system expects a null pointer and then clears the whole viewport.
        // An empty vector's data pointer need not be null, so null is passed explicitly.
        return result(asDevice(device)->Clear(count, count ? systemRects.data() : nullptr, flags, color, z, stencil));
    }
    D3dResult setViewport(void* device, const D3dViewport& v) override {
        // Filled by position, so the order x, y, width, height, minimum and maximum depth has to
        // match the system's record.
        typename Api::Viewport system{v.x, v.y, v.width, v.height, v.minZ, v.maxZ};
        return result(asDevice(device)->SetViewport(&system));
    }
    D3dResult getViewport(void* device, D3dViewport* viewport) override {
        if (!viewport)
            return kD3dErrInvalidCall;
        typename Api::Viewport system{};
        HRESULT hr = asDevice(device)->GetViewport(&system);
        if (SUCCEEDED(hr))
            *viewport = D3dViewport{system.X, system.Y, system.Width, system.Height, system.MinZ, system.MaxZ};
        return result(hr);
    }
    uint32_t getAvailableTextureMem(void* device) override { return asDevice(device)->GetAvailableTextureMem(); }
    D3dResult getDeviceCaps(void* device, D3dCaps* caps) override {
        if (!caps)
            return kD3dErrInvalidCall;
        typename Api::Caps system{};
        HRESULT hr = asDevice(device)->GetDeviceCaps(&system);
        if (SUCCEEDED(hr))
            toCaps(system, caps);
        return result(hr);
    }
    D3dResult getBackBuffer(void* device, uint32_t index, void** surface) override {
        // Version 9 wants the number of a swap chain first, and 0 is the device's own. Version 8
        // has no such argument.
        Surface* made = nullptr;
        HRESULT hr;
        if constexpr (kNine)
            hr = asDevice(device)->GetBackBuffer(0, index, D3DBACKBUFFER_TYPE_MONO, &made);
        else
            hr = asDevice(device)->GetBackBuffer(index, D3DBACKBUFFER_TYPE_MONO, &made);
        *surface = made;
        return result(hr);
    }
    // Gives null when the device has no depth surface, together with the system's failure code.
    D3dResult getDepthStencilSurface(void* device, void** surface) override {
        Surface* made = nullptr;
        HRESULT hr = asDevice(device)->GetDepthStencilSurface(&made);
        *surface = made;
        return result(hr);
    }
    D3dResult setRenderTarget(void* device, uint32_t index, void* surface) override {
        if constexpr (kNine) {
            return result(asDevice(device)->SetRenderTarget(index, asSurface(surface)));
        } else {
            // The older interface sets the target and its depth surface together: the depth
            // surface in use stays.
            if (index != 0)
                return kD3dErrInvalidCall;
            // Fetching the depth surface adds a reference, which is dropped again after the call
            // below; without that each change of target would leak one.
            Surface* depth = nullptr;
            // Having no depth surface is no error here: null is then passed on, and the new target
            // is set without one.
            if (FAILED(asDevice(device)->GetDepthStencilSurface(&depth)))
                depth = nullptr;
            HRESULT hr = asDevice(device)->SetRenderTarget(asSurface(surface), depth);
            if (depth)
                depth->Release();
            return result(hr);
        }
    }
    D3dResult setDepthStencilSurface(void* device, void* surface) override {
        if constexpr (kNine) {
            return result(asDevice(device)->SetDepthStencilSurface(asSurface(surface)));
        } else {
            // Mirrors setRenderTarget: the older interface takes both surfaces in one call, so the
            // current target is fetched and set again with the new depth surface. A null surface
            // leaves the device without a depth buffer.
            Surface* target = nullptr;
            HRESULT hr = asDevice(device)->GetRenderTarget(&target);
            if (FAILED(hr))
                return result(hr);
            hr = asDevice(device)->SetRenderTarget(target, asSurface(surface));
            // Drops the reference that GetRenderTarget added, whether or not the change succeeded.
            target->Release();
            return result(hr);
        }
    }
    D3dResult createTexture(void* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                            D3dFormat format, D3dPool pool, void** texture) override {
        // A level count of 0 asks the system for the full chain down to 1 by 1, so a 256 by 64
        // texture gets nine levels; getLevelCount tells the number made. The extra null in the
        // version 9 call is the unused shared handle.
        Texture* made = nullptr;
        HRESULT hr;
        if constexpr (kNine)
            hr = asDevice(device)->CreateTexture(width, height, levels, usage, D3DFORMAT(format), D3DPOOL(pool),
                                                 &made, nullptr);
        else
            hr = asDevice(device)->CreateTexture(width, height, levels, usage, D3DFORMAT(format), D3DPOOL(pool),
                                                 &made);
        *texture = made;
        return result(hr);
    }
    D3dResult createDepthStencilSurface(void* device, uint32_t width, uint32_t height, D3dFormat format,
                                        uint32_t multiSample, uint32_t quality, bool discard,
                                        void** surface) override {
        // Quality and discard exist in version 9 only. Version 8 ignores both, so the same
        // arguments can give different surfaces in the two versions.
        Surface* made = nullptr;
        HRESULT hr;
        if constexpr (kNine) {
            hr = asDevice(device)->CreateDepthStencilSurface(width, height, D3DFORMAT(format),
                                                             D3DMULTISAMPLE_TYPE(multiSample), quality, discard,
                                                             &made, nullptr);
        } else {
            (void)quality;
            (void)discard;
            hr = asDevice(device)->CreateDepthStencilSurface(width, height, D3DFORMAT(format),
                                                             D3DMULTISAMPLE_TYPE(multiSample), &made);
        }
        *surface = made;
        return result(hr);
    }
    // Version 8 has no call of this name, so it copies with CopyRects, where null rectangles with
    // a count of 0 mean the whole surface.
    D3dResult getRenderTargetData(void* device, void* renderTarget, void* destination) override {
        if constexpr (kNine)
            return result(asDevice(device)->GetRenderTargetData(asSurface(renderTarget), asSurface(destination)));
        else
            return result(
                asDevice(device)->CopyRects(asSurface(renderTarget), nullptr, 0, asSurface(destination), nullptr));
    }
    D3dResult createVertexBuffer(void* device, uint32_t length, uint32_t usage, uint32_t fvf, D3dPool pool,
                                 void** buffer) override {
        VertexBuffer* made = nullptr;
        HRESULT hr;
        if constexpr (kNine)
            hr = asDevice(device)->CreateVertexBuffer(length, usage, fvf, D3DPOOL(pool), &made, nullptr);
        else
            hr = asDevice(device)->CreateVertexBuffer(length, usage, fvf, D3DPOOL(pool), &made);
        *buffer = made;
        return result(hr);
    }
    D3dResult setStreamSource(void* device, void* buffer, uint32_t offset, uint32_t stride) override {
        // The offset counts bytes from the start of the buffer. Version 8 refuses a non-zero one
        // because dropping it would silently draw the wrong vertices.
        if constexpr (kNine) {
            return result(asDevice(device)->SetStreamSource(0, asBuffer(buffer), offset, stride));
        } else {
            // The older interface draws a stream from its start.
            if (offset != 0)
                return kD3dErrInvalidCall;
            return result(asDevice(device)->SetStreamSource(0, asBuffer(buffer), stride));
        }
    }
    // In version 8 one call takes either a vertex format or a vertex shader handle, so setting the
    // format there also replaces a vertex shader in use.
    D3dResult setFVF(void* device, uint32_t fvf) override {
        if constexpr (kNine)
            return result(asDevice(device)->SetFVF(fvf));
        else
            return result(asDevice(device)->SetVertexShader(fvf));
    }
    D3dResult drawPrimitive(void* device, D3dPrimitive type, uint32_t startVertex, uint32_t primitiveCount) override {
        return result(asDevice(device)->DrawPrimitive(D3DPRIMITIVETYPE(type), startVertex, primitiveCount));
    }
    // The system reads the vertices from the caller's memory during the call and clears stream 0
    // afterwards. A buffer set earlier must be set again through setStreamSource before the next
    // drawPrimitive.
    D3dResult drawPrimitiveUP(void* device, D3dPrimitive type, uint32_t primitiveCount, const void* vertices,
                              uint32_t stride) override {
        return result(asDevice(device)->DrawPrimitiveUP(D3DPRIMITIVETYPE(type), primitiveCount, vertices, stride));
    }
    // A null texture empties the stage. The device holds its own reference to a texture that is
    // set.
    D3dResult setTexture(void* device, uint32_t stage, void* texture) override {
        return result(asDevice(device)->SetTexture(stage, asTexture(texture)));
    }
    // The sampler number doubles as the stage number in version 8, where each stage has its own
    // sampling states.
    D3dResult setSamplerState(void* device, uint32_t sampler, D3dSamplerState state, uint32_t value) override {
        if constexpr (kNine)
            return result(asDevice(device)->SetSamplerState(sampler, typename Api::SamplerStateType(state), value));
        else
            return result(asDevice(device)->SetTextureStageState(
                sampler, D3DTEXTURESTAGESTATETYPE(stageStateOfSampler(state)), value));
    }
    D3dResult setTextureStageState(void* device, uint32_t stage, D3dStageState state, uint32_t value) override {
        if constexpr (kNine) {
            // The sampling states of the older interface are the newer one's sampler states.
            int32_t sampler = samplerOfStageState(state);
            // Version 9 dropped these states from its texture stages, so they are sent to the
            // sampler of the same number. Setting AddressU on stage 1 becomes sampler state 1 on
            // sampler 1. Other states fall through to the stage call below.
            if (sampler >= 0)
                return result(asDevice(device)->SetSamplerState(stage, typename Api::SamplerStateType(sampler), value));
        }
        return result(asDevice(device)->SetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(state), value));
    }
    D3dResult setRenderState(void* device, D3dRenderState state, uint32_t value) override {
        return result(asDevice(device)->SetRenderState(D3DRENDERSTATETYPE(state), value));
    }
    // The array size in the signature is not enforced by the language: the pointer must lead to 16
    // floats, because 64 bytes are copied in their given order, without transposing.
    D3dResult setTransform(void* device, D3dTransform kind, const float matrix[16]) override {
        if (!matrix)
            return kD3dErrInvalidCall;
        D3DMATRIX system;
        std::memcpy(&system, matrix, sizeof(system));
        return result(asDevice(device)->SetTransform(D3DTRANSFORMSTATETYPE(kind), &system));
    }
    // Version 8 clears the output and reports the call as not available, so a caller can tell a
    // missing feature from a failed creation.
    D3dResult createQuery(void* device, D3dQueryType type, void** query) override {
        if constexpr (kNine) {
            typename Api::Query* made = nullptr;
            HRESULT hr = asDevice(device)->CreateQuery(typename Api::QueryType(type), &made);
            *query = made;
            return result(hr);
        } else {
            (void)device;
            (void)type;
            *query = nullptr;
            return kD3dErrNotAvailable;
        }
    }
    // Both outputs are cleared first, so whichever one the version does not use is null or 0, and
    // a failure leaves no stale shader behind.
    D3dResult createPixelShader(void* device, const uint32_t* code, void** shader, uint32_t* handle) override {
        *shader = nullptr;
        *handle = 0;
        if constexpr (kNine) {
            typename Api::PixelShader* made = nullptr;
            HRESULT hr = asDevice(device)->CreatePixelShader(reinterpret_cast<const DWORD*>(code), &made);
            *shader = made;
            return result(hr);
        } else {
            DWORD made = 0;
            HRESULT hr = asDevice(device)->CreatePixelShader(reinterpret_cast<const DWORD*>(code), &made);
            *handle = made;
            return result(hr);
        }
    }
    // A version 8 shader is a number owned by the device and not a counted object, so release
    // cannot free it and this call must.
    void deletePixelShader(void* device, uint32_t handle) override {
        if constexpr (!kNine)
            asDevice(device)->DeletePixelShader(handle);
        else
            (void)device, (void)handle;
    }
    // A null shader in version 9, or a 0 handle in version 8, returns the device to its fixed
    // texture stages.
    D3dResult setPixelShader(void* device, void* shader, uint32_t handle) override {
        if constexpr (kNine) {
            (void)handle;
            return result(asDevice(device)->SetPixelShader(static_cast<typename Api::PixelShader*>(shader)));
        } else {
            (void)shader;
            return result(asDevice(device)->SetPixelShader(handle));
        }
    }
    // The count is in registers of four floats, not in single floats. A start of 3 with a count of
    // 2 fills registers 3 and 4 and reads eight values.
    D3dResult setPixelShaderConstantF(void* device, uint32_t start, const float* values, uint32_t count) override {
        if constexpr (kNine)
            return result(asDevice(device)->SetPixelShaderConstantF(start, values, count));
        else
            return result(asDevice(device)->SetPixelShaderConstant(start, values, count));
    }
    D3dResult setMaterial(void* device, const D3dMaterial& m) override {
        // Both versions use the same member names, so one body serves the two record types.
        typename Api::Material system{};
        system.Diffuse = toColor(m.diffuse);
        system.Ambient = toColor(m.ambient);
        system.Specular = toColor(m.specular);
        system.Emissive = toColor(m.emissive);
        system.Power = m.power;
        return result(asDevice(device)->SetMaterial(&system));
    }
    // Fills in the light's values without switching it on; that takes lightEnable with the same
    // index.
    D3dResult setLight(void* device, uint32_t index, const D3dLight& l) override {
        typename Api::Light system{};
        system.Type = D3DLIGHTTYPE(l.kind);
        system.Diffuse = toColor(l.diffuse);
        system.Specular = toColor(l.specular);
        system.Ambient = toColor(l.ambient);
        system.Position = D3DVECTOR{l.position[0], l.position[1], l.position[2]};
        system.Direction = D3DVECTOR{l.direction[0], l.direction[1], l.direction[2]};
        system.Range = l.range;
        system.Falloff = l.falloff;
        system.Attenuation0 = l.attenuation0;
        system.Attenuation1 = l.attenuation1;
        system.Attenuation2 = l.attenuation2;
        system.Theta = l.theta;
        system.Phi = l.phi;
        return result(asDevice(device)->SetLight(index, &system));
    }
    D3dResult lightEnable(void* device, uint32_t index, bool enable) override {
        return result(asDevice(device)->LightEnable(index, enable));
    }

    uint32_t getLevelCount(void* texture) override { return asTexture(texture)->GetLevelCount(); }
    // The level must be below getLevelCount; otherwise the system fails the call and desc is left
    // unchanged.
    D3dResult getLevelDesc(void* texture, uint32_t level, D3dSurfaceDesc* desc) override {
        if (!desc)
            return kD3dErrInvalidCall;
        typename Api::SurfaceDesc system{};
        HRESULT hr = asTexture(texture)->GetLevelDesc(level, &system);
        if (SUCCEEDED(hr))
            toDesc(system, desc);
        return result(hr);
    }
    D3dResult getSurfaceLevel(void* texture, uint32_t level, void** surface) override {
        Surface* made = nullptr;
        HRESULT hr = asTexture(texture)->GetSurfaceLevel(level, &made);
        *surface = made;
        return result(hr);
    }
    D3dResult lockTexture(void* texture, uint32_t level, D3dLockedRect* locked, const D3dRect* rect,
                          uint32_t flags) override {
        if (!locked)
            return kD3dErrInvalidCall;
        D3DLOCKED_RECT system{};
        // The rectangle has to be a named local, since the system wants a pointer to its own type.
        // Without a rect the empty one is ignored and null goes to the system, which locks the
        // whole level.
        RECT area = rect ? toRect(*rect) : RECT{};
        // On success the pitch is the distance in bytes between rows and can exceed the width of
        // the pixels, so row y starts at y times the pitch. On failure locked is left unchanged.
        HRESULT hr = asTexture(texture)->LockRect(level, &system, rect ? &area : nullptr, flags);
        if (SUCCEEDED(hr))
            *locked = D3dLockedRect{system.Pitch, system.pBits};
        return result(hr);
    }
    // Has to name the same level as the lock; each level is locked and unlocked on its own.
    D3dResult unlockTexture(void* texture, uint32_t level) override {
        return result(asTexture(texture)->UnlockRect(level));
    }

    D3dResult getSurfaceDesc(void* surface, D3dSurfaceDesc* desc) override {
        if (!desc)
            return kD3dErrInvalidCall;
        typename Api::SurfaceDesc system{};
        HRESULT hr = asSurface(surface)->GetDesc(&system);
        if (SUCCEEDED(hr))
            toDesc(system, desc);
        return result(hr);
    }
    // Follows the same rules as lockTexture, for a surface that stands alone or was taken from a
    // texture level.
    D3dResult lockSurface(void* surface, D3dLockedRect* locked, const D3dRect* rect, uint32_t flags) override {
        if (!locked)
            return kD3dErrInvalidCall;
        D3DLOCKED_RECT system{};
        RECT area = rect ? toRect(*rect) : RECT{};
        HRESULT hr = asSurface(surface)->LockRect(&system, rect ? &area : nullptr, flags);
        if (SUCCEEDED(hr))
            *locked = D3dLockedRect{system.Pitch, system.pBits};
        return result(hr);
    }
    D3dResult unlockSurface(void* surface) override { return result(asSurface(surface)->UnlockRect()); }

    D3dResult lockVertexBuffer(void* buffer, uint32_t offset, uint32_t size, void** data, uint32_t flags) override {
        if (!data)
            return kD3dErrInvalidCall;
        // Typed by the version because Lock takes the address of this pointer, and a BYTE** and a
        // void** do not convert to each other.
        typename Api::LockPointer bytes = nullptr;
        // Offset and size are in bytes, and 0 for both locks the whole buffer. Unlike the
        // rectangle locks, a failure here overwrites the caller's output with null.
        HRESULT hr = asBuffer(buffer)->Lock(offset, size, &bytes, flags);
        *data = SUCCEEDED(hr) ? bytes : nullptr;
        return result(hr);
    }
    D3dResult unlockVertexBuffer(void* buffer) override { return result(asBuffer(buffer)->Unlock()); }

    // Version 8 never makes a query, so the refusal only answers a caller that ignored the result
    // of createQuery.
    D3dResult issueQuery(void* query, uint32_t flags) override {
        if constexpr (kNine)
            return result(static_cast<typename Api::Query*>(query)->Issue(flags));
        else
            return (void)query, (void)flags, kD3dErrInvalidCall;
    }
    // While the answer is pending the system returns S_FALSE, which counts as a success code.
    // Callers must compare with plain OK before they read data.
    D3dResult getQueryData(void* query, void* data, uint32_t size, uint32_t flags) override {
        if constexpr (kNine)
            return result(static_cast<typename Api::Query*>(query)->GetData(data, size, flags));
        else
            return (void)query, (void)data, (void)size, (void)flags, kD3dErrInvalidCall;
    }

    // The cast needs no version type because these interfaces derive singly from IUnknown and
    // share its address. One call drops one reference, and the object goes away only when no other
    // holder is left. Null is accepted, so outputs of failed creations can be passed in.
    void release(void* object) override {
        if (object)
            static_cast<IUnknown*>(object)->Release();
    }
};

} // namespace platform::direct3dsystem
