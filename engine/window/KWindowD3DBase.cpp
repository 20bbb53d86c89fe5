/*
 * Implements the Direct3D game window once for two renderers; the Traits argument supplies the
 * interface calls, library names and compile-time branches. createGameWindow loads the library,
 * opens the system window, creates the device from the static presentation parameters and leaves a
 * scene open. The game then draws until flipBackBuffer closes the scene, presents it and opens the
 * next. toggleFullScreen, setMaxFrameRate and the lost-device step of flipBackBuffer share one
 * order: release device objects, reset, set default states, clear, restore objects. World view,
 * picture view and clip rectangle work together through viewWidth, viewHeight, baseView and
 * clipEnabled.
 */
#include "engine/window/KWindowD3DBase.h"

#include "engine/graphics/KBatchD3D.h"
#include "engine/graphics/KGraphicD3D.h"
#include "engine/graphics/KPixelShaderD3D.h"
#include "engine/window/KD3D8Traits.h"
#include "engine/window/KWindowD3D.h"
#include "engine/graphics/KBatchD3D9.h"
#include "engine/graphics/KGraphicD3D9.h"
#include "engine/graphics/KPixelShaderD3D9.h"
#include "engine/image/KImage.h"
#include "engine/system/KInputPoll.h"
#include "engine/system/KMiscTools.h"
#include "engine/system/KRendererFactory.h"
#include "engine/text/KText.h"
#include "engine/window/KD3D9Traits.h"
#include "platform/direct3d/DirectDraw.h"
#include "platform/system/Clock.h"
#include "platform/system/Files.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using namespace platform;

namespace {

constexpr uint32_t kMiB = 1024 * 1024;

// Scales by 255 and rounds down, so 0.5 becomes 127 (0x7F) and (1, 0.5, 0, 1) packs to 0xFFFF7F00.
// Components are expected in 0 to 1: the mask keeps the low byte and does not clamp.
uint32_t packArgb(float r, float g, float b, float a) {
    auto byte = [](float value) { return uint32_t(int32_t(std::floor(value * 255.0f))) & 0xFFu; };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

const char* supported(bool flag) {
    return flag ? "supported" : "NOT supported";
}

// Names for the log, covering the entries of kFormats; another format prints as "?".
const char* formatName(D3dFormat format) {
    switch (format) {
    case D3dFormat::X1R5G5B5:
        return "X1R5G5B5";
    case D3dFormat::R5G6B5:
        return "R5G6B5";
    case D3dFormat::A1R5G5B5:
        return "A1R5G5B5";
    case D3dFormat::A4R4G4B4:
        return "A4R4G4B4";
    case D3dFormat::R8G8B8:
        return "R8G8B8";
    case D3dFormat::X8R8G8B8:
        return "X8R8G8B8";
    case D3dFormat::A8R8G8B8:
        return "A8R8G8B8";
    default:
        return "?";
    }
}

KMatrix translation(float x, float y, float z) {
    KMatrix m;
    KMatrix::makeTranslation(&m, x, y, z);
    return m;
}

} // namespace

// The position in this table is also the index into textureFormats and renderTargetFormats, so
// reordering it changes what those entries mean.
template <class Traits>
const D3dFormat KWindowD3DBase<Traits>::kFormats[kFormatCount] = {
    D3dFormat::X1R5G5B5, D3dFormat::R5G6B5,   D3dFormat::A1R5G5B5, D3dFormat::A4R4G4B4,
    D3dFormat::R8G8B8,   D3dFormat::X8R8G8B8, D3dFormat::A8R8G8B8};

// Static, so there is one per renderer type, not one per window. Device creation and resetDevice
// both read it, so a mode change edits it first and then resets.
template <class Traits> D3dPresentParameters KWindowD3DBase<Traits>::presentation;
// The display format found when the window was created. Windowed back buffers use it, and the
// texture format checks are made against it.
template <class Traits> D3dFormat KWindowD3DBase<Traits>::desktopFormat = D3dFormat::Unknown;
// Set once the device is working, and cleared by cleanup when it still points to the window being
// torn down.
template <class Traits> KWindowD3DBase<Traits>* KWindowD3DBase<Traits>::current = nullptr;
// The world view before it is centred for a particular target or clip. setClipRect rebuilds the
// view from it, so switching a clip on or off keeps the game's scroll, rotation and zoom.
template <class Traits> KMatrix KWindowD3DBase<Traits>::baseView;

template <class Traits>
KWindowD3DBase<Traits>::KWindowD3DBase(bool depthBuffer) : wantDepthBuffer(depthBuffer) {
    if constexpr (Traits::kOlderInterface)
        postQuitOnClose = true;
}

// Destroying a system window sends it messages, so both callbacks are cleared first and the object
// has none left to call during the teardown.
template <class Traits> KWindowD3DBase<Traits>::~KWindowD3DBase() {
    win32Callback = nullptr;
    eventCallback = nullptr;
    cleanup();
    if (current == this)
        current = nullptr;
}

// Reads the shared flag that chooseDepthFormat sets, which means something only while a device
// exists.
template <class Traits> bool KWindowD3DBase<Traits>::hasDepthBuffer() const {
    return device && presentation.enableAutoDepthStencil;
}

// Gives the figure reported as colour depth: R8G8B8 counts as 32 although its pixels take 24 bits,
// and the 16-bit formats give 16.
template <class Traits> int32_t KWindowD3DBase<Traits>::depthOfFormat(D3dFormat format) const {
    return (format == D3dFormat::R8G8B8 || format == D3dFormat::X8R8G8B8) ? 32 : 16;
}

// The drawn game area in back buffer pixels. A game drawn 1440x1080 in the middle of 1920x1080 has
// offset (240, 0), so its viewport covers columns 240 to 1679.
template <class Traits> D3dViewport KWindowD3DBase<Traits>::gameViewport() const {
    return D3dViewport{
        uint32_t(offsetX), uint32_t(offsetY), uint32_t(actualWidth), uint32_t(actualHeight), 0, 1};
}

template <class Traits> void KWindowD3DBase<Traits>::setViewport(const D3dViewport& viewport) {
    if (device)
        device->setViewport(&viewport);
}

// May be called with no scene open: inScene decides whether the device is told. Callers that must
// reopen the scene afterwards save inScene before this call, since it is false on return.
template <class Traits> void KWindowD3DBase<Traits>::endScene() {
    if (inScene && device)
        device->endScene();
    inScene = false;
}

// inScene becomes true only when the device accepts the call, so a refused begin is not matched by
// an endScene later.
template <class Traits> bool KWindowD3DBase<Traits>::beginScene() {
    if (!device || d3dFailed(device->beginScene()))
        return false;
    inScene = true;
    return true;
}

// Asks DirectDraw for the video memory in bytes, without needing a Direct3D device. A result of 0
// means unknown, and createGameWindow then falls back to the device's own texture memory figure.
template <class Traits> uint32_t KWindowD3DBase<Traits>::getAvailableVideoMemory() {
    Module* module = loadModule("ddraw.dll");
    ModuleProc entry = getModuleProc(module, "DirectDrawCreateEx");
    if (!entry)
        return 0;
    DirectDraw* display = DirectDraw::createFromEntry(entry);
    if (!display)
        return 0;
    uint64_t total = 0;
    bool answered = !d3dFailed(display->getAvailableVideoMemory(&total, nullptr));
    // The object's code lives in the loaded library, so the object is released before the library.
    display->release();
    freeModule(module);
    // The total is 64 bits wide and is capped, not cut: 6 GB would otherwise lose its upper half
    // and read as 2 GB.
    return answered ? uint32_t(std::min<uint64_t>(total, 0xFFFFFFFFu)) : 0;
}

// A request for 24 or 32 bits tries the two true-colour formats and drops to 16 bits when neither
// is accepted; other requests start at 16 bits. It reads requestedDepth, not depth, because depth
// is overwritten with what was obtained.
template <class Traits> D3dFormat KWindowD3DBase<Traits>::chooseFullScreenFormat() {
    if (requestedDepth == 24 || requestedDepth == 32) {
        for (D3dFormat format : {D3dFormat::X8R8G8B8, D3dFormat::R8G8B8}) {
            uint32_t usage = Traits::kOlderInterface ? kD3dUsageRenderTarget : 0;
            if (!d3dFailed(direct3d->checkDeviceFormat(0, D3dDeviceType::Hardware, format, usage,
                                                       D3dResourceType::Surface, format)))
                return format;
        }
    }
    uint32_t usage = Traits::kOlderInterface ? kD3dUsageRenderTarget : 0;
    if (!d3dFailed(direct3d->checkDeviceFormat(0, D3dDeviceType::Hardware, D3dFormat::R5G6B5, usage,
                                               D3dResourceType::Surface, D3dFormat::R5G6B5)))
        return D3dFormat::R5G6B5;
    // The last resort, returned without asking the adapter; if it is not supported, creating or
    // resetting the device reports it.
    return D3dFormat::X1R5G5B5;
}

// Stores the first usable depth format in the presentation parameters and returns its depth bits.
// A result of 0 means either that nothing fits or that a format chosen earlier still stands, so it
// signals failure only when the enable flag was clear beforehand, as in createGameWindow.
template <class Traits> int32_t KWindowD3DBase<Traits>::chooseDepthFormat() {
    // The older window picks anew at every mode switch: the back buffer's format may change.
    if (Traits::kOlderInterface)
        presentation.enableAutoDepthStencil = false;
    if (presentation.enableAutoDepthStencil)
        return 0;
    struct Candidate {
        D3dFormat format;
        int32_t bits;
    };
    // In order of preference: the first format to pass both checks wins, so 16 bits is taken where
    // available. The number counts depth bits without stencil bits, hence 24 for D24S8.
    const Candidate candidates[] = {{D3dFormat::D16, 16}, {D3dFormat::D15S1, 15}, {D3dFormat::D24X8, 24},
                                    {D3dFormat::D32, 32}, {D3dFormat::D24S8, 24}, {D3dFormat::D24X4S4, 24}};
    // In a window the display keeps the desktop's format; in full screen it takes the back
    // buffer's.
    D3dFormat adapterFormat = presentation.windowed ? desktopFormat : presentation.backBufferFormat;
    for (const Candidate& candidate : candidates) {
        if (d3dFailed(direct3d->checkDeviceFormat(0, D3dDeviceType::Hardware, adapterFormat,
                                                  kD3dUsageDepthStencil, D3dResourceType::Surface,
                                                  candidate.format)))
            continue;
        // A depth format the adapter offers may still not pair with this back buffer format, so
        // the pair is checked separately.
        if (d3dFailed(direct3d->checkDepthStencilMatch(0, D3dDeviceType::Hardware, adapterFormat,
                                                       presentation.backBufferFormat, candidate.format)))
            continue;
        presentation.enableAutoDepthStencil = true;
        presentation.autoDepthStencilFormat = candidate.format;
        return candidate.bits;
    }
    return 0;
}

// The state 2D drawing expects. Direct3D starts with lighting and culling on and returns to its
// own defaults at a reset, so this must run after device creation and after each successful reset.
template <class Traits> void KWindowD3DBase<Traits>::setDefaultRenderStates() {
    if (!device)
        return;
    device->setRenderState(D3dRenderState::AlphaBlendEnable, 0);
    device->setRenderState(D3dRenderState::DitherEnable, 0);
    device->setRenderState(D3dRenderState::SpecularEnable, 0);
    device->setRenderState(D3dRenderState::Lighting, 0);
    device->setRenderState(D3dRenderState::ZEnable, 0);
    device->setRenderState(D3dRenderState::ZWriteEnable, 0);
    device->setRenderState(D3dRenderState::ColorVertex, 1);
    device->setRenderState(D3dRenderState::CullMode, kD3dCullNone);
    // Multiplies the texture's alpha by the vertex alpha, which lets a vertex colour fade a
    // textured picture. Stage 1 is disabled, so one texture is used.
    device->setTextureStageState(0, D3dStageState::AlphaOp, kD3dTopModulate);
    device->setTextureStageState(0, D3dStageState::AlphaArg1, kD3dTaTexture);
    device->setTextureStageState(0, D3dStageState::AlphaArg2, kD3dTaDiffuse);
    device->setTextureStageState(0, D3dStageState::TexCoordIndex, 0);
    device->setTextureStageState(1, D3dStageState::ColorOp, kD3dTopDisable);
    device->setTextureStageState(1, D3dStageState::AlphaOp, kD3dTopDisable);
    device->setTextureStageState(1, D3dStageState::TexCoordIndex, 1);
    Traits::setShader(device, nullptr);
    if constexpr (Traits::kOlderInterface)
        desktopRefreshRate = platform::desktopRefreshRate();
}

// Only edits the presentation parameters; the change takes effect at the next createDevice or
// resetDevice. A negative maxFrameRate means presenting without waiting for the retrace, while
// zero and above wait for it.
template <class Traits> void KWindowD3DBase<Traits>::applyPresentationInterval() {
    if constexpr (Traits::kOlderInterface) {
        // On the older interface a full-screen present that waits uses the Copy swap effect; a
        // window, or a present that does not wait, uses Discard. The interval can be chosen only
        // in full screen there, so a window keeps the default.
        presentation.swapEffect =
            (!presentation.windowed && maxFrameRate >= 0) ? D3dSwapEffect::Copy : D3dSwapEffect::Discard;
        if (presentation.windowed)
            presentation.presentationInterval = kD3dPresentIntervalDefault;
        else
            presentation.presentationInterval =
                maxFrameRate < 0 ? kD3dPresentIntervalImmediate : kD3dPresentIntervalOne;
    } else {
        presentation.presentationInterval =
            maxFrameRate < 0 ? kD3dPresentIntervalImmediate : kD3dPresentIntervalOne;
    }
}

// Clears and presents twice, so that the one back buffer and the visible picture both end up
// black. It opens scenes on the device directly and leaves inScene alone, so the caller must have
// closed its own scene.
template <class Traits> void KWindowD3DBase<Traits>::clearBothBuffers() {
    uint32_t flags = kD3dClearTarget | (presentation.enableAutoDepthStencil ? kD3dClearZBuffer : 0);
    for (int i = 0; i < 2; i++) {
        device->beginScene();
        device->clear(0, nullptr, flags, 0, 1.0f, 0);
        device->endScene();
        device->present();
    }
}

// Direct3D refuses a reset while resources in its default memory pool exist, so this goes before
// resetDevice. The flag reaches the graphics alone: false when they will be restored, true when
// the device is going away.
template <class Traits> void KWindowD3DBase<Traits>::releaseDeviceObjects(bool final) {
    Traits::Graphic::releaseAll(final);
    Traits::Batch::releaseAll();
    Traits::PixelShader::releaseAll();
}

// The counterpart of releaseDeviceObjects after a reset. It also hands this window to the graphic
// and batch classes again.
template <class Traits> void KWindowD3DBase<Traits>::restoreDeviceObjects() {
    Traits::Graphic::restoreAll();
    Traits::Batch::restoreAll();
    Traits::PixelShader::restoreAll();
    Traits::Graphic::setDevice(this);
    Traits::Batch::attachDevice(this);
}

// Takes the window down in reverse order of creation: device objects, device, interface, library,
// system window. Every part is checked for null, so a half-built window can be passed, which is
// how the failure paths of createGameWindow use it. It also runs at the start of createGameWindow,
// so creating again replaces the old window.
template <class Traits> void KWindowD3DBase<Traits>::cleanup() {
    releasePointerClip();
    if (device) {
        // What was made for this device goes before it.
        KText::deleteSharedBatch();
        // Input polling is released only when this window is the current one; another window may
        // be using it by now.
        if (KMiscTools::getCurrentWindow() == this)
            KInputPoll::releaseWindow();
        Traits::PixelShader::releaseAll();
        Traits::Batch::releaseAll();
        Traits::Graphic::releaseAll(true);
        Traits::Graphic::detach();
        Traits::Batch::attachDevice(nullptr);
        device->release();
        device = nullptr;
    }
    if (direct3d) {
        direct3d->release();
        direct3d = nullptr;
    }
    // Unloaded after the device and the interface, because releasing them runs code inside this
    // library.
    if (library) {
        freeModule(library);
        library = nullptr;
    }
    inScene = false;
    deviceLost = false;
    accelerators.clear();
    if (window) {
        closeSystemWindow();
        KMiscTools::logMessage("%scleaned up", Traits::kPrefix);
    }
    if (current == this)
        current = nullptr;
}

template <class Traits>
bool KWindowD3DBase<Traits>::createGameWindow(int32_t w, int32_t h, int32_t depthBits, bool windowed,
                                              const char* titleText, int32_t) {
    const char* prefix = Traits::kPrefix;
    // Taken before cleanup, and kept for the memory check near the end.
    uint32_t displayMemory = getAvailableVideoMemory();
    cleanup();
    KMiscTools::logMessage("%screating %dx%d game window (%s mode)", prefix, w, h,
                           windowed ? "windowed" : "fullscreen");

    library = loadModule(Traits::kLibrary);
    if (!library) {
        KMiscTools::logMessage("%scouldn't open %s, ERROR", prefix, Traits::kLibrary);
        return false;
    }
    ModuleProc entry = getModuleProc(library, Traits::kCreateFunction);
    if (!entry) {
        KMiscTools::logMessage("%scouldn't map %s, ERROR", prefix, Traits::kCreateFunction);
        cleanup();
        return false;
    }
    direct3d = Traits::createInterface(entry);
    if (!direct3d) {
        KMiscTools::logMessage("%sfailed to initialize %s interface, ERROR", prefix, Traits::kInterfaceName);
        cleanup();
        return false;
    }
    if (!initVideo()) {
        KMiscTools::logMessage("%sRegisterClassEx ERROR", prefix);
        cleanup();
        return false;
    }
    // For failures after this point: undoes everything built so far and gives the false to return.
    auto fail = [this]() {
        cleanup();
        return false;
    };

    zoom = 1;
    fullScreen = !windowed;
    width = actualWidth = w;
    height = actualHeight = h;
    offsetX = offsetY = 0;
    letterboxed = restoreFullScreen = skipForegroundWait = false;
    // requestedDepth keeps the caller's wish for later switches to full screen, while depth is
    // replaced below by the depth actually obtained.
    requestedDepth = depth = depthBits;
    // Both start at the game's size. applyAspectCorrection receives them by reference and may
    // change them, so from here on the back buffer can differ from width and height.
    int32_t backBufferWidth = w, backBufferHeight = h;
    applyAspectCorrection(prefix, backBufferWidth, backBufferHeight);
    refreshRate = platform::desktopRefreshRate();
    accelerators = gameAccelerators();

    WindowParams params;
    prepareDeviceWindow(params);
    if (!openSystemWindow(backBufferWidth, backBufferHeight, fullScreen, params.openGL, titleText)) {
        KMiscTools::logMessage("%sCreateWindowEx ERROR", prefix);
        return fail();
    }

    D3dDisplayMode mode;
    // An unreadable display mode is not fatal: 32-bit colour is assumed, and the device creation
    // below shows whether that holds.
    if (d3dFailed(direct3d->getAdapterDisplayMode(0, &mode)))
        mode.format = D3dFormat::X8R8G8B8;
    desktopFormat = mode.format;
    presentation = D3dPresentParameters{};
    presentation.backBufferWidth = uint32_t(backBufferWidth);
    presentation.backBufferHeight = uint32_t(backBufferHeight);
    presentation.backBufferFormat = desktopFormat;
    presentation.backBufferCount = 1;
    presentation.swapEffect = D3dSwapEffect::Discard;
    presentation.windowed = !fullScreen;
    // Must be false before chooseDepthFormat runs, or the 0 it returns could mean "already chosen"
    // and not "none found".
    presentation.enableAutoDepthStencil = false;
    if constexpr (Traits::kOlderInterface)
        presentation.flags = kD3dPresentFlagLockableBackBuffer;
    applyPresentationInterval();

    D3dAdapterIdentifier identifier;
    if (!d3dFailed(direct3d->getAdapterIdentifier(0, 0, &identifier))) {
        if constexpr (Traits::kOlderInterface)
            KMiscTools::logMessage(
                "%sdisplay adapter is '%s': vendor 0x%04X, device 0x%04X, subsystem 0x%08X", prefix,
                identifier.description, identifier.vendorId, identifier.deviceId, identifier.subSysId);
        else
            KMiscTools::logMessage("%sdisplay adapter is '%s': vendor 0x%04X, device 0x%04X, subsystem "
                                   "0x%08X, driver version: 0x%08X ",
                                   prefix, identifier.description, identifier.vendorId, identifier.deviceId,
                                   identifier.subSysId, uint32_t(identifier.driverVersion & 0xFFFFFFFFu));
        std::snprintf(adapterName, sizeof(adapterName), "%.255s", identifier.description);
        KMiscTools::logMessage("%sdisplay driver is '%s'", prefix, identifier.driver);
    }

    // A window keeps the desktop's format set above. This comes before the depth choice, which
    // must match the final back buffer format.
    if (fullScreen)
        presentation.backBufferFormat = chooseFullScreenFormat();
    if (wantDepthBuffer && chooseDepthFormat() == 0) {
        KMiscTools::logMessage(
            "%scouldn't find suitable depth buffer format for backbuffer format 0x%X, ERROR", prefix,
            uint32_t(presentation.backBufferFormat));
        return fail();
    }

    D3dCaps caps;
    D3dResult result = direct3d->getDeviceCaps(0, D3dDeviceType::Hardware, &caps);
    if (d3dFailed(result)) {
        KMiscTools::logMessage("%sGetDeviceCaps returned 0x%X, ERROR", prefix, uint32_t(result));
        return fail();
    }
    // Software vertex processing is used from the start when the adapter reports no vertex
    // processing of its own or its name contains this text. The name was read into adapterName
    // above.
    bool hardware = caps.vertexProcessingCaps != 0 && !std::strstr(adapterName, "Mobile Intel(R) 965");
    uint32_t behaviour = hardware ? kD3dCreateHardwareVertexProcessing : kD3dCreateSoftwareVertexProcessing;
    result = direct3d->createDevice(0, D3dDeviceType::Hardware, window, behaviour, &presentation, &device);
    // Capabilities can promise more than the driver delivers, so a failed hardware attempt is
    // repeated with software processing before giving up.
    if (d3dFailed(result) && hardware)
        result = direct3d->createDevice(0, D3dDeviceType::Hardware, window,
                                        kD3dCreateSoftwareVertexProcessing, &presentation, &device);
    if (d3dFailed(result) || !device) {
        // Cleared so that cleanup does not release a pointer left by a failed creation.
        device = nullptr;
        if constexpr (Traits::kOlderInterface)
            KMiscTools::logMessage("%sCreateDevice returned 0x%08X for pixel format %d, ERROR", prefix,
                                   uint32_t(result), int32_t(presentation.backBufferFormat));
        else
            KMiscTools::logMessage("%sCreateDevice returned 0x%08X, ERROR", prefix, uint32_t(result));
        return fail();
    }
    KMiscTools::logMessage("%sdevice created successfully", prefix);
    depth = depthOfFormat(presentation.backBufferFormat);
    if (fullScreen)
        KMiscTools::logMessage("%sswitched to fullscreen mode, %dx%dx%d", prefix,
                               presentation.backBufferWidth, presentation.backBufferHeight, depth);
    if (presentation.enableAutoDepthStencil) {
        int32_t bits = presentation.autoDepthStencilFormat == D3dFormat::D16     ? 16
                       : presentation.autoDepthStencilFormat == D3dFormat::D15S1 ? 15
                       : presentation.autoDepthStencilFormat == D3dFormat::D32   ? 32
                                                                                 : 24;
        KMiscTools::logMessage("%screated %d bits depth buffer", prefix, bits);
    }
    D3dDeviceCreationParameters creation;
    device->getCreationParameters(&creation);
    if (creation.behaviorFlags & kD3dCreateHardwareVertexProcessing)
        KMiscTools::logMessage("%sdisplay adapter uses hardware vertex processing", prefix);
    if (creation.behaviorFlags & kD3dCreateSoftwareVertexProcessing)
        KMiscTools::logMessage("%sdisplay adapter uses software vertex processing", prefix);

    result = device->getDeviceCaps(&caps);
    if (d3dFailed(result)) {
        KMiscTools::logMessage("%sGetDeviceCaps returned 0x%X, ERROR", prefix, uint32_t(result));
        return fail();
    }
    // The capability bit states a restriction, so a clear bit means non-square textures work.
    nonSquareTextures = (caps.textureCaps & kD3dTextureCapsSquareOnly) == 0;
    KMiscTools::logMessage("%snon-square textures are %s", prefix, supported(nonSquareTextures));
    maxTextureWidth = int32_t(caps.maxTextureWidth);
    maxTextureHeight = int32_t(caps.maxTextureHeight);
    KMiscTools::logMessage("%sdisplay adapter supports %dx%d textures", prefix, maxTextureWidth,
                           maxTextureHeight);

    textureMemory = device->getAvailableTextureMem();
    // The DirectDraw figure is preferred, and the device's texture memory stands in when that
    // query gave 0.
    videoMemory = displayMemory != 0 ? displayMemory : textureMemory;
    // Rounds up to whole megabytes: 5,000,000 bytes are logged as 5 MB. The sum is done in 64 bits
    // because adding to a value near 4 GB would overflow 32.
    KMiscTools::logMessage("%s%u bytes (%u MB) of VRAM available", prefix, videoMemory,
                           uint32_t((uint64_t(videoMemory) + kMiB - 1) / kMiB));

    // Fills one flag per kFormats entry for plain textures; the next loop asks the same again for
    // render targets, since a format may be readable but not drawable.
    for (int32_t i = 0; i < kFormatCount; i++) {
        textureFormats[i] = !d3dFailed(direct3d->checkDeviceFormat(0, D3dDeviceType::Hardware, desktopFormat,
                                                                   0, D3dResourceType::Texture, kFormats[i]));
        KMiscTools::logMessage("%s%s textures are %s", prefix, formatName(kFormats[i]),
                               supported(textureFormats[i]));
    }
    for (int32_t i = 0; i < kFormatCount; i++) {
        renderTargetFormats[i] = !d3dFailed(
            direct3d->checkDeviceFormat(0, D3dDeviceType::Hardware, desktopFormat, kD3dUsageRenderTarget,
                                        D3dResourceType::Texture, kFormats[i]));
        KMiscTools::logMessage("%s%s render targets are %s", prefix, formatName(kFormats[i]),
                               supported(renderTargetFormats[i]));
    }

    if (fullScreen) {
        setWindowPosition(window, 0, 0);
        setWindowClientSize(window, backBufferWidth, backBufferHeight);
    }
    showWindow(window, ShowMode::Normal);
    raiseWindow(window);

    setDefaultRenderStates();
    viewWidth = targetWidth = width;
    viewHeight = targetHeight = height;
    renderingToPicture = false;
    // A new device's viewport covers the whole back buffer, so this also blackens the area around
    // a letterboxed game. The viewport is narrowed to the game area just after.
    clearBothBuffers();

    D3dViewport viewport = gameViewport();
    result = device->setViewport(&viewport);
    if (d3dFailed(result)) {
        KMiscTools::logMessage("%sSetViewport returned 0x%X, ERROR", prefix, uint32_t(result));
        return fail();
    }
    resetWorldView();

    releasePointerClip();
    // True only for a letterboxed full screen, whose pointer positions need the mapping set below.
    bool clipped = fullScreen && updatePointerClip();

    // The window, graphic and batch classes are registered before the requirement checks because
    // the render target probe below creates a graphic. If a check fails, cleanup undoes the
    // registration.
    current = this;
    Traits::Graphic::setDevice(this);
    Traits::Batch::attachDevice(this);
    KMiscTools::setCurrentWindow(this);
    KInputPoll::initSoftwareCursor(this);
    if (clipped)
        KInputPoll::setLetterbox(offsetX, offsetY, float(height) / float(actualHeight));

    // A reported size of 0 counts as unknown and passes; otherwise both sides must reach the
    // minimum.
    if (maxTextureWidth > 0 && maxTextureHeight > 0 &&
        (maxTextureWidth < minTextureSize || maxTextureHeight < minTextureSize)) {
        KMiscTools::logMessage("%sminimum requirement of %dx%d textures not met, ERROR", prefix,
                               minTextureSize, minTextureSize);
        return fail();
    }
    // Zero means that neither memory query gave a figure, and the window is then accepted.
    if (videoMemory != 0 && videoMemory < minVideoMemory) {
        KMiscTools::logMessage("%sminimum requirement of %d MB of VRAM not met, ERROR", prefix,
                               int32_t((uint64_t(minVideoMemory) + kMiB - 1) / kMiB));
        return fail();
    }
    // Bit 0 makes render target support mandatory. It is tested by making a 256x256 target, not by
    // trusting the format flags gathered above.
    if (renderTargetFlags & 1) {
        std::unique_ptr<KGraphic> probe(KRendererFactory::createGraphic());
        if (probe) {
            bool made = probe->makeRenderTarget(256, 256, true, true, false);
            // Destroyed here, before fail() can release the device the probe was made on.
            probe.reset();
            KMiscTools::logMessage("%srender targets are %s", prefix, supported(made));
            if (!made) {
                KMiscTools::logMessage("%sminimum requirement of render targets support not met, ERROR",
                                       prefix);
                return fail();
            }
        }
    }

    KMiscTools::logMessage("%sgame window successfully created, actual size is %dx%d", prefix, actualWidth,
                           actualHeight);
    // The frame clock restarts after the slow creation work, pending window messages are handled,
    // and a scene is left open so that the game can draw its first frame at once.
    resetFrameTime();
    processEvents();
    beginScene();
    return true;
}

// Applies the current presentation parameters. The scene must be closed and the device objects
// released beforehand, and the device comes back with its default states.
template <class Traits> D3dResult KWindowD3DBase<Traits>::resetDevice() {
    return device->reset(&presentation);
}

// Does nothing and reports success when the mode already matches or there is no device. Otherwise
// it blocks until the reset succeeds, handling window events while it waits.
template <class Traits> bool KWindowD3DBase<Traits>::toggleFullScreen(bool full) {
    if (full == fullScreen || !device)
        return true;
    const char* prefix = Traits::kPrefix;
    // Read before the letterbox mapping changes, and put back near the end so the pointer keeps
    // its place in the game.
    int32_t pointerX = KInputPoll::getCursorX(), pointerY = KInputPoll::getCursorY();
    fullScreen = full;
    releasePointerClip();

    int32_t backBufferWidth = width, backBufferHeight = height;
    // A window needs no aspect decision: its back buffer has exactly the game's size.
    if (full) {
        applyAspectCorrection(prefix, backBufferWidth, backBufferHeight);
        refreshRate = platform::desktopRefreshRate();
    }
    presentation.backBufferWidth = uint32_t(backBufferWidth);
    presentation.backBufferHeight = uint32_t(backBufferHeight);
    presentation.windowed = !full;
    applyPresentationInterval();
    presentation.backBufferFormat = full ? chooseFullScreenFormat() : desktopFormat;
    // Comes after the windowed flag and back buffer format are set, because the choice depends on
    // both.
    if (wantDepthBuffer)
        chooseDepthFormat();

    // While this is set, setClipRect returns at once, so events handled in the wait loops below
    // cannot move the viewport through it.
    deviceLost = true;
    endScene();
    Traits::PixelShader::releaseAll();
    Traits::Batch::releaseAll();
    Traits::Graphic::releaseAll(false);

    bool logged = false;
    // The device can be reset once it reports OK or "not reset"; another answer means it is still
    // unavailable. Events are handled during the wait because the window may have to become active
    // again first, and the log gets one line however long that takes.
    for (;;) {
        D3dResult level = device->testCooperativeLevel();
        if (level == kD3dOk || level == kD3dErrDeviceNotReset)
            break;
        if (!logged)
            KMiscTools::logMessage(
                "%swaiting for device in toggleFullScreen, TestCooperativeLevel returned 0x%X", prefix,
                uint32_t(level));
        logged = true;
        processEvents();
        sleepMilliseconds(3);
    }
    depth = depthOfFormat(presentation.backBufferFormat);
    KMiscTools::logMessage("%stoggling display mode to %s, depth %d", prefix,
                           full ? "fullscreen" : "windowed", depth);
    logged = false;
    // The reset itself can still fail for a while, so it is repeated in the same way until it
    // succeeds.
    for (;;) {
        D3dResult result = resetDevice();
        if (!d3dFailed(result))
            break;
        if (!logged)
            KMiscTools::logMessage("%swaiting for device in toggleFullScreen, Reset returned 0x%X", prefix,
                                   uint32_t(result));
        logged = true;
        processEvents();
        sleepMilliseconds(3);
    }

    if (full) {
        KMiscTools::logMessage("%stoggled to fullscreen mode, %dx%d", prefix, backBufferWidth,
                               backBufferHeight);
        setWindowPopup(window, true);
        setWindowPosition(window, 0, 0);
        setWindowClientSize(window, backBufferWidth, backBufferHeight);
        showWindow(window, ShowMode::Normal);
    } else {
        // A window shows the game unscaled, so the results of the last full-screen aspect decision
        // are undone. gameViewport and the pointer mapping below read these fields.
        zoom = 1;
        actualWidth = width;
        actualHeight = height;
        offsetX = offsetY = 0;
        letterboxed = false;
        setWindowPopup(window, false);
        setWindowClientSize(window, width, height);
        centreWindow(window);
        raiseWindow(window);
        showWindow(window, ShowMode::Normal);
    }

    viewWidth = targetWidth = width;
    viewHeight = targetHeight = height;
    renderingToPicture = false;
    deviceLost = false;
    setDefaultRenderStates();
    // Clearing is confined to the viewport. It is widened to the whole back buffer first so that
    // the area beside the game turns black too, then narrowed to the game area.
    setViewport(D3dViewport{0, 0, presentation.backBufferWidth, presentation.backBufferHeight, 0, 1});
    clearBothBuffers();
    setViewport(gameViewport());
    resetWorldView();
    restoreDeviceObjects();

    // Covers a window and a full screen without letterbox; in a window the mapping is offset 0 and
    // factor 1. A letterboxed full screen gets its mapping from updatePointerClip, which
    // flipBackBuffer calls.
    if (!(full && letterboxed))
        KInputPoll::setLetterbox(offsetX, offsetY, float(height) / float(actualHeight));
    KInputPoll::setMousePosition(pointerX, pointerY);
    if (pointerOverFrame) {
        // The system keeps a show count and displays the pointer while it is zero or more, so
        // hiding is repeated until the count is negative.
        if (KMiscTools::isPointerHidden())
            while (showPointer(false) >= 0) {
            }
        pointerOverFrame = false;
    }
    // Keeps the time spent switching from being measured as one long frame.
    resetFrameTime();
    processEvents();
    beginScene();
    return true;
}

// The device is reset only when the sign of the rate changes, because that alone switches waiting
// for the retrace. Going from 60 to 30 just stores the number for the limiter; going from 60 to -1
// resets.
template <class Traits> void KWindowD3DBase<Traits>::setMaxFrameRate(int32_t fps) {
    bool wasImmediate = maxFrameRate < 0;
    maxFrameRate = fps;
    if (!device || wasImmediate == (fps < 0))
        return;
    applyPresentationInterval();
    deviceLost = true;
    endScene();
    releaseDeviceObjects(false);
    D3dResult result = resetDevice();
    // A failed reset is logged and the steps below still run; flipBackBuffer tests the device
    // again at the end of the frame.
    if (d3dFailed(result))
        KMiscTools::logMessage("%sReset returned 0x%X for setMaxFrameRate, ERROR", Traits::kPrefix,
                               uint32_t(result));
    setDefaultRenderStates();
    setViewport(D3dViewport{0, 0, presentation.backBufferWidth, presentation.backBufferHeight, 0, 1});
    clearBothBuffers();
    setViewport(gameViewport());
    resetWorldView();
    restoreDeviceObjects();
    deviceLost = false;
    beginScene();
}

// The texture memory measured at creation, rounded up to whole kilobytes.
// getAvailableVideoMemoryKB asks the device anew and gives 0 without one.
template <class Traits> int32_t KWindowD3DBase<Traits>::getTotalVideoMemoryKB() {
    return int32_t((uint64_t(textureMemory) + 1023) / 1024);
}

template <class Traits> int32_t KWindowD3DBase<Traits>::getAvailableVideoMemoryKB() {
    return device ? int32_t((uint64_t(device->getAvailableTextureMem()) + 1023) / 1024) : 0;
}

template <class Traits> void KWindowD3DBase<Traits>::getAdapterName(char* buffer, int32_t size) {
    if (!buffer || size <= 0)
        return;
    // A name too long for the buffer is cut, and the result still ends in a zero.
    std::snprintf(buffer, size_t(size), "%s", adapterName);
}

template <class Traits> bool KWindowD3DBase<Traits>::getMaxTextureSize(int32_t& w, int32_t& h) {
    w = maxTextureWidth;
    h = maxTextureHeight;
    return true;
}

// Takes effect when setWorldView is next called with clear set; other clears in this class use
// black.
template <class Traits> void KWindowD3DBase<Traits>::setClearColor(float r, float g, float b, float a) {
    clearColor = packArgb(r, g, b, a);
}

// --- Frame ----------------------------------------------------------------------------------

template <class Traits> void KWindowD3DBase<Traits>::fillBars(float x1, float y1, float x2, float y2) {
    // Opaque black. The coordinates follow the view in force: game units at first, back buffer
    // pixels once flipBackBuffer has switched the projection.
    Traits::Graphic::fillScreenRect(x1, y1, x2, y2, 0, 0, 0, 1);
}

// Ends the frame: draws cursor, bars and brightness over it, closes the scene, tests and if needed
// resets the device, presents, handles events, paces, and opens the next scene. Without a device
// it does nothing, not even handle events.
template <class Traits> void KWindowD3DBase<Traits>::flipBackBuffer(bool waitForeground) {
    if (!device)
        return;
    const char* prefix = Traits::kPrefix;
    // A clip left on would cut off the cursor, the bars and the brightness layer.
    if (clipEnabled)
        setClipRect(false, 0, 0, 0, 0);
    // Drawn before the bars and the brightness layer, so both cover the cursor as well.
    if (softwareCursor && isCursorInWindow())
        KInputPoll::drawSoftwareCursor();
    resetWorldView();

    float w = float(width), h = float(height);
    if (letterboxed) {
        // Strips along the right and bottom edges, from half a game unit inside to beyond them
        // (639.5 to 642 for a width of 640), blacken the rim of the drawn area.
        fillBars(w - 0.5f, -1, w + 2, h + 1);
        fillBars(-1, h - 0.5f, w + 1, h + 2);
        if (offsetX > 0 || offsetY > 0) {
            float bw = float(presentation.backBufferWidth), bh = float(presentation.backBufferHeight);
            // The large bars lie outside the game's viewport, so the viewport and projection
            // change to whole back buffer pixels with (0, 0) at the top left. The scene is closed
            // around the viewport change.
            endScene();
            setViewport(D3dViewport{0, 0, presentation.backBufferWidth, presentation.backBufferHeight, 0, 1});
            beginScene();
            KMatrix projection, view, world;
            KMatrix::makeOrthographic(&projection, bw, bh, 0, 1);
            view = translation(-float(int32_t(presentation.backBufferWidth) / 2),
                               float(int32_t(presentation.backBufferHeight) / 2), 0);
            device->setTransform(D3dTransform::Projection, projection.m);
            device->setTransform(D3dTransform::View, view.m);
            device->setTransform(D3dTransform::World, world.m);
            float aw = float(actualWidth), ah = float(actualHeight), ox = float(offsetX), oy = float(offsetY);
            // An offset in x means bars left and right, otherwise above and below. With a 1920
            // wide back buffer, actual width 1440 and offset 240, the bars run from -1 to 240 and
            // from 1680 to 1921, one pixel past each edge.
            if (offsetX >= 1) {
                fillBars(-1, -1, ox, ah + 1);
                fillBars(ox + aw, -1, aw + 2 * ox + 1, ah + 1);
            } else {
                fillBars(-1, -1, aw + 1, oy);
                fillBars(-1, oy + ah, aw + 1, ah + 2 * oy + 1);
            }
            endScene();
            // Returns to the game's viewport and view, which the brightness layer below is
            // measured in.
            setViewport(gameViewport());
            beginScene();
            resetWorldView();
        }
    }
    // A black layer whose opacity is the missing brightness: level 0.75 draws black at 0.25.
    // Levels of 1 and above draw nothing.
    if (brightness < 1.0f)
        Traits::Graphic::fillScreenRect(-1, -1, w + 1, h + 1, 0, 0, 0, 1.0f - brightness);

    endScene();
    Traits::Graphic::closeRenderTargets();
    Traits::Batch::beginFrame();

    // A lost device cannot be reset yet, so the frame is dropped and the next flip asks again.
    // "Not reset" means it has become available, and it is rebuilt here. The answer is kept in
    // level because the end of the frame depends on it.
    D3dResult level = device->testCooperativeLevel();
    if (level == kD3dErrDeviceLost) {
        deviceLost = true;
    } else if (level == kD3dErrDeviceNotReset) {
        deviceLost = true;
        KMiscTools::logMessage("%sdevice lost, resetting", prefix);
        releaseDeviceObjects(false);
        D3dResult result = resetDevice();
        if (d3dFailed(result))
            KMiscTools::logMessage("%sReset returned 0x%X for flipBackBuffer, ERROR", prefix,
                                   uint32_t(result));
        deviceLost = false;
        setDefaultRenderStates();
        setViewport(D3dViewport{0, 0, presentation.backBufferWidth, presentation.backBufferHeight, 0, 1});
        clearBothBuffers();
        setViewport(gameViewport());
        resetWorldView();
        restoreDeviceObjects();
    }
    bool presented = false;
    if (!deviceLost)
        presented = !d3dFailed(device->present());

    if constexpr (Traits::kOlderInterface) {
        // Reading a corner of the back buffer waits for the frame to be drawn.
        if (presented && fullScreen) {
            D3dSurface* surface = nullptr;
            if (!d3dFailed(Traits::getBackBuffer(device, &surface)) && surface) {
                D3dLockedRect locked;
                D3dRect corner{0, 0, 32, 32};
                // Tries the small corner first and the whole surface if that is refused; either
                // lock is enough for the wait.
                if (!d3dFailed(surface->lockRect(&locked, &corner, kD3dLockReadOnly)) ||
                    !d3dFailed(surface->lockRect(&locked, nullptr, kD3dLockReadOnly)))
                    surface->unlockRect();
                surface->release();
            }
        }
    } else if (maxFrameRate >= 0 && fullScreen) {
        // Waiting for the GPU keeps frames from queueing up ahead of it.
        D3dQuery* query = nullptr;
        if (!d3dFailed(device->createQuery(D3dQueryType::Event, &query)) && query) {
            // The event marks the end of the commands sent so far. Asking with the flush flag
            // pushes them to the GPU, and the answer stays "false" until it has passed the mark.
            query->issue(kD3dIssueEnd);
            while (query->getData(nullptr, 0, kD3dGetDataFlush) == kD3dFalse) {
            }
            query->release();
        }
    }
    (void)presented;

    processEvents();

    if constexpr (Traits::kOlderInterface) {
        // On the older interface, a full-screen window that lost the foreground gives up its
        // device objects, resets the device, stops its taskbar flashing and minimizes.
        if (fullScreen && window && isWindow(window) && !isForegroundWindow(window)) {
            deviceLost = true;
            if (!quit) {
                releaseDeviceObjects(false);
                resetDevice();
                // The function is looked up at run time, so a system without it just skips this
                // step.
                if (Module* user = loadModule("user32.dll")) {
                    if (ModuleProc flash = getModuleProc(user, "FlashWindowEx")) {
                        // The system's flash record, its request "stop" (no flags).
                        struct FlashRecord {
                            uint32_t size;
                            void* window;
                            uint32_t flags;
                            uint32_t count;
                            uint32_t timeout;
                        } record{uint32_t(sizeof(FlashRecord)), getSystemWindow(window), 0, 0, 0};
                        reinterpret_cast<int (*)(FlashRecord*)>(flash)(&record);
                    }
                    freeModule(user);
                }
                minimize();
            }
        }
    }

    waitForForeground(waitForeground);
    // A frame that met a lost or freshly reset device ends here, without pacing and without
    // opening a scene; the next flip that finds the device in order opens one again.
    if (deviceLost || level != kD3dOk)
        return;
    // Repeated every full-screen frame, since the system may drop the pointer's confinement when
    // the focus moves.
    if (fullScreen)
        updatePointerClip();

    int32_t rate = maxFrameRate;
    if constexpr (Traits::kOlderInterface) {
        // Windowed presentation does not wait for the retrace: the limiter keeps the rate.
        if (maxFrameRate == 0 && !fullScreen)
            rate = desktopRefreshRate > 1 ? desktopRefreshRate : 60;
    }
    paceFrame(rate);

    setViewport(gameViewport());
    if (!beginScene())
        return;
    // A postponed return to full screen happens here, between two frames and with the device known
    // to work. toggleFullScreen closes the scene just opened and opens its own.
    if (restoreFullScreen) {
        toggleFullScreen(true);
        restoreFullScreen = false;
    }
}

// --- View -----------------------------------------------------------------------------------

template <class Traits>
void KWindowD3DBase<Traits>::setWorldView(float translateX, float translateY, float rotationDegrees,
                                          float worldZoom, bool clear) {
    // Vertices pass through baseView and then a shift for the current target. A clip in force is
    // cancelled first, so setClipRect has to be called again after a change of view.
    if (!device)
        return;
    if (clipEnabled) {
        bool wasInScene = inScene;
        endScene();
        setViewport(renderingToPicture ? D3dViewport{0, 0, uint32_t(viewWidth), uint32_t(viewHeight), 0, 1}
                                       : gameViewport());
        if (wasInScene)
            beginScene();
        clipEnabled = false;
    }
    int32_t halfW = width / 2, halfH = height / 2;
    float vw = float(viewWidth), vh = float(viewHeight);
    KMatrix projection, rotation, scaling;
    KMatrix::makeOrthographic(&projection, vw, vh, 0, 1);
    KMatrix::makeRotationZ(&rotation, rotationDegrees * 3.1415927f / 180.0f);
    KMatrix::makeScaling(&scaling, worldZoom, worldZoom, 1);
    // Moves the centre of the game area to the origin first, so that rotation and zoom turn about
    // that centre, and applies the scroll last. Swapping the factors would move the pivot.
    baseView = translation(-float(halfW), float(halfH), 0) * rotation * scaling *
               translation(translateX, translateY, 0);
    // Lines up the top left corner for targets of another size. With a 640 wide game and a 256
    // wide picture the shift is 320 - 128 = 192, so x = 0 lands at -320 + 192 = -128, the
    // picture's left edge. For the window itself it is 0 when the sizes are even.
    KMatrix view = baseView * translation(float(halfW) - vw / 2, vh / 2 - float(halfH), 0);
    KMatrix world;
    device->setTransform(D3dTransform::Projection, projection.m);
    device->setTransform(D3dTransform::View, view.m);
    device->setTransform(D3dTransform::World, world.m);
    if (clear)
        device->clear(0, nullptr,
                      kD3dClearTarget | (presentation.enableAutoDepthStencil ? kD3dClearZBuffer : 0),
                      clearColor, 1.0f, 0);
}

template <class Traits> void KWindowD3DBase<Traits>::setWorldMatrix(const KMatrix& matrix) {
    if (!device)
        return;
    int32_t halfW = width / 2, halfH = height / 2;
    float vw = float(viewWidth), vh = float(viewHeight);
    // The matrix acts before centring, so it works in game coordinates with its pivot at the top
    // left corner, unlike the rotation of setWorldView. The projection is left as it is.
    baseView = matrix * translation(-float(halfW), float(halfH), 0);
    KMatrix view = baseView;
    // Keeps the picture in place under a clip. For a 640 wide view clipped to 100..300 the shift
    // is (640 - 300 - 100) / 2 = 120, the same as setClipRect's own -100 + 320 - 100.
    if (clipEnabled)
        view = view * translation((vw - clipX2 - clipX1) / 2, (clipY1 + clipY2 - vh) / 2, 0);
    view = view * translation(float(halfW) - vw / 2, vh / 2 - float(halfH), 0);
    device->setTransform(D3dTransform::View, view.m);
}

template <class Traits>
void KWindowD3DBase<Traits>::setClipRect(bool enable, float x1, float y1, float x2, float y2) {
    // Ignored while the device is lost, since viewport and transforms would be gone after the
    // reset.
    if (deviceLost || !device)
        return;
    float vw = float(viewWidth), vh = float(viewHeight);
    int32_t halfW = width / 2, halfH = height / 2;
    if (enable) {
        // Limits the rectangle to the current view, because a viewport may not reach outside its
        // target.
        x1 = std::clamp(x1, 0.0f, vw);
        x2 = std::clamp(x2, 0.0f, vw);
        y1 = std::clamp(y1, 0.0f, vh);
        y2 = std::clamp(y2, 0.0f, vh);
        int32_t ix1 = int32_t(x1), iy1 = int32_t(y1), ix2 = int32_t(x2), iy2 = int32_t(y2);
        int32_t left, top, right, bottom;
        if (renderingToPicture) {
            // In a picture, view units are already pixels.
            left = ix1, top = iy1, right = ix2, bottom = iy2;
        } else {
            // Scales game units to back buffer pixels, multiplying before dividing to keep
            // precision. With 1440 pixels for 640 units and offset 240, x = 100 gives 144000 / 640
            // + 240 = 465.
            left = actualWidth * ix1 / viewWidth + offsetX;
            right = actualWidth * ix2 / viewWidth + offsetX;
            top = actualHeight * iy1 / viewHeight + offsetY;
            bottom = actualHeight * iy2 / viewHeight + offsetY;
        }
        // The viewport is changed outside a scene, and the scene is reopened only if there was
        // one.
        bool wasInScene = inScene;
        endScene();
        // An empty clip shows nothing: a viewport needs some size, so it is kept to one pixel
        // and nothing drawn reaches it through the projection below... unless it is empty.
        D3dViewport viewport{uint32_t(left),
                             uint32_t(top),
                             uint32_t(std::max(right - left, 0)),
                             uint32_t(std::max(bottom - top, 0)),
                             0,
                             1};
        setViewport(viewport);
        if (wasInScene)
            beginScene();
        // Kept unrounded for setWorldMatrix, which must repeat the clip's shift.
        clipX1 = x1, clipY1 = y1, clipX2 = x2, clipY2 = y2;
        KMatrix projection;
        // The projection shrinks together with the viewport, so the scale stays the same; with the
        // full projection the whole view would be squeezed into the clip.
        KMatrix::makeOrthographic(&projection, x2 - x1, y2 - y1, 0, 1);
        // Brings the clip's corner to the view's corner, then centres for the clip's size.
        // Starting from baseView keeps an earlier clip's shift from adding up.
        KMatrix view = baseView * translation(-x1, y1, 0) *
                       translation(float(halfW) - (x2 - x1) / 2, (y2 - y1) / 2 - float(halfH), 0);
        device->setTransform(D3dTransform::Projection, projection.m);
        device->setTransform(D3dTransform::View, view.m);
        clipEnabled = true;
        return;
    }
    // With no clip in force, the viewport and transforms are left alone.
    if (!clipEnabled)
        return;
    bool wasInScene = inScene;
    endScene();
    setViewport(renderingToPicture ? D3dViewport{0, 0, uint32_t(viewWidth), uint32_t(viewHeight), 0, 1}
                                   : gameViewport());
    if (wasInScene)
        beginScene();
    KMatrix projection;
    KMatrix::makeOrthographic(&projection, vw, vh, 0, 1);
    KMatrix view = baseView * translation(float(halfW) - vw / 2, vh / 2 - float(halfH), 0);
    device->setTransform(D3dTransform::Projection, projection.m);
    device->setTransform(D3dTransform::View, view.m);
    clipEnabled = false;
}

template <class Traits>
void KWindowD3DBase<Traits>::beginPictureView(int32_t pictureWidth, int32_t pictureHeight,
                                              int32_t textureWidth, int32_t textureHeight) {
    // Only records the sizes: the device sees them at the next setWorldView or setClipRect. The
    // view is the picture's size, and the target is the texture holding it, which may be larger.
    viewWidth = pictureWidth;
    viewHeight = pictureHeight;
    targetWidth = textureWidth;
    targetHeight = textureHeight;
    renderingToPicture = true;
}

template <class Traits> void KWindowD3DBase<Traits>::endPictureView() {
    // Returns the recorded sizes to the window's. As in beginPictureView, the view has to be set
    // again for drawing to follow.
    viewWidth = targetWidth = width;
    viewHeight = targetHeight = height;
    renderingToPicture = false;
}

// --- 3D state -------------------------------------------------------------------------------

namespace {

// White reflects lights in their own colour, so the lights alone decide the shade until
// setMaterialColor changes it.
void whiteMaterial(D3dMaterial& material) {
    material.diffuse = material.ambient = material.specular = D3dColorValue{1, 1, 1, 1};
    material.emissive = D3dColorValue{0, 0, 0, 0};
    material.power = 0;
}

} // namespace

template <class Traits>
void KWindowD3DBase<Traits>::begin3d(bool clearDepth, bool writeDepth, int32_t cullMode) {
    if (!device)
        return;
    device->setRenderState(D3dRenderState::ZEnable, 1);
    // With writeDepth off, drawing is still tested against the depth buffer but leaves it
    // unchanged.
    device->setRenderState(D3dRenderState::ZWriteEnable, writeDepth ? 1 : 0);
    device->setRenderState(D3dRenderState::CullMode, cullMode == 1   ? kD3dCullClockwise
                                                     : cullMode == 2 ? kD3dCullCounterClockwise
                                                                     : kD3dCullNone);
    // Clears depth to the farthest value and keeps the colours, so a 3D scene can be drawn over a
    // 2D background. It presupposes a window with a depth buffer.
    if (clearDepth)
        device->clear(0, nullptr, kD3dClearZBuffer, 0, 1.0f, 0);
}

template <class Traits> void KWindowD3DBase<Traits>::set3dMatrix(int32_t kind, const KMatrix& matrix) {
    if (!device)
        return;
    // Kind 0 is the projection, 1 the view, 2 the world; other kinds are ignored. The projection
    // gets an extra shift of half a view unit left and up, applied before the given matrix.
    if (kind == 0) {
        KMatrix projection = translation(-0.5f, 0.5f, 0) * matrix;
        device->setTransform(D3dTransform::Projection, projection.m);
    } else if (kind == 1) {
        device->setTransform(D3dTransform::View, matrix.m);
    } else if (kind == 2) {
        device->setTransform(D3dTransform::World, matrix.m);
    }
}

template <class Traits> void KWindowD3DBase<Traits>::setAmbientLight(float r, float g, float b, float a) {
    if (!device)
        return;
    // Switches lighting on and also makes the material white again, so setMaterialColor has to
    // come after this call.
    device->setRenderState(D3dRenderState::Lighting, 1);
    device->setRenderState(D3dRenderState::Ambient, packArgb(r, g, b, a));
    D3dMaterial material;
    whiteMaterial(material);
    device->setMaterial(&material);
}

template <class Traits> void KWindowD3DBase<Traits>::setLight(int32_t index, const KLight* light) {
    if (!device || index < 0 || index > 7)
        return;
    // A null light switches off this one index and leaves lighting itself on; end3d turns that
    // off. Indexes outside 0 to 7 are ignored.
    if (!light) {
        device->lightEnable(uint32_t(index), false);
        return;
    }
    D3dLight record;
    record.kind = light->kind == 1 ? kD3dLightDirectional : kD3dLightPoint;
    record.diffuse = D3dColorValue{light->r, light->g, light->b, light->a};
    record.specular = D3dColorValue{1, 1, 1, 1};
    record.ambient = D3dColorValue{0, 0, 0, 0};
    record.position[0] = light->x, record.position[1] = light->y, record.position[2] = light->z;
    // Direct3D wants the direction in which the light travels, so the given vector, which points
    // the other way, is negated: (0, 1, 0) shines along (0, -1, 0).
    record.direction[0] = -light->dirX, record.direction[1] = -light->dirY,
    record.direction[2] = -light->dirZ;
    // The square root of the largest float, the greatest range Direct3D accepts, so a point light
    // fades by its attenuation values and not by a cut-off distance.
    record.range = std::sqrt(3.402823466e+38f);
    record.falloff = 1;
    record.attenuation0 = light->attenuation0;
    record.attenuation1 = light->attenuation1;
    record.attenuation2 = light->attenuation2;
    device->setLight(uint32_t(index), &record);
    device->lightEnable(uint32_t(index), true);
    device->setRenderState(D3dRenderState::Lighting, 1);
}

template <class Traits> void KWindowD3DBase<Traits>::setMaterialColor(float r, float g, float b, float a) {
    if (!device)
        return;
    D3dMaterial material;
    whiteMaterial(material);
    // Only the diffuse colour changes; ambient and specular stay white. The whole material is
    // replaced, so nothing of an earlier colour remains.
    material.diffuse = D3dColorValue{r, g, b, a};
    device->setMaterial(&material);
}

template <class Traits> void KWindowD3DBase<Traits>::end3d() {
    if (!device)
        return;
    // Returns to the 2D states of setDefaultRenderStates. Matrices given to set3dMatrix stay in
    // force until setWorldView or resetWorldView replaces them.
    device->setRenderState(D3dRenderState::ZEnable, 0);
    device->setRenderState(D3dRenderState::ZWriteEnable, 0);
    device->setRenderState(D3dRenderState::CullMode, kD3dCullNone);
    device->setRenderState(D3dRenderState::Lighting, 0);
    device->setRenderState(D3dRenderState::Ambient, 0);
    D3dMaterial material;
    whiteMaterial(material);
    device->setMaterial(&material);
}

// --- Capture --------------------------------------------------------------------------------

template <class Traits>
bool KWindowD3DBase<Traits>::getBackBufferAsImage(int32_t w, int32_t h, KImage& image) {
    // Copies the drawn game area without the bars, converts it to 32-bit pixels and resamples it
    // to w x h. Each early return releases the surfaces taken so far.
    const char* prefix = Traits::kPrefix;
    if (!device)
        return false;
    D3dSurface* backBuffer = nullptr;
    D3dResult result = Traits::getBackBuffer(device, &backBuffer);
    if (d3dFailed(result) || !backBuffer) {
        KMiscTools::logMessage("%sGetBackBuffer returned 0x%X for getBackBufferAsImage, ERROR", prefix,
                               uint32_t(result));
        return false;
    }
    D3dSurfaceDesc desc;
    result = backBuffer->getDesc(&desc);
    if (d3dFailed(result)) {
        KMiscTools::logMessage("%sGetDesc returned 0x%X for getBackBufferAsImage, ERROR", prefix,
                               uint32_t(result));
        backBuffer->release();
        return false;
    }
    D3dTexture* copy = nullptr;
    D3dSurface* readSurface = backBuffer;
    // The older interface creates its back buffer lockable and reads it directly. The newer one
    // does not, so the picture is first copied to a texture in system memory of the same size and
    // format.
    if constexpr (!Traits::kOlderInterface) {
        result =
            device->createTexture(desc.width, desc.height, 1, 0, desc.format, D3dPool::SystemMemory, &copy);
        if (d3dFailed(result) || !copy) {
            KMiscTools::logMessage("%sCreateTexture returned 0x%X for getBackBufferAsImage, ERROR", prefix,
                                   uint32_t(result));
            backBuffer->release();
            return false;
        }
        copy->getSurfaceLevel(0, &readSurface);
        result = Traits::copyRenderTarget(device, backBuffer, readSurface);
        if (d3dFailed(result)) {
            KMiscTools::logMessage("%sGetRenderTargetData returned 0x%X for getBackBufferAsImage, ERROR",
                                   prefix, uint32_t(result));
            readSurface->release();
            copy->release();
            backBuffer->release();
            return false;
        }
    }
    // readSurface holds a reference of its own only when a copy was made; otherwise it is the back
    // buffer itself and must not be released twice.
    auto releaseAll = [&]() {
        if (copy) {
            readSurface->release();
            copy->release();
        }
        backBuffer->release();
    };
    D3dLockedRect locked;
    result = readSurface->lockRect(&locked, nullptr, kD3dLockReadOnly);
    if (d3dFailed(result)) {
        KMiscTools::logMessage("%sLockRect returned 0x%X for getBackBufferAsImage, ERROR", prefix,
                               uint32_t(result));
        releaseAll();
        return false;
    }
    int32_t format = int32_t(desc.format);
    // Relies on Direct3D numbering these six formats in a row, from R8G8B8 to A1R5G5B5; the
    // conversion below handles those and no others.
    if (format < int32_t(D3dFormat::R8G8B8) || format > int32_t(D3dFormat::A1R5G5B5)) {
        KMiscTools::logMessage("%sunsupported backbuffer format 0x%X in getBackBufferAsImage, ERROR", prefix,
                               uint32_t(format));
        readSurface->unlockRect();
        releaseAll();
        return false;
    }
    int32_t areaW = std::max(actualWidth, 0), areaH = std::max(actualHeight, 0);
    // Keeps the area inside the surface, so the loops cannot read past it when the back buffer is
    // smaller than the drawn area and its offset.
    areaW = std::min(areaW, int32_t(desc.width) - offsetX);
    areaH = std::min(areaH, int32_t(desc.height) - offsetY);
    if (areaW <= 0 || areaH <= 0) {
        readSurface->unlockRect();
        releaseAll();
        return false;
    }
    // Not deleted here: the array is handed to image.setPixels below.
    auto* pixels = new uint32_t[size_t(areaW) * size_t(areaH)];
    const auto* base = static_cast<const uint8_t*>(locked.bits);
    for (int32_t y = 0; y < areaH; y++) {
        // Rows are located by the surface's pitch, which may be larger than the width times the
        // pixel size.
        const uint8_t* row = base + size_t(y + offsetY) * size_t(locked.pitch);
        uint32_t* out = pixels + size_t(y) * size_t(areaW);
        for (int32_t x = 0; x < areaW; x++) {
            uint32_t r, g, b;
            int32_t sx = x + offsetX;
            if (desc.format == D3dFormat::R5G6B5) {
                uint16_t p;
                std::memcpy(&p, row + 2 * sx, 2);
                // Moves the 5 or 6 bits to the top of a byte and leaves the low bits zero, so full
                // red 0xF800 becomes 248 and not 255.
                r = ((p >> 11) & 0x1F) << 3, g = ((p >> 5) & 0x3F) << 2, b = (p & 0x1F) << 3;
            } else if (desc.format == D3dFormat::X1R5G5B5 || desc.format == D3dFormat::A1R5G5B5) {
                uint16_t p;
                std::memcpy(&p, row + 2 * sx, 2);
                r = ((p >> 10) & 0x1F) << 3, g = ((p >> 5) & 0x1F) << 3, b = (p & 0x1F) << 3;
            } else if (desc.format == D3dFormat::R8G8B8) {
                const uint8_t* p = row + 3 * sx;
                // 24-bit pixels lie in memory as blue, green, red.
                b = p[0], g = p[1], r = p[2];
            } else {
                uint32_t p;
                std::memcpy(&p, row + 4 * sx, 4);
                r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            }
            // The image wants red in the lowest byte, the reverse of Direct3D's order, and gets
            // full opacity: red 0x11, green 0x22, blue 0x33 give 0xFF332211.
            out[x] = r | (g << 8) | (b << 16) | 0xFF000000u;
        }
    }
    readSurface->unlockRect();
    releaseAll();
    image.setPixels(areaW, areaH, false, pixels);
    image.resample(w, h);
    return true;
}

template <class Traits>
bool KWindowD3DBase<Traits>::saveBackBuffer(const char* path, int32_t format, int32_t w, int32_t h) {
    if (!path)
        return false;
    // Zero asks for the game's own size, not the back buffer's; negative sizes are refused.
    if (w == 0)
        w = width;
    if (h == 0)
        h = height;
    if (w <= 0 || h <= 0)
        return false;
    KImage image;
    if (!getBackBufferAsImage(w, h, image))
        return false;
    unsigned char* encoded = nullptr;
    size_t size = 0;
    if (!image.encodeImage(format, &encoded, &size)) {
        KMiscTools::logMessage("%sfailed to encode image in format %d for saveBackBuffer", Traits::kPrefix,
                               format);
        return false;
    }
    // A file that cannot be written is a failed save, not a saved one.
    FILE* file = platform::openFile(path, "wb");
    bool written = file && std::fwrite(encoded, 1, size, file) == size;
    // Buffered data may reach the disk only on closing, so a failed close also counts as a failed
    // save.
    if (file && std::fclose(file) != 0)
        written = false;
    delete[] encoded;
    return written;
}

// --- Pixel shaders --------------------------------------------------------------------------

template <class Traits> void KWindowD3DBase<Traits>::setPixelShader(KPixelShader* shader) {
    // Remembered even without a device; the device is told only when there is one.
    pixelShader = shader;
    if (!device)
        return;
    if (!shader) {
        Traits::setShader(device, typename Traits::ShaderHandle{});
        return;
    }
    // A shader made for the other renderer, or one without a handle, leaves the device's current
    // shader in place.
    auto* own = dynamic_cast<typename Traits::PixelShader*>(shader);
    if (own && own->getHandle())
        Traits::setShader(device, own->getHandle());
}

template <class Traits>
void KWindowD3DBase<Traits>::setPixelShaderConstant(int32_t index, const float values[4]) {
    // Constants reach the device on the newer interface; on the older one the call has no effect.
    if constexpr (!Traits::kOlderInterface) {
        if (device && values)
            Traits::setShaderConstant(device, index, values);
    }
}

// The member definitions exist in this file alone, so these two lines generate the code that the
// extern template declarations in the renderer headers refer to. A further Traits type needs its
// own line here.
template class KWindowD3DBase<KD3D9Traits>;
template class KWindowD3DBase<KD3D8Traits>;
