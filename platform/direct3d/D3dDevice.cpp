/*
 * Carries a fixed-function Direct3D device on OpenGL. Most setters just record a value and raise a
 * dirty bit; a draw goes through canDraw, applyState, which sends the marked groups to OpenGL, and
 * drawArrays, which lays out the vertices. Pictures are drawn into a framebuffer object of the
 * device's own, whose colour texture present copies to the window. Resources report their birth
 * and death here, which keeps the memory count right and drops bindings to dead objects. A health
 * value follows loss: testCooperativeLevel has to move it to NeedsReset before reset takes a lost
 * device back.
 */
#include "platform/direct3d/D3dDevice.h"

#include "platform/direct3d/D3dAdapter.h"
#include "platform/direct3d/D3dGlFormat.h"
#include "platform/direct3d/D3dGlFunctions.h"
#include "platform/direct3d/D3dShaderCode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <initializer_list>

namespace platform {

namespace {

// Pixel centres lie on whole coordinates here and half-way between them in OpenGL: every
// position moves by half a pixel, so a quad from x - 0.5 to x + w - 0.5 covers exactly the
// pixels x to x + w - 1 and samples texel centres.
constexpr float kPixelShift = 0.5f;

// Holds each device from its constructor to its destructor, as plain pointers without ownership.
// The adapter walks it to add up video memory and to give the context back after its probe.
std::vector<D3dDevice*>& deviceList() {
    static std::vector<D3dDevice*> devices;
    return devices;
}

void identity(float m[16]) {
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = m[5] = m[10] = m[15] = 1;
}

// Factors outside the list become GL_ONE, so no value makes a draw fail. The destination alpha
// factors read one from a back buffer without alpha, because its spare channel is kept at one.
GLenum glBlendFactor(uint32_t blend) {
    switch (blend) {
    case kD3dBlendZero:
        return GL_ZERO;
    case kD3dBlendOne:
        return GL_ONE;
    case kD3dBlendSrcColor:
        return GL_SRC_COLOR;
    case kD3dBlendInvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case kD3dBlendSrcAlpha:
        return GL_SRC_ALPHA;
    case kD3dBlendInvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case kD3dBlendDestAlpha:
        return GL_DST_ALPHA;
    case kD3dBlendInvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case kD3dBlendDestColor:
        return GL_DST_COLOR;
    case kD3dBlendInvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    case kD3dBlendSrcAlphaSat:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

// GL_CLAMP_TO_EDGE keeps the border colour out of linear filtering at the edges. Modes other than
// mirror and clamp repeat.
GLenum glAddress(uint32_t address) {
    switch (address) {
    case kD3dAddressMirror:
        return GL_MIRRORED_REPEAT;
    case kD3dAddressClamp:
        return GL_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

// Only the low four bits choose the source; modifier bits above them are dropped. Whatever is
// neither texture nor diffuse takes the result of the stage before, which on unit 0 is the primary
// colour in OpenGL.
GLenum glCombineSource(uint32_t argument) {
    switch (argument & 0xF) {
    case kD3dTaTexture:
        return GL_TEXTURE;
    case kD3dTaDiffuse:
        return GL_PRIMARY_COLOR;
    default:
        return GL_PREVIOUS;
    }
}

// The combiner function and its two sources for one operation of a stage.
void combineOf(uint32_t op, uint32_t arg1, uint32_t arg2, GLenum& function, GLenum& source0,
               GLenum& source1) {
    source0 = glCombineSource(arg1);
    source1 = glCombineSource(arg2);
    switch (op) {
    case kD3dTopSelectArg1:
        function = GL_REPLACE;
        break;
    case kD3dTopSelectArg2:
        function = GL_REPLACE;
        // GL_REPLACE reads source 0 alone, so the second argument has to move into its place.
        source0 = source1;
        break;
    case kD3dTopAdd:
        function = GL_ADD;
        break;
    case kD3dTopModulate:
        function = GL_MODULATE;
        break;
    default: // disabled alpha: what came before passes on
        function = GL_REPLACE;
        source0 = GL_PREVIOUS;
        break;
    }
}

// Turns a primitive count into the vertices it uses: two triangles take 6 as a list and 4 as a
// strip or fan.
uint32_t verticesOf(D3dPrimitive type, uint32_t count) {
    switch (type) {
    case D3dPrimitive::PointList:
        return count;
    case D3dPrimitive::LineList:
        return count * 2;
    case D3dPrimitive::LineStrip:
        return count + 1;
    case D3dPrimitive::TriangleList:
        return count * 3;
    case D3dPrimitive::TriangleStrip:
    case D3dPrimitive::TriangleFan:
        return count + 2;
    }
    // A type outside the enumeration needs no vertices, which both draw calls treat as nothing to
    // draw.
    return 0;
}

GLenum glPrimitive(D3dPrimitive type) {
    switch (type) {
    case D3dPrimitive::PointList:
        return GL_POINTS;
    case D3dPrimitive::LineList:
        return GL_LINES;
    case D3dPrimitive::LineStrip:
        return GL_LINE_STRIP;
    case D3dPrimitive::TriangleList:
        return GL_TRIANGLES;
    case D3dPrimitive::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case D3dPrimitive::TriangleFan:
        return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

// Counts the levels down to 1 by 1, the longer side deciding: 64 by 16 goes through 32x8, 16x4,
// 8x2, 4x1 and 2x1 to 1x1, which makes 7.
uint32_t levelsFor(uint32_t width, uint32_t height) {
    uint32_t count = 1;
    while (width > 1 || height > 1) {
        width = std::max(width / 2, 1u);
        height = std::max(height / 2, 1u);
        count++;
    }
    return count;
}

// Adds up the levels, no side going below one texel: 4 by 4 with three levels at four bytes a
// texel is 64 + 16 + 4 = 84 bytes. The sum is 64 bits wide, as the budget is.
uint64_t textureBytes(uint32_t width, uint32_t height, uint32_t levels, D3dFormat format) {
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < levels; i++)
        bytes += uint64_t(std::max(width >> i, 1u)) * std::max(height >> i, 1u) * d3dFormatBytes(format);
    return bytes;
}

// The 24-bit formats count four bytes a pixel, with stencil or without.
uint32_t depthBytes(D3dFormat format) {
    return format == D3dFormat::D16 ? 2 : 4;
}

} // namespace

// This is the live list itself, so making or destroying a device while walking it would upset the
// walk.
const std::vector<D3dDevice*>& D3dDevice::allDevices() {
    return deviceList();
}

// Touches no OpenGL; open does that. The device is in the list from here on, even without a
// context, so whoever walks the list must expect makeCurrent to return false.
D3dDevice::D3dDevice() {
    identity(world);
    identity(view);
    identity(projection);
    deviceList().push_back(this);
}

// Takes things down in the order of their dependence: OpenGL objects while the context can be
// current, then full screen, then the context, and last the entry in the list. A device whose open
// failed part-way ends here too; its framebuffer names are still 0 if they were never made, and
// the checks on them skip those calls.
D3dDevice::~D3dDevice() {
    if (context && makeCurrent()) {
        releaseSwapSurfaces();
        GLuint framebuffers[2] = {drawFramebuffer, readFramebuffer};
        if (drawFramebuffer)
            functions->bindFramebuffer(GL_FRAMEBUFFER, 0);
        for (GLuint name : framebuffers)
            if (name)
                functions->deleteFramebuffers(1, &name);
    }
    if (context) {
        // Full screen ends with the device.
        if (!presentation.windowed && isWindow(window))
            setWindowFullScreen(window, false);
        deleteGlContext(context);
    }
    auto& list = deviceList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The caller's pointer stays null unless everything worked. A device that fails to open is
// released here, so the caller has nothing to clean up.
D3dResult D3dDevice::create(WindowHandle focusWindow, uint32_t behaviorFlags,
                            D3dPresentParameters* parameters, D3dDevice** device) {
    if (!device || !parameters)
        return kD3dErrInvalidCall;
    *device = nullptr;
    if (!D3dAdapter::isAvailable())
        return kD3dErrNotAvailable;
    auto* made = new D3dDevice();
    if (!made->open(focusWindow, behaviorFlags, *parameters)) {
        // Tells the failures apart by how far open got. With a context but no back buffer, which
        // covers whatever failed after the context was made, the result is out of video memory;
        // with a bad window or no context it is not available.
        bool outOfMemory = made->backBuffer == nullptr && made->context != nullptr;
        made->release();
        return outOfMemory ? kD3dErrOutOfVideoMemory : kD3dErrNotAvailable;
    }
    // A caller that asked for the Unknown format learns here which one was chosen.
    parameters->backBufferFormat = made->presentation.backBufferFormat;
    *device = made;
    return kD3dOk;
}

// Builds the device in a fixed order: context, functions, framebuffers, back buffer, presentation,
// then state. Each step uses the one before, and a false return leaves the clean-up to the release
// in create.
bool D3dDevice::open(WindowHandle focusWindow, uint32_t behaviorFlags,
                     const D3dPresentParameters& parameters) {
    window = parameters.deviceWindow ? parameters.deviceWindow : focusWindow;
    if (!isWindow(window) || isMessageOnlyWindow(window))
        return false;
    creation.focusWindow = focusWindow;
    creation.behaviorFlags = behaviorFlags;
    context = createGlContext(window);
    if (!context || !makeGlContextCurrent(context))
        return false;
    D3dGlFunctions& gl = d3dGlFunctions();
    // The function table is shared by all devices, and the probe has normally filled it already; a
    // set activeTexture pointer is taken as the sign of that.
    if (!gl.activeTexture && !gl.load())
        return false;
    functions = &gl;
    // Two framebuffers, so that reading back and clearing new textures can change attachments
    // without disturbing those that drawing uses.
    gl.genFramebuffers(1, &drawFramebuffer);
    gl.genFramebuffers(1, &readFramebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    // The draw and read buffer choices belong to the framebuffer bound at the time, so each is
    // made while its own framebuffer is bound.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    presentation = parameters;
    presentation.deviceWindow = window;
    if (!makeSwapSurfaces())
        return false;
    applyPresentation();
    setDefaultState();
    glDisable(GL_DITHER);
    // The scissor test stays on for good, since glClear ignores the viewport and would otherwise
    // clear the whole target. Code that must reach every pixel switches it off for a moment.
    glEnable(GL_SCISSOR_TEST);
    // OpenGL assumes rows aligned to four bytes unless told otherwise: three 16-bit texels are 6
    // bytes, but it would step 8 from row to row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Stays enabled because every draw supplies its positions as an array.
    glEnableClientState(GL_VERTEX_ARRAY);
    bindTargets();
    // A new back buffer starts black.
    applyViewport();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

// Makes the back buffer and, if asked, its depth buffer from the presentation values, and binds
// both as the current targets. Open and reset both use it. On failure nothing it made is left and
// the caller decides what to report. Missing sizes and an Unknown format are filled into the
// presentation record itself, so later steps see the final values.
bool D3dDevice::makeSwapSurfaces() {
    // Width and height are filled in separately, so a caller may fix one and leave the other to
    // the window. A client area of no size still gives one pixel.
    if (presentation.backBufferWidth == 0 || presentation.backBufferHeight == 0) {
        int w = 0, h = 0;
        getWindowClientSize(window, w, h);
        if (presentation.backBufferWidth == 0)
            presentation.backBufferWidth = uint32_t(std::max(w, 1));
        if (presentation.backBufferHeight == 0)
            presentation.backBufferHeight = uint32_t(std::max(h, 1));
    }
    if (presentation.backBufferFormat == D3dFormat::Unknown) {
        D3dDisplayMode mode;
        D3dAdapter::getDisplayMode(&mode);
        presentation.backBufferFormat = mode.format;
    }
    D3dGlFormat layout;
    if (!D3dAdapter::isRenderTargetFormat(presentation.backBufferFormat) ||
        !d3dGlFormat(presentation.backBufferFormat, layout))
        return false;
    uint32_t w = presentation.backBufferWidth, h = presentation.backBufferHeight;
    if (w > D3dAdapter::maxTextureSize() || h > D3dAdapter::maxTextureSize())
        return false;
    uint64_t colorBytes = uint64_t(w) * h * d3dFormatBytes(presentation.backBufferFormat);
    uint64_t depth = presentation.enableAutoDepthStencil
                         ? uint64_t(w) * h * depthBytes(presentation.autoDepthStencilFormat)
                         : 0;
    // Both buffers are weighed together before either is made: 640 by 480 with 32-bit colour and
    // D24S8 needs 1,228,800 bytes twice, 2,457,600 in all. In a reset the old buffers have been
    // given back by now and do not count.
    if (colorBytes + depth > D3dAdapter::videoBytesFree())
        return false;
    // Clears out errors of earlier calls, so the check at the end speaks for these allocations
    // alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    backBuffer = new D3dSurface(this, D3dSurface::Kind::BackBuffer, presentation.backBufferFormat, w, h,
                                D3dPool::Default, colorBytes, false);
    backBuffer->lockable = (presentation.flags & kD3dPresentFlagLockableBackBuffer) != 0;
    // A back buffer without alpha is kept in four-channel storage whose alpha stays at one
    // (drawing leaves it alone): the rasteriser draws much faster into that layout than into
    // three-channel storage, and what reads the buffer sees the same.
    backBufferPaddedAlpha = presentation.backBufferFormat == D3dFormat::X8R8G8B8;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // One level is all there is; with the default maximum level the texture would count as
    // incomplete under a mipmap filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, backBufferPaddedAlpha ? GL_RGBA : GLint(layout.internalFormat), GLsizei(w),
                 GLsizei(h), 0, layout.format, layout.type, nullptr);
    backBuffer->glName = name;
    // The storage was made without data, so its content is undefined until this clear, which also
    // sets the spare alpha to one.
    clearNewColorTexture(name, 0, 0, 0, 1);
    videoBytesUsed += colorBytes;
    // The binding above went past the cache of applyStage. No real texture is named 0, so the next
    // texture on stage 0 is bound afresh.
    unitTexture[0] = 0;
    if (presentation.enableAutoDepthStencil) {
        GLenum internalFormat = 0;
        bool stencil = false;
        if (!d3dGlDepthFormat(presentation.autoDepthStencilFormat, internalFormat, stencil)) {
            releaseSwapSurfaces();
            return false;
        }
        autoDepth = new D3dSurface(this, D3dSurface::Kind::AutoDepth, presentation.autoDepthStencilFormat, w,
                                   h, D3dPool::Default, depth, false);
        GLuint buffer = 0;
        functions->genRenderbuffers(1, &buffer);
        functions->bindRenderbuffer(GL_RENDERBUFFER, buffer);
        functions->renderbufferStorage(GL_RENDERBUFFER, internalFormat, GLsizei(w), GLsizei(h));
        functions->bindRenderbuffer(GL_RENDERBUFFER, 0);
        autoDepth->glName = buffer;
        videoBytesUsed += depth;
    }
    // OpenGL reports a failed allocation through the error flag alone, so this one check covers
    // both the colour and the depth storage.
    if (glGetError() != GL_NO_ERROR) {
        releaseSwapSurfaces();
        return false;
    }
    // The current targets are plain pointers, without references of their own.
    renderTarget = backBuffer;
    depthStencil = autoDepth;
    viewport = D3dViewport{0, 0, w, h, 0, 1};
    dirty |= kDirtyTargets | kDirtyViewport;
    return true;
}

// Gives up the back buffer and its depth buffer whoever still holds them: the count is set to one,
// so the release that follows is the last. For that reason reset looks for outside holders before
// calling this. With nothing made it does no harm, which lets failed set-ups call it too.
void D3dDevice::releaseSwapSurfaces() {
    for (D3dSurface** surface : {&backBuffer, &autoDepth}) {
        if (!*surface)
            continue;
        videoBytesUsed -= std::min(videoBytesUsed, (*surface)->getVideoBytes());
        (*surface)->references = 1;
        (*surface)->D3dObject::release();
        *surface = nullptr;
    }
    renderTarget = nullptr;
    depthStencil = nullptr;
    // The next buffers may get the very names just freed. With the cache at 0, bindTargets
    // attaches them instead of taking them for the old ones.
    attachedColor = attachedDepth = 0;
    dirty |= kDirtyTargets;
}

// A full-screen window is first sized to the back buffer. A windowed device leaves the window's
// size to its owner and merely ends a full-screen state left from before.
void D3dDevice::applyPresentation() {
    if (!presentation.windowed) {
        setWindowClientSize(window, int(presentation.backBufferWidth), int(presentation.backBufferHeight));
        // A refused mode change leaves the window as it is; present scales onto whatever the
        // window shows, so the device works either way.
        setWindowFullScreen(window, true);
    } else if (isWindowFullScreen(window)) {
        setWindowFullScreen(window, false);
    }
    // Immediate presents without waiting; every other interval value waits for one refresh.
    setGlSwapInterval(presentation.presentationInterval == kD3dPresentIntervalImmediate ? 0 : 1);
}

// Puts the recorded state back to its starting values, in open and again after each reset. Bound
// textures, stream and shader are forgotten without a release, since the device held no references
// to them.
void D3dDevice::setDefaultState() {
    for (uint32_t i = 0; i < kStages; i++) {
        stages[i] = Stage{};
        stages[i].texCoordIndex = i;
    }
    stages[0].colorOp = kD3dTopModulate;
    stages[0].alphaOp = kD3dTopSelectArg1;
    // Depth testing starts on exactly when the device came with its own depth buffer.
    zEnable = presentation.enableAutoDepthStencil;
    zWrite = true;
    alphaBlend = dither = specular = false;
    lighting = colorVertex = true;
    srcBlend = kD3dBlendOne;
    destBlend = kD3dBlendZero;
    cullMode = kD3dCullCounterClockwise;
    ambient = 0;
    identity(world);
    identity(view);
    identity(projection);
    fvf = 0;
    streamSource = nullptr;
    streamOffset = streamStride = 0;
    pixelShader = nullptr;
    material = D3dMaterial{};
    for (uint32_t i = 0; i < kLights; i++) {
        lights[i] = D3dLight{};
        lightEnabled[i] = false;
    }
    // Everything is marked for sending, and the unit caches get values that match no ordinary
    // state: -1 is neither off nor on, and all ones is no normal combiner key. The next applyStage
    // must therefore issue its calls instead of trusting what OpenGL held before.
    dirty = kDirtyAll;
    for (uint32_t i = 0; i < kStages; i++) {
        unitTexture[i] = 0;
        unitEnabled[i] = -1;
        unitCombine[i] = ~uint64_t(0);
    }
}

// Every path that issues OpenGL calls comes through here first, since several devices may take
// turns with their contexts. The common case, already current, costs one query.
bool D3dDevice::makeCurrent() {
    if (!context)
        return false;
    if (isGlContextCurrent(context))
        return true;
    if (!makeGlContextCurrent(context))
        return false;
    // Making a context current shows the window's own framebuffer; drawing goes on in ours.
    functions->bindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    functions->bindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
    return true;
}

// --- Loss and reset -------------------------------------------------------------------------

void D3dDevice::loseDevice() {
    // Loss by request, which works for a windowed device too: testCooperativeLevel reports it as
    // lost once and from then on asks for a reset.
    health = Health::LostOnce;
}

// Asked before drawing, clearing and presenting. It also notices loss: a full-screen device whose
// window is no longer in front becomes Lost, unless it already waits for a reset. A windowed
// device does not lose itself this way.
bool D3dDevice::operational() {
    if (!presentation.windowed && !isForegroundWindow(window) && health != Health::NeedsReset)
        health = Health::Lost;
    return health == Health::Good;
}

// Moves a lost device along as the caller polls. With a full-screen window in the background each
// call answers lost; the first call after it returns to the front moves Lost to NeedsReset and
// answers not reset, and that answer stays until reset succeeds. LostOnce takes the same road
// without a look at the window.
D3dResult D3dDevice::testCooperativeLevel() {
    switch (health) {
    case Health::LostOnce:
        health = Health::NeedsReset;
        return kD3dErrDeviceLost;
    case Health::NeedsReset:
        return kD3dErrDeviceNotReset;
    default:
        break;
    }
    if (!presentation.windowed && !isForegroundWindow(window)) {
        health = Health::Lost;
        return kD3dErrDeviceLost;
    }
    if (health == Health::Lost) {
        health = Health::NeedsReset;
        return kD3dErrDeviceNotReset;
    }
    return kD3dOk;
}

// Replaces the back buffer and returns all state to its defaults, keeping context and window.
// Textures outside the default pool live on, but have to be bound again.
D3dResult D3dDevice::reset(D3dPresentParameters* parameters) {
    if (!parameters)
        return kD3dErrInvalidCall;
    // A device still Lost or LostOnce is turned away: the caller has to poll testCooperativeLevel
    // until it answers not reset. A full-screen window in the background is refused too, unless a
    // reset is already due.
    if (health == Health::Lost || health == Health::LostOnce ||
        (!presentation.windowed && !isForegroundWindow(window) && health != Health::NeedsReset))
        return kD3dErrDeviceLost;
    // Whatever is not re-made by the reset must be gone first.
    bool held = liveDefaultPool > 0 || (backBuffer && backBuffer->references > 1) ||
                (autoDepth && autoDepth->references > 1);
    // The device itself accounts for one reference to each of its surfaces, so a count above one
    // means an outside holder. A refused reset leaves the device in NeedsReset, and drawing stays
    // off until a later reset succeeds, even if it was healthy before.
    if (held || !makeCurrent()) {
        health = Health::NeedsReset;
        return kD3dErrInvalidCall;
    }
    inScene = false;
    releaseSwapSurfaces();
    presentation = *parameters;
    // The window stays the one the device was opened on, whatever the new parameters name, because
    // the context was made for it.
    presentation.deviceWindow = window;
    // The old buffers are gone by now, so after a failure the device has no target at all.
    // NeedsReset keeps draws away from it and allows another try with other parameters.
    if (!makeSwapSurfaces()) {
        health = Health::NeedsReset;
        return kD3dErrOutOfVideoMemory;
    }
    parameters->backBufferFormat = presentation.backBufferFormat;
    applyPresentation();
    setDefaultState();
    // Bound at once rather than at the next draw, so that the black clear lands in the new back
    // buffer.
    bindTargets();
    applyViewport();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    health = Health::Good;
    return kD3dOk;
}

// --- Frame ----------------------------------------------------------------------------------

D3dResult D3dDevice::beginScene() {
    // The flag guards against nested scenes and against presenting inside one; the draw calls do
    // not look at it.
    if (inScene)
        return kD3dErrInvalidCall;
    inScene = true;
    return kD3dOk;
}

D3dResult D3dDevice::endScene() {
    if (!inScene)
        return kD3dErrInvalidCall;
    inScene = false;
    return kD3dOk;
}

// Copies the back buffer to the window's framebuffer and swaps. The read framebuffer borrows the
// back buffer's texture for the copy, so a texture that is the current render target stays
// attached for drawing.
D3dResult D3dDevice::present() {
    if (inScene)
        return kD3dErrInvalidCall;
    if (!operational())
        return kD3dErrDeviceLost;
    if (!makeCurrent() || !backBuffer)
        return kD3dErrInvalidCall;
    int drawableWidth = 0, drawableHeight = 0;
    getGlDrawableSize(window, drawableWidth, drawableHeight);
    // A 640 by 480 buffer in a 1280 by 960 window is copied from (0, 0)-(640, 480) to (0,
    // 960)-(1280, 0): the reversed heights turn the rows over, and the difference in size selects
    // linear filtering. Equal sizes copy texel for texel.
    GLint w = GLint(backBuffer->width), h = GLint(backBuffer->height);
    const D3dGlFunctions& gl = *functions;
    gl.framebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBuffer->glName, 0);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A blit is cut by the scissor, which still holds the viewport in back buffer coordinates and
    // would leave part of the window untouched.
    glDisable(GL_SCISSOR_TEST);
    // Our surfaces hold the top row first; the window's framebuffer the bottom row.
    gl.blitFramebuffer(0, 0, w, h, 0, drawableHeight, drawableWidth, 0, GL_COLOR_BUFFER_BIT,
                       (w == drawableWidth && h == drawableHeight) ? GL_NEAREST : GL_LINEAR);
    glEnable(GL_SCISSOR_TEST);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    // The swap concerns the window's buffers alone. The back buffer is a texture of the device, so
    // its picture is still there for the next frame.
    swapGlBuffers(context);
    return kD3dOk;
}

// Clears colour, depth and stencil as the flags ask, inside the viewport and, if given, inside
// each rectangle. A lost device answers success without doing anything, as the draw calls do, so a
// game loop learns of the loss from present or testCooperativeLevel.
D3dResult D3dDevice::clear(uint32_t count, const D3dRect* rects, uint32_t flags, uint32_t color, float z,
                           uint32_t stencil) {
    if (!operational())
        return kD3dOk;
    if (!makeCurrent())
        return kD3dErrInvalidCall;
    // Brought up to date first: what is attached decides which buffers can be cleared, and the
    // scissor set with the viewport decides where.
    if (dirty & kDirtyTargets)
        bindTargets();
    if (dirty & kDirtyViewport)
        applyViewport();
    GLbitfield mask = 0;
    if (flags & kD3dClearTarget) {
        // The colour is packed as alpha, red, green, blue from the top byte down: 0xFFFF8000
        // becomes red 1, green 128 / 255 or about 0.5, blue 0 and alpha 1.
        glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                     float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & kD3dClearZBuffer) && attachedDepth) {
        // A depth clear obeys the depth write mask, so the mask is opened here and put back as
        // zWrite wants it at the end.
        glDepthMask(GL_TRUE);
        glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & kD3dClearStencil) && attachedDepthHasStencil) {
        glStencilMask(0xFF);
        glClearStencil(GLint(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask == 0)
        return kD3dOk;
    // Without rectangles one clear does it, since the scissor already covers exactly the viewport.
    if (count == 0 || !rects) {
        glClear(mask);
    } else {
        for (uint32_t i = 0; i < count; i++) {
            // Each rectangle is cut down to the viewport: with a viewport from 100 to 300, a
            // rectangle from 50 to 200 clears 100 to 200. What comes out empty is skipped, as a
            // negative scissor size would be an error.
            int32_t left = std::max(rects[i].left, int32_t(viewport.x));
            int32_t top = std::max(rects[i].top, int32_t(viewport.y));
            int32_t right = std::min(rects[i].right, int32_t(viewport.x + viewport.width));
            int32_t bottom = std::min(rects[i].bottom, int32_t(viewport.y + viewport.height));
            if (left >= right || top >= bottom)
                continue;
            // No turning over of y is needed: row 0 of our surfaces is the top row, and OpenGL
            // counts the scissor from row 0.
            glScissor(left, top, right - left, bottom - top);
            glClear(mask);
        }
        // The viewport's scissor has to be put back here, because applyViewport will not run again
        // until the viewport changes.
        glScissor(GLint(viewport.x), GLint(viewport.y), GLsizei(viewport.width), GLsizei(viewport.height));
    }
    if (mask & GL_DEPTH_BUFFER_BIT)
        glDepthMask(zWrite ? GL_TRUE : GL_FALSE);
    return kD3dOk;
}

// --- Targets and viewport -------------------------------------------------------------------

D3dResult D3dDevice::setViewport(const D3dViewport* value) {
    // The rectangle must have a size and lie within the current render target; a refused one
    // leaves the old viewport in force. Since setRenderTarget resets the viewport, a caller sets
    // the target first.
    if (!value || !renderTarget)
        return kD3dErrInvalidCall;
    uint32_t tw = renderTarget->width, th = renderTarget->height;
    if (value->width == 0 || value->height == 0 || value->x + value->width > tw ||
        value->y + value->height > th)
        return kD3dErrInvalidCall;
    viewport = *value;
    dirty |= kDirtyViewport;
    return kD3dOk;
}

D3dResult D3dDevice::getViewport(D3dViewport* value) const {
    if (!value)
        return kD3dErrInvalidCall;
    *value = viewport;
    return kD3dOk;
}

D3dResult D3dDevice::getBackBuffer(uint32_t swapChain, uint32_t index, D3dBackBufferType,
                                   D3dSurface** surface) {
    if (!surface || swapChain != 0 || index != 0 || !backBuffer)
        return kD3dErrInvalidCall;
    // The caller gets a reference of its own. Until it is released reset refuses to run, since it
    // counts holders besides the device.
    backBuffer->addRef();
    *surface = backBuffer;
    return kD3dOk;
}

// Hands out the surface bound now, which need not be the one made with the back buffer, with a
// reference for the caller. With none bound the result is not found and the pointer null.
D3dResult D3dDevice::getDepthStencilSurface(D3dSurface** surface) {
    if (!surface)
        return kD3dErrInvalidCall;
    *surface = nullptr;
    if (!depthStencil)
        return kD3dErrNotFound;
    depthStencil->addRef();
    *surface = depthStencil;
    return kD3dOk;
}

// Takes colour surfaces only, and a texture's level only if the texture was made for rendering. No
// reference is taken: if the surface or its texture dies while bound, resourceDestroyed puts the
// back buffer in its place.
D3dResult D3dDevice::setRenderTarget(uint32_t index, D3dSurface* surface) {
    if (index != 0 || !surface || !surface->isColor())
        return kD3dErrInvalidCall;
    if (surface->getKind() == D3dSurface::Kind::TextureLevel &&
        !(surface->getContainer()->getUsage() & kD3dUsageRenderTarget))
        return kD3dErrInvalidCall;
    renderTarget = surface;
    // The viewport becomes the whole of the new target.
    viewport = D3dViewport{0, 0, surface->width, surface->height, 0, 1};
    dirty |= kDirtyTargets | kDirtyViewport;
    return kD3dOk;
}

// Null is allowed and leaves drawing without a depth buffer. The size is not judged here but in
// bindTargets, when the colour target in use is known.
D3dResult D3dDevice::setDepthStencilSurface(D3dSurface* surface) {
    if (surface && surface->isColor())
        return kD3dErrInvalidCall;
    depthStencil = surface;
    dirty |= kDirtyTargets;
    return kD3dOk;
}

uint32_t D3dDevice::targetHeight() const {
    return renderTarget ? renderTarget->height : 0;
}

// Brings the draw framebuffer in line with the recorded targets. The names last attached are
// remembered and compared, so the costly attachment calls are made on a change alone; ~0u in that
// memory matches nothing and forces them.
void D3dDevice::bindTargets() {
    const D3dGlFunctions& gl = *functions;
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    uint32_t color = renderTarget ? renderTarget->getGlName() : 0;
    uint32_t level = renderTarget ? renderTarget->getLevel() : 0;
    if (color != attachedColor) {
        gl.framebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color,
                                GLint(level));
        attachedColor = color;
    }
    // Closes the alpha channel for a back buffer whose format has no alpha, so that the stored one
    // survives drawing and clearing. Other targets get it opened again.
    bool writable = !(backBufferPaddedAlpha && renderTarget == backBuffer);
    if (writable != alphaWritable) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, writable ? GL_TRUE : GL_FALSE);
        alphaWritable = writable;
    }
    // A depth buffer smaller than the target is left out rather than cutting the target down.
    uint32_t depth = 0;
    bool stencil = false;
    if (depthStencil && renderTarget && depthStencil->width >= renderTarget->width &&
        depthStencil->height >= renderTarget->height) {
        depth = depthStencil->getGlName();
        GLenum internalFormat = 0;
        d3dGlDepthFormat(depthStencil->getFormat(), internalFormat, stencil);
    }
    if (depth != attachedDepth || stencil != attachedDepthHasStencil) {
        // Clears both the depth and the stencil point before attaching. Going from D24S8 to D16
        // sets the depth point alone, and the old stencil buffer would stay behind with it.
        gl.framebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl.framebufferRenderbuffer(GL_DRAW_FRAMEBUFFER,
                                   stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                   GL_RENDERBUFFER, depth);
        attachedDepth = depth;
        attachedDepthHasStencil = stencil;
    }
    dirty &= ~uint32_t(kDirtyTargets);
}

void D3dDevice::applyViewport() {
    // Nothing is drawn or cleared outside the viewport.
    glViewport(GLint(viewport.x), GLint(viewport.y), GLsizei(viewport.width), GLsizei(viewport.height));
    glScissor(GLint(viewport.x), GLint(viewport.y), GLsizei(viewport.width), GLsizei(viewport.height));
    // The depth range takes the viewport's own limits, so the 0 to 1 depth of this interface lands
    // between minZ and maxZ.
    glDepthRange(viewport.minZ, viewport.maxZ);
    dirty &= ~uint32_t(kDirtyViewport);
    // The half-pixel move in the projection is scaled by the viewport's size, so the matrices
    // depend on it.
    dirty |= kDirtyTransforms;
}

// --- Resources ------------------------------------------------------------------------------

void D3dDevice::resourceCreated(D3dResource* resource) {
    // The bytes feed the budget that videoBytesFree reports. Resources of the default pool are
    // also counted by number, because reset refuses to run while one of them is alive.
    videoBytesUsed += resource->getVideoBytes();
    if (resource->getPool() == D3dPool::Default)
        liveDefaultPool++;
}

// Undoes the count and then drops each binding to the dying object. This is what allows the
// setters to keep plain pointers: a bound resource may be released at any time.
void D3dDevice::resourceDestroyed(D3dResource* resource) {
    // Held at zero, since the unsigned count would otherwise wrap round and use up the whole
    // budget.
    videoBytesUsed -= std::min(videoBytesUsed, resource->getVideoBytes());
    if (resource->getPool() == D3dPool::Default && liveDefaultPool > 0)
        liveDefaultPool--;
    // Nothing bound may keep pointing at it.
    for (Stage& stage : stages)
        if (stage.texture == resource) {
            stage.texture = nullptr;
            dirty |= kDirtyStage0 << uint32_t(&stage - stages);
        }
    if (streamSource == resource)
        streamSource = nullptr;
    if (pixelShader == resource) {
        pixelShader = nullptr;
        dirty |= kDirtyShader;
    }
    // A texture is bound as a target through one of its surfaces, so the surface's container is
    // compared as well. The back buffer takes over with a viewport of its whole size; during
    // tear-down there may be none, and then no target is left.
    if (renderTarget && (renderTarget == resource || renderTarget->getContainer() == resource)) {
        renderTarget = backBuffer;
        if (backBuffer)
            viewport = D3dViewport{0, 0, backBuffer->width, backBuffer->height, 0, 1};
        dirty |= kDirtyTargets | kDirtyViewport;
    }
    if (depthStencil == resource) {
        depthStencil = autoDepth;
        dirty |= kDirtyTargets;
    }
    // A deleted texture or buffer may have been attached: let the next draw attach again.
    attachedColor = attachedDepth = ~0u;
    dirty |= kDirtyTargets;
    // OpenGL gives deleted names out again, and a new texture with a cached name would never be
    // bound. ~0u is no name in use, so each unit binds afresh.
    for (uint32_t i = 0; i < kStages; i++)
        unitTexture[i] = ~0u;
}

// Checks the request, weighs it against the budget, then makes storage for every level. A texture
// in system memory gets no OpenGL object and no share of the budget; it serves as a destination
// for getRenderTargetData.
D3dResult D3dDevice::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                   D3dFormat format, D3dPool pool, D3dTexture** texture) {
    if (!texture || width == 0 || height == 0)
        return kD3dErrInvalidCall;
    *texture = nullptr;
    bool renderTargetUsage = (usage & kD3dUsageRenderTarget) != 0;
    if (!D3dAdapter::isTextureFormat(format) ||
        (renderTargetUsage && !D3dAdapter::isRenderTargetFormat(format)))
        return kD3dErrInvalidCall;
    if (renderTargetUsage && pool != D3dPool::Default)
        return kD3dErrInvalidCall;
    if (width > D3dAdapter::maxTextureSize() || height > D3dAdapter::maxTextureSize())
        return kD3dErrInvalidCall;
    if (d3dAdapterSettings().squareTexturesOnly && width != height)
        return kD3dErrInvalidCall;
    uint32_t most = levelsFor(width, height);
    // Zero levels asks for the full chain, and a longer one than the size allows is cut: 256 by
    // 256 has at most 9.
    if (levels == 0 || levels > most)
        levels = most;
    uint64_t bytes = pool == D3dPool::SystemMemory ? 0 : textureBytes(width, height, levels, format);
    // Only the default pool is refused for lack of budget. A managed texture counts its bytes but
    // is let through.
    if (pool == D3dPool::Default && bytes > D3dAdapter::videoBytesFree())
        return kD3dErrOutOfVideoMemory;
    if (pool != D3dPool::SystemMemory && !makeCurrent())
        return kD3dErrNotAvailable;
    auto* made = new D3dTexture(this, width, height, levels, usage, format, pool, bytes);
    if (pool != D3dPool::SystemMemory) {
        // A managed texture starts cleared; its texels are not kept beside it (its first level
        // is the largest, so one buffer of zeros serves every level). Asked of the system zeroed,
        // a large buffer's pages are never written before OpenGL reads them.
        std::unique_ptr<uint8_t, decltype(&std::free)> zeros(nullptr, &std::free);
        if (pool == D3dPool::Managed) {
            zeros.reset(
                static_cast<uint8_t*>(std::calloc(size_t(made->level(0).pitch) * made->level(0).height, 1)));
            if (!zeros) {
                made->release();
                return kD3dErrOutOfMemory;
            }
        }
        D3dGlFormat layout;
        d3dGlFormat(format, layout);
        // Older errors are taken out first, so an error found after the loop belongs to this
        // texture.
        while (glGetError() != GL_NO_ERROR) {
        }
        GLuint name = 0;
        glGenTextures(1, &name);
        bindTextureForUpdate(name);
        // A chain shorter than the full one would count as incomplete with OpenGL's default
        // maximum level, and such a texture does not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
        for (uint32_t i = 0; i < levels; i++) {
            const D3dTexture::Level& level = made->level(i);
            // For the default pool the pointer is null: storage is reserved and its content is
            // undefined. A managed texture reads the zeros here.
            glTexImage2D(GL_TEXTURE_2D, GLint(i), GLint(layout.internalFormat), GLsizei(level.width),
                         GLsizei(level.height), 0, layout.format, layout.type, zeros.get());
        }
        // Stored before the error check, so the object released on failure already carries its
        // name.
        made->glName = name;
        if (glGetError() != GL_NO_ERROR) {
            made->release();
            return kD3dErrOutOfVideoMemory;
        }
        // A new target starts transparent black rather than with whatever memory held.
        if (renderTargetUsage)
            clearNewColorTexture(name, 0, 0, 0, 0);
    }
    *texture = made;
    return kD3dOk;
}

// Fills a fresh texture by way of the read framebuffer, borrowed as the draw framebuffer. The
// attachments of the real draw framebuffer, and what bindTargets remembers of them, stay as they
// are. The texture is detached again at the end.
void D3dDevice::clearNewColorTexture(uint32_t name, float r, float g, float b, float a) {
    const D3dGlFunctions& gl = *functions;
    gl.framebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, readFramebuffer);
    gl.framebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    // The scissor would limit the clear to the current viewport, and a closed alpha mask would
    // leave alpha undefined; both are opened for the clear and put back afterwards.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    // Goes back to what bindTargets last set, since it does not repeat the call while
    // alphaWritable is unchanged.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, alphaWritable ? GL_TRUE : GL_FALSE);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    gl.framebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
}

// Makes a renderbuffer, not a texture, so depth made here can be attached but not sampled. The
// unnamed parameters are accepted and ignored.
D3dResult D3dDevice::createDepthStencilSurface(uint32_t width, uint32_t height, D3dFormat format, uint32_t,
                                               uint32_t, bool, D3dSurface** surface) {
    if (!surface || width == 0 || height == 0)
        return kD3dErrInvalidCall;
    *surface = nullptr;
    GLenum internalFormat = 0;
    bool stencil = false;
    if (!d3dGlDepthFormat(format, internalFormat, stencil))
        return kD3dErrInvalidCall;
    uint64_t bytes = uint64_t(width) * height * depthBytes(format);
    // Depth surfaces belong to the default pool and must fit the budget: 640 by 480 in D16 needs
    // 614,400 bytes.
    if (bytes > D3dAdapter::videoBytesFree())
        return kD3dErrOutOfVideoMemory;
    if (!makeCurrent())
        return kD3dErrNotAvailable;
    auto* made = new D3dSurface(this, D3dSurface::Kind::DepthStencil, format, width, height, D3dPool::Default,
                                bytes, true);
    GLuint buffer = 0;
    functions->genRenderbuffers(1, &buffer);
    functions->bindRenderbuffer(GL_RENDERBUFFER, buffer);
    functions->renderbufferStorage(GL_RENDERBUFFER, internalFormat, GLsizei(width), GLsizei(height));
    functions->bindRenderbuffer(GL_RENDERBUFFER, 0);
    made->glName = buffer;
    *surface = made;
    return kD3dOk;
}

// Needs no context, since no OpenGL object is made here: drawPrimitive hands the buffer's memory
// to OpenGL directly. A buffer in the default pool must still fit the budget.
D3dResult D3dDevice::createVertexBuffer(uint32_t length, uint32_t usage, uint32_t format, D3dPool pool,
                                        D3dVertexBuffer** buffer) {
    if (!buffer || length == 0)
        return kD3dErrInvalidCall;
    *buffer = nullptr;
    if (pool == D3dPool::Default && length > D3dAdapter::videoBytesFree())
        return kD3dErrOutOfVideoMemory;
    *buffer = new D3dVertexBuffer(this, length, usage, format, pool);
    return kD3dOk;
}

D3dResult D3dDevice::createQuery(D3dQueryType type, D3dQuery** query) {
    // The kind is judged before the pointer, so an unsupported kind is refused even when the
    // caller is just asking with a null pointer.
    if (type != D3dQueryType::Event)
        return kD3dErrNotAvailable;
    if (!query) // asking whether the kind exists
        return kD3dOk;
    *query = new D3dQuery(this, type);
    return kD3dOk;
}

// Translates the byte code to the text of an ARB fragment program and lets the driver compile it
// at once, so a bad shader fails here and not at its first draw. The size must be a whole number
// of 32-bit words, two at the least.
D3dResult D3dDevice::createPixelShader(const uint8_t* program, uint32_t size, D3dPixelShader** shader) {
    if (!shader || !program || size < 8 || size % 4 != 0)
        return kD3dErrInvalidCall;
    *shader = nullptr;
    // The byte code is the devices' own; over OpenGL it becomes the same fragment program.
    std::vector<uint32_t> tokens(size / 4);
    // Copied into words first, as the caller's bytes need not be aligned for 32-bit reads.
    std::memcpy(tokens.data(), program, size);
    std::string text;
    if (!d3dPixelShaderToArb(tokens.data(), tokens.size(), text))
        return kD3dErrInvalidCall;
    if (!functions->fragmentPrograms)
        return kD3dErrNotAvailable;
    if (!makeCurrent())
        return kD3dErrNotAvailable;
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    functions->genPrograms(1, &name);
    functions->bindProgram(GL_FRAGMENT_PROGRAM_ARB, name);
    functions->programString(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()),
                             text.c_str());
    GLint errorAt = -1;
    // The driver reports the place of the first error in the text, or -1 if it took the program
    // whole.
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorAt);
    bool compiled = glGetError() == GL_NO_ERROR && errorAt == -1;
    // Compiling replaced the bound program. The current shader is not marked dirty, so its program
    // has to be bound again here, on success and failure alike.
    functions->bindProgram(GL_FRAGMENT_PROGRAM_ARB, pixelShader ? pixelShader->getGlName() : 0);
    if (!compiled) {
        functions->deletePrograms(1, &name);
        return kD3dErrInvalidCall;
    }
    *shader = new D3dPixelShader(this, name);
    return kD3dOk;
}

// Binds a texture for uploading, always on unit 0, and keeps the unit cache truthful about it.
// Stage 0 is marked so that the next draw binds its own texture again.
void D3dDevice::bindTextureForUpdate(uint32_t name) {
    functions->activeTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    unitTexture[0] = name;
    // Unit 0 holds this texture now, whatever stage 0 wants.
    dirty |= kDirtyStage0;
}

// Copies a whole colour surface into memory laid out with the given pitch. The read framebuffer is
// attached to the surface just for this, so reading works whatever is the render target. False
// means the surface has no colour, no storage, or no context to read it in.
bool D3dDevice::readColorSurface(D3dSurface* surface, uint8_t* memory, uint32_t pitch) {
    D3dGlFormat layout;
    if (!surface || !surface->isColor() || !d3dGlFormat(surface->getFormat(), layout) || !makeCurrent())
        return false;
    uint32_t name = surface->getGlName();
    if (!name)
        return false;
    const D3dGlFunctions& gl = *functions;
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
    gl.framebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name,
                            GLint(surface->getLevel()));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL counts the row length in texels: a pitch of 1024 bytes at four bytes a texel is 256.
    // A pitch wider than the surface leaves the gap at each row's end untouched.
    glPixelStorei(GL_PACK_ROW_LENGTH, GLint(pitch / d3dFormatBytes(surface->getFormat())));
    // Rows come top first: our surfaces hold them so.
    glReadPixels(0, 0, GLsizei(surface->width), GLsizei(surface->height), layout.format, layout.type, memory);
    // Zero means tightly packed rows again, which is OpenGL's default.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl.framebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    return true;
}

// The counterpart of readColorSurface: uploads memory over the whole of a surface, at its own
// level of the texture. Without a surface, a colour format or a context it does nothing.
void D3dDevice::writeColorSurface(D3dSurface* surface, const uint8_t* memory, uint32_t pitch) {
    D3dGlFormat layout;
    if (!surface || !surface->isColor() || !d3dGlFormat(surface->getFormat(), layout) || !makeCurrent())
        return;
    std::vector<uint8_t> opaque;
    if (backBufferPaddedAlpha && surface == backBuffer) {
        // The unused byte must not become alpha in the four-channel storage.
        opaque.resize(size_t(pitch) * surface->height);
        // Takes pitch times height bytes, so the caller's memory must cover the last row to its
        // full pitch too. The copy leaves the caller's own texels unchanged.
        std::memcpy(opaque.data(), memory, opaque.size());
        for (uint32_t y = 0; y < surface->height; y++)
            for (uint32_t x = 0; x < surface->width; x++)
                opaque[size_t(y) * pitch + size_t(x) * 4 + 3] = 0xFF;
        memory = opaque.data();
    }
    bindTextureForUpdate(surface->getGlName());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pitch / d3dFormatBytes(surface->getFormat())));
    glTexSubImage2D(GL_TEXTURE_2D, GLint(surface->getLevel()), 0, 0, GLsizei(surface->width),
                    GLsizei(surface->height), layout.format, layout.type, memory);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Reads a target back into a texture in system memory. Format and size must match exactly, as
// nothing is converted or scaled. Arguments are checked before the health of the device, so a
// wrong call is reported as such even on a lost one.
D3dResult D3dDevice::getRenderTargetData(D3dSurface* source, D3dSurface* destination) {
    if (!source || !destination || !source->isColor() ||
        destination->getKind() != D3dSurface::Kind::TextureLevel)
        return kD3dErrInvalidCall;
    D3dTexture* texture = destination->getContainer();
    if (texture->getPool() != D3dPool::SystemMemory || destination->getFormat() != source->getFormat() ||
        destination->width != source->width || destination->height != source->height)
        return kD3dErrInvalidCall;
    if (source->getKind() == D3dSurface::Kind::TextureLevel &&
        source->getContainer()->getPool() != D3dPool::Default)
        return kD3dErrInvalidCall;
    if (!operational())
        return kD3dErrDeviceLost;
    // The texels go straight into the destination level's own memory, with its own pitch.
    D3dTexture::Level& level = texture->level(destination->getLevel());
    return readColorSurface(source, level.texels.data(), level.pitch) ? kD3dOk : kD3dErrInvalidCall;
}

uint32_t D3dDevice::getAvailableTextureMem() const {
    // The budget is 64 bits wide and the answer 32: with 6 GB free the result is 0xFFFFFFFF
    // instead of the remainder.
    return uint32_t(std::min<uint64_t>(D3dAdapter::videoBytesFree(), 0xFFFFFFFFu));
}

D3dResult D3dDevice::getCreationParameters(D3dDeviceCreationParameters* parameters) const {
    if (!parameters)
        return kD3dErrInvalidCall;
    *parameters = creation;
    return kD3dOk;
}

D3dResult D3dDevice::getDeviceCaps(D3dCaps* caps) const {
    return D3dAdapter::getCaps(caps);
}

// --- State ----------------------------------------------------------------------------------

D3dResult D3dDevice::setStreamSource(uint32_t stream, D3dVertexBuffer* buffer, uint32_t offset,
                                     uint32_t stride) {
    // There is one vertex stream. Buffer, offset and stride are read when drawPrimitive runs, so
    // no dirty bit is needed, and the range is checked there.
    if (stream != 0)
        return kD3dErrInvalidCall;
    streamSource = buffer;
    streamOffset = offset;
    streamStride = stride;
    return kD3dOk;
}

D3dResult D3dDevice::setFVF(uint32_t format) {
    // Raises no dirty bit: each draw passes the format on to applyState and drawArrays.
    fvf = format;
    return kD3dOk;
}

// The interface has eight stages, of which kStages are carried out. The others are accepted and
// ignored, so code that resets all eight works. A null texture switches the stage's texturing off
// at the next draw.
D3dResult D3dDevice::setTexture(uint32_t stage, D3dTexture* texture) {
    if (stage >= 8)
        return kD3dErrInvalidCall;
    if (stage >= kStages)
        return kD3dOk;
    if (stages[stage].texture != texture) {
        stages[stage].texture = texture;
        dirty |= kDirtyStage0 << stage;
    }
    return kD3dOk;
}

// Records without a dirty bit, because applySampling compares these five values with those of the
// texture at every draw. Their places are fixed: wrap in u and v, then magnifying, minifying and
// mipmap filter.
D3dResult D3dDevice::setSamplerState(uint32_t sampler, D3dSamplerState state, uint32_t value) {
    if (sampler >= 8)
        return kD3dErrInvalidCall;
    if (sampler >= kStages)
        return kD3dOk;
    uint32_t* sampling = stages[sampler].sampling;
    switch (state) {
    case D3dSamplerState::AddressU:
        sampling[0] = value;
        break;
    case D3dSamplerState::AddressV:
        sampling[1] = value;
        break;
    case D3dSamplerState::MagFilter:
        sampling[2] = value;
        break;
    case D3dSamplerState::MinFilter:
        sampling[3] = value;
        break;
    case D3dSamplerState::MipFilter:
        sampling[4] = value;
        break;
    }
    return kD3dOk;
}

D3dResult D3dDevice::setTextureStageState(uint32_t stage, D3dStageState state, uint32_t value) {
    if (stage >= 8)
        return kD3dErrInvalidCall;
    if (stage >= kStages)
        return kD3dOk;
    Stage& s = stages[stage];
    switch (state) {
    case D3dStageState::ColorOp:
        s.colorOp = value;
        break;
    case D3dStageState::ColorArg1:
        s.colorArg1 = value;
        break;
    case D3dStageState::ColorArg2:
        s.colorArg2 = value;
        break;
    case D3dStageState::AlphaOp:
        s.alphaOp = value;
        break;
    case D3dStageState::AlphaArg1:
        s.alphaArg1 = value;
        break;
    case D3dStageState::AlphaArg2:
        s.alphaArg2 = value;
        break;
    case D3dStageState::TexCoordIndex:
        // The upper half can carry flags for generated coordinates; the lower half, kept here, is
        // the number of the set.
        s.texCoordIndex = value & 0xFFFF;
        break;
    // The older interface sets sampling as stage states.
    case D3dStageState::AddressU:
        return setSamplerState(stage, D3dSamplerState::AddressU, value);
    case D3dStageState::AddressV:
        return setSamplerState(stage, D3dSamplerState::AddressV, value);
    case D3dStageState::MagFilter:
        return setSamplerState(stage, D3dSamplerState::MagFilter, value);
    case D3dStageState::MinFilter:
        return setSamplerState(stage, D3dSamplerState::MinFilter, value);
    case D3dStageState::MipFilter:
        return setSamplerState(stage, D3dSamplerState::MipFilter, value);
    }
    // Reached by the combiner states and the coordinate index. The sampling states have returned
    // above, needing no mark.
    dirty |= kDirtyStage0 << stage;
    return kD3dOk;
}

// Each state marks the group that depends on it, so a changed blend factor does not send the
// lights again. A state that is not listed is refused and nothing changes.
D3dResult D3dDevice::setRenderState(D3dRenderState state, uint32_t value) {
    switch (state) {
    case D3dRenderState::ZEnable:
        zEnable = value != 0;
        dirty |= kDirtyRaster;
        break;
    case D3dRenderState::ZWriteEnable:
        zWrite = value != 0;
        dirty |= kDirtyRaster;
        break;
    case D3dRenderState::SrcBlend:
        srcBlend = value;
        dirty |= kDirtyBlend;
        break;
    case D3dRenderState::DestBlend:
        destBlend = value;
        dirty |= kDirtyBlend;
        break;
    case D3dRenderState::CullMode:
        cullMode = value;
        dirty |= kDirtyRaster;
        break;
    case D3dRenderState::DitherEnable:
        dither = value != 0;
        break;
    case D3dRenderState::AlphaBlendEnable:
        alphaBlend = value != 0;
        dirty |= kDirtyBlend;
        break;
    case D3dRenderState::SpecularEnable:
        specular = value != 0;
        break;
    case D3dRenderState::Lighting:
        lighting = value != 0;
        dirty |= kDirtyLighting;
        break;
    case D3dRenderState::Ambient:
        ambient = value;
        dirty |= kDirtyLighting;
        break;
    case D3dRenderState::ColorVertex:
        colorVertex = value != 0;
        dirty |= kDirtyLighting;
        break;
    default:
        return kD3dErrInvalidCall;
    }
    return kD3dOk;
}

D3dResult D3dDevice::setTransform(D3dTransform kind, const float matrix[16]) {
    if (!matrix)
        return kD3dErrInvalidCall;
    float* target = kind == D3dTransform::World ? world : kind == D3dTransform::View ? view : projection;
    // An unknown kind has picked the projection above, and this check turns it away before
    // anything is copied.
    if (kind != D3dTransform::World && kind != D3dTransform::View && kind != D3dTransform::Projection)
        return kD3dErrInvalidCall;
    std::memcpy(target, matrix, sizeof(float) * 16);
    // Lighting is marked as well, because lights are placed through the view matrix and keep the
    // position computed when they were sent.
    dirty |= kDirtyTransforms | kDirtyLighting;
    return kD3dOk;
}

D3dResult D3dDevice::setPixelShader(D3dPixelShader* shader) {
    // Null goes back to the fixed stages. No reference is taken; resourceDestroyed clears the
    // pointer when the shader dies.
    pixelShader = shader;
    dirty |= kDirtyShader;
    return kD3dOk;
}

// Keeps a copy of up to 32 constants of four floats and sends them at once. They go to the program
// environment, which all fragment programs of a context share, so they hold across a change of
// shader and need no dirty bit.
D3dResult D3dDevice::setPixelShaderConstantF(uint32_t start, const float* values, uint32_t count) {
    if (!values || start + count > 32)
        return kD3dErrInvalidCall;
    std::memcpy(shaderConstants[start], values, sizeof(float) * 4 * count);
    if (functions->fragmentPrograms && makeCurrent())
        for (uint32_t i = 0; i < count; i++)
            functions->programEnvParameter4fv(GL_FRAGMENT_PROGRAM_ARB, start + i, shaderConstants[start + i]);
    return kD3dOk;
}

D3dResult D3dDevice::setMaterial(const D3dMaterial* value) {
    if (!value)
        return kD3dErrInvalidCall;
    material = *value;
    dirty |= kDirtyLighting;
    return kD3dOk;
}

D3dResult D3dDevice::setLight(uint32_t index, const D3dLight* light) {
    // The values are kept whether or not the light is on; lightEnable decides that apart, so both
    // may be called in either order.
    if (!light || index >= kLights)
        return kD3dErrInvalidCall;
    lights[index] = *light;
    dirty |= kDirtyLighting;
    return kD3dOk;
}

D3dResult D3dDevice::lightEnable(uint32_t index, bool enable) {
    if (index >= kLights)
        return kD3dErrInvalidCall;
    lightEnabled[index] = enable;
    dirty |= kDirtyLighting;
    return kD3dOk;
}

// --- Applying the state ---------------------------------------------------------------------

void D3dDevice::applyBlend() {
    if (alphaBlend) {
        glEnable(GL_BLEND);
        glBlendFunc(glBlendFactor(srcBlend), glBlendFactor(destBlend));
    } else {
        glDisable(GL_BLEND);
    }
}

void D3dDevice::applyRasterState() {
    // Our surfaces keep the top row first, so the orientation seen on the screen is the one
    // OpenGL computes: a triangle clockwise on the screen is counter-clockwise to it.
    if (cullMode == kD3dCullNone) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        // Front faces are thus the triangles clockwise on the screen. Culling the
        // counter-clockwise ones drops OpenGL's back faces, and the other mode drops the front
        // faces.
        glCullFace(cullMode == kD3dCullCounterClockwise ? GL_BACK : GL_FRONT);
    }
    // Without a depth buffer, or with the ~0u that asks for a new attachment, depth testing stays
    // off whatever zEnable says.
    bool depthAttached = attachedDepth != 0 && attachedDepth != ~0u;
    if (zEnable && depthAttached)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(zWrite ? GL_TRUE : GL_FALSE);
}

// Sends one stage to its texture unit, comparing with what the unit last got. Enabling, binding
// and combiner have a cache each, so a mere change of texture costs a single bind.
void D3dDevice::applyStage(uint32_t index) {
    const Stage& stage = stages[index];
    bool active = true;
    // A disabled operation ends the chain, so this stage is active only if neither it nor any
    // before it is disabled.
    for (uint32_t i = 0; i <= index; i++)
        if (stages[i].colorOp == kD3dTopDisable)
            active = false;
    // A stage without a texture passes on what it gets: untextured draws show their colour.
    bool enabled = active && stage.texture != nullptr && stage.texture->getGlName() != 0;
    functions->activeTexture(GLenum(GL_TEXTURE0 + index));
    if (int8_t(enabled) != unitEnabled[index]) {
        if (enabled)
            glEnable(GL_TEXTURE_2D);
        else
            glDisable(GL_TEXTURE_2D);
        unitEnabled[index] = int8_t(enabled);
    }
    // The binding and combiner of a unit that is off are left alone; their caches still say what
    // the unit holds and are compared when it comes on again.
    if (!enabled)
        return;
    uint32_t name = stage.texture->getGlName();
    if (unitTexture[index] != name) {
        glBindTexture(GL_TEXTURE_2D, name);
        unitTexture[index] = name;
    }
    // Packs the six values into one key of eight bits each, the colour operation lowest and the
    // second alpha argument in bits 40 to 47, so one comparison covers the whole combiner.
    uint64_t combine = uint64_t(stage.colorOp) | uint64_t(stage.colorArg1) << 8 |
                       uint64_t(stage.colorArg2) << 16 | uint64_t(stage.alphaOp) << 24 |
                       uint64_t(stage.alphaArg1) << 32 | uint64_t(stage.alphaArg2) << 40;
    if (combine != unitCombine[index]) {
        GLenum function, source0, source1;
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        combineOf(stage.colorOp, stage.colorArg1, stage.colorArg2, function, source0, source1);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GLint(function));
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GLint(source0));
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GLint(source1));
        // Sources are taken as they are: colour from colour here, and alpha from alpha below.
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
        combineOf(stage.alphaOp, stage.alphaArg1, stage.alphaArg2, function, source0, source1);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GLint(function));
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GLint(source0));
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GLint(source1));
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
        unitCombine[index] = combine;
    }
}

// In OpenGL the filters belong to the texture, here to the stage. The texture therefore remembers
// what was last applied to it, and a texture moved to a stage with other settings gets them at its
// next draw. Runs at every draw, after applyStage has bound the texture.
void D3dDevice::applySampling(uint32_t index) {
    D3dTexture* texture = stages[index].texture;
    if (unitEnabled[index] != 1 || !texture)
        return;
    const uint32_t* wanted = stages[index].sampling;
    if (std::memcmp(wanted, texture->appliedSampling, sizeof(texture->appliedSampling)) == 0)
        return;
    functions->activeTexture(GLenum(GL_TEXTURE0 + index));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(glAddress(wanted[0])));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(glAddress(wanted[1])));
    bool linearMag = wanted[2] == kD3dFilterLinear, linearMin = wanted[3] == kD3dFilterLinear;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
    GLint minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
    // Mipmap filters are used only where there are levels to choose from: linear minifying with
    // point mipmaps on three levels gives GL_LINEAR_MIPMAP_NEAREST. Any other mipmap setting
    // samples the largest level alone.
    if (texture->getLevelCount() > 1 && wanted[4] == kD3dFilterPoint)
        minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (texture->getLevelCount() > 1 && wanted[4] == kD3dFilterLinear)
        minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    std::memcpy(texture->appliedSampling, wanted, sizeof(texture->appliedSampling));
}

static float lineShiftX() {
    const char* e = getenv("KD3D_LINE_SHIFT");
    return e ? float(atof(e)) : 0.5f;
}
static float lineShiftY() {
    const char* e = getenv("KD3D_LINE_SHIFT");
    const char* c = e ? strchr(e, ',') : nullptr;
    return c ? float(atof(c + 1)) : 0.5f;
}
static bool g_lines = false;
void D3dDevice::applyTransforms(bool pretransformed) {
    glMatrixMode(GL_PROJECTION);
    if (pretransformed) {
        // drawArrays has already turned such vertices into clip coordinates, so both matrices must
        // leave them alone.
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    } else {
        // From this interface's clip space to OpenGL's: y turned over (our rows run top first),
        // depth 0..1 widened to -1..1, and the half-pixel move of the pixel centres.
        float w = float(viewport.width), h = float(viewport.height);
        float shx = g_lines ? lineShiftX() : kPixelShift, shy = g_lines ? lineShiftY() : kPixelShift;
        // Written column by column. Depth becomes 2z - w, so 0 goes to -1 and 1 to 1 after the
        // divide. With a shift of 0.5 in a viewport of 640 by 480 the move is w / 640 and w / 480;
        // being scaled by w, it stays half a pixel at every distance.
        const float adjust[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 2, 0, 2 * shx / w, 2 * shy / h, -1, 1};
        // The adjustment is loaded first and so acts last, on what the projection gives. The
        // caller's matrices are row vectors stored by rows, which in memory is the layout OpenGL
        // expects.
        glLoadMatrixf(adjust);
        glMultMatrixf(projection);
        glMatrixMode(GL_MODELVIEW);
        // View is loaded and world multiplied on to it, so a vertex meets the world matrix first.
        glLoadMatrixf(view);
        glMultMatrixf(world);
    }
    pretransformedMatrices = pretransformed;
}

void D3dDevice::applyShader() {
    if (!functions->fragmentPrograms)
        return;
    // While a fragment program is enabled OpenGL ignores the texture stages' combiners; disabling
    // it brings them back as they were.
    if (pixelShader) {
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
        functions->bindProgram(GL_FRAGMENT_PROGRAM_ARB, pixelShader->getGlName());
    } else {
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
    }
}

// Sends ambient light, material and all lights. It runs with the draw's matrices already loaded
// and leaves them as they were, by pushing and popping the model matrix.
void D3dDevice::applyLighting() {
    auto color = [](const D3dColorValue& c, float out[4]) {
        out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
    };
    float value[4];
    const float ambientLight[4] = {float((ambient >> 16) & 0xFF) / 255.0f,
                                   float((ambient >> 8) & 0xFF) / 255.0f, float(ambient & 0xFF) / 255.0f,
                                   float(ambient >> 24) / 255.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambientLight);
    color(material.diffuse, value);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, value);
    color(material.ambient, value);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, value);
    color(material.specular, value);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, value);
    color(material.emissive, value);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, value);
    // OpenGL refuses a shininess outside 0 to 128 and would keep the old one, so larger powers are
    // held at 128.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material.power, 0.0f, 128.0f));
    // Lights are given in world space: placed under the view transform alone.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(view);
    for (uint32_t i = 0; i < kLights; i++) {
        GLenum id = GLenum(GL_LIGHT0 + i);
        if (!lightEnabled[i]) {
            glDisable(id);
            continue;
        }
        const D3dLight& light = lights[i];
        color(light.diffuse, value);
        glLightfv(id, GL_DIFFUSE, value);
        color(light.specular, value);
        glLightfv(id, GL_SPECULAR, value);
        color(light.ambient, value);
        glLightfv(id, GL_AMBIENT, value);
        float position[4];
        if (light.kind == kD3dLightDirectional) {
            // The direction here is the way the light travels; OpenGL wants the way towards it.
            // Light shining down, (0, -1, 0), becomes (0, 1, 0, 0), the final 0 marking it as
            // infinitely far away.
            position[0] = -light.direction[0], position[1] = -light.direction[1],
            position[2] = -light.direction[2];
            position[3] = 0;
        } else {
            position[0] = light.position[0], position[1] = light.position[1], position[2] = light.position[2];
            position[3] = 1;
        }
        glLightfv(id, GL_POSITION, position);
        glLightf(id, GL_CONSTANT_ATTENUATION, light.attenuation0);
        glLightf(id, GL_LINEAR_ATTENUATION, light.attenuation1);
        glLightf(id, GL_QUADRATIC_ATTENUATION, light.attenuation2);
        // A cut-off of 180 degrees means no cone: the light shines in all directions from its
        // position.
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        glEnable(id);
    }
    glPopMatrix();
}

bool D3dDevice::canDraw() {
    // The health check comes first, so a lost device does not take the context from another.
    return operational() && renderTarget && makeCurrent();
}

// Sends what changed since the last draw, in an order the steps rely on: targets before raster
// state, viewport before transforms, and transforms before lighting.
void D3dDevice::applyState(uint32_t vertexFormat) {
    if (dirty & kDirtyTargets) {
        bindTargets();
        dirty |= kDirtyRaster; // depth testing depends on what is attached
    }
    if (dirty & kDirtyViewport)
        applyViewport();
    if (dirty & kDirtyBlend)
        applyBlend();
    if (dirty & kDirtyRaster)
        applyRasterState();
    for (uint32_t i = 0; i < kStages; i++) {
        // A disabled stage switches off every later one.
        if (dirty & (kDirtyStage0 << i) || (i > 0 && (dirty & kDirtyStage0)))
            applyStage(i);
        // Not tied to a dirty bit: the texture may have been given other sampling by another stage
        // since.
        applySampling(i);
    }
    bool pretransformed = (vertexFormat & kD3dFvfXyzRhw) != 0;
    (void)0;
    applyTransforms(pretransformed);
    if (dirty & kDirtyShader)
        applyShader();
    // Vertices already in screen positions carry finished colours, so they are not lit whatever
    // the lighting state says.
    bool lit = lighting && !pretransformed;
    if (lit && (dirty & kDirtyLighting))
        applyLighting();
    if (lit != glLightingOn) {
        if (lit)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        glLightingOn = lit;
    }
    // A group that was marked but does not matter to this draw keeps its mark. Lights changed
    // before a run of screen-space sprites are thus still sent with the next lit draw.
    uint32_t keep = pretransformed ? (dirty & kDirtyTransforms) : 0;
    if (!lit)
        keep |= dirty & kDirtyLighting;
    dirty = keep;
}

// Walks one vertex in the fixed order of the format: position, normal, diffuse, specular, then
// texture coordinates. The pointer moves on past each part that is present, and each array points
// into the vertex data or a scratch copy. A part that is missing gets a constant value, as OpenGL
// would otherwise use the last one set.
void D3dDevice::drawArrays(uint32_t format, const uint8_t* data, uint32_t stride, D3dPrimitive type,
                           uint32_t vertexCount) {
    const D3dGlFunctions& gl = *functions;
    bool asQuads = false;
    // Packing shrinks vertexCount through its reference, and the data pointer must change along
    // with it; the offsets below are all taken after that.
    if (const uint8_t* quads = packQuads(type, data, stride, vertexCount)) {
        data = quads;
        asQuads = true;
    }
    const uint8_t* at = data;
    bool pretransformed = (format & kD3dFvfXyzRhw) != 0;
    if (pretransformed) {
        // Screen positions become clip coordinates of the viewport, w = 1 / rhw restoring the
        // perspective the vertex carries.
        scratchPositions.resize(size_t(vertexCount) * 4);
        float vx = float(viewport.x), vy = float(viewport.y);
        float sx = 2.0f / float(viewport.width), sy = 2.0f / float(viewport.height);
        for (uint32_t i = 0; i < vertexCount; i++) {
            const float* in = reinterpret_cast<const float*>(data + size_t(i) * stride);
            float rhw = in[3];
            // A vertex with a zero, negative or infinite rhw is drawn with w = 1, as a flat one,
            // which avoids dividing by it.
            float w = (rhw > 0 && std::isfinite(rhw)) ? 1.0f / rhw : 1.0f;
            float* out = scratchPositions.data() + size_t(i) * 4;
            // In a viewport 640 wide at x = 0, a position of 319.5 gives (319.5 + 0.5) * 2 / 640 -
            // 1 = 0, the middle. The multiplication by w is undone by OpenGL's divide, but lets
            // texture coordinates be interpolated in perspective. y keeps its sign, since the top
            // row comes first.
            out[0] = ((in[0] + kPixelShift - vx) * sx - 1) * w;
            out[1] = ((in[1] + kPixelShift - vy) * sy - 1) * w;
            out[2] = (2 * in[2] - 1) * w;
            out[3] = w;
        }
        // OpenGL reads this memory when glDrawArrays runs, so the scratch array must not be
        // resized before then.
        glVertexPointer(4, GL_FLOAT, 0, scratchPositions.data());
        // Four floats are passed over here, against three for a position that still has to be
        // transformed.
        at += 16;
    } else {
        glVertexPointer(3, GL_FLOAT, GLsizei(stride), at);
        at += 12;
    }
    if (format & kD3dFvfNormal) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, GLsizei(stride), at);
        at += 12;
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
        glNormal3f(0, 0, 0);
    }
    bool colorMaterial = false;
    if (format & kD3dFvfDiffuse) {
        // One colour for all vertices is given once: the rasteriser's faster paths then apply.
        uint32_t first;
        std::memcpy(&first, at, 4);
        bool uniform = true;
        // Compares the packed colours bit for bit and stops at the first that differs.
        for (uint32_t i = 1; i < vertexCount && uniform; i++)
            uniform = std::memcmp(at + size_t(i) * stride, &first, 4) == 0;
        if (uniform) {
            glDisableClientState(GL_COLOR_ARRAY);
            // The arguments go in as red, green, blue, alpha: 0x80FF0000 is sent as 255, 0, 0,
            // 128.
            glColor4ub(GLubyte(first >> 16), GLubyte(first >> 8), GLubyte(first), GLubyte(first >> 24));
        } else if (gl.bgraColors) {
            glEnableClientState(GL_COLOR_ARRAY);
            // On a little-endian machine the packed colour lies in memory as blue, green, red,
            // alpha, so it can be read in place without a copy.
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, GLsizei(stride), at);
        } else {
            scratchColors.resize(size_t(vertexCount) * 4);
            for (uint32_t i = 0; i < vertexCount; i++) {
                uint32_t argb;
                std::memcpy(&argb, at + size_t(i) * stride, 4);
                uint8_t* out = scratchColors.data() + size_t(i) * 4;
                out[0] = uint8_t(argb >> 16), out[1] = uint8_t(argb >> 8), out[2] = uint8_t(argb);
                out[3] = uint8_t(argb >> 24);
            }
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, scratchColors.data());
        }
        colorMaterial = colorVertex;
        at += 4;
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
        // Vertices without a colour are white, which leaves a modulated texture unchanged.
        glColor4f(1, 1, 1, 1);
    }
    if (glLightingOn) {
        if (colorMaterial) {
            // With lighting on, the vertex colour takes the place of the material's diffuse colour
            // if colorVertex allows it. The face and parameter are chosen before enabling, because
            // enabling copies the current colour into whatever is chosen then.
            glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
            glEnable(GL_COLOR_MATERIAL);
        } else {
            glDisable(GL_COLOR_MATERIAL);
        }
    }
    // The second colour is stepped over and not sent, but its four bytes must be counted for the
    // texture coordinates to be found.
    if (format & kD3dFvfSpecular)
        at += 4;
    uint32_t sets = (format & kD3dFvfTexCountMask) >> 8;
    for (uint32_t unit = 0; unit < kStages; unit++) {
        gl.clientActiveTexture(GLenum(GL_TEXTURE0 + unit));
        // A unit reads the set its stage names, so two stages can share one: index 1 starts 8
        // bytes after the first set, each being two floats. A unit that is off, or names a set the
        // vertex lacks, gets no array.
        uint32_t set = stages[unit].texCoordIndex;
        if (unitEnabled[unit] == 1 && set < sets) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, GLsizei(stride), at + size_t(set) * 8);
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    gl.clientActiveTexture(GL_TEXTURE0);
    glDrawArrays(asQuads ? GL_QUADS : glPrimitive(type), 0, GLsizei(vertexCount));
}

// Returns the packed vertices and lowers vertexCount to match, or returns null and leaves the
// count alone so that the caller draws the list as it is. The memory is a scratch array that lasts
// until the next packing.
const uint8_t* D3dDevice::packQuads(D3dPrimitive type, const uint8_t* data, uint32_t stride,
                                    uint32_t& vertexCount) {
    // A triangle list of sprites gives each quad as (a, b, c) and (b, d, c). Sent as quads of
    // (a, b, d, c) the rasteriser splits them along the same diagonal into the same triangles,
    // and takes its much faster path for screen-aligned rectangles.
    if (type != D3dPrimitive::TriangleList || vertexCount < 6 || vertexCount % 6 != 0)
        return nullptr;
    uint32_t quads = vertexCount / 6;
    for (uint32_t q = 0; q < quads; q++) {
        const uint8_t* v = data + size_t(q) * 6 * stride;
        // Vertex 3 must equal vertex 1, and vertex 5 vertex 2, in every byte including colours and
        // texture coordinates. All groups of six are checked before any is copied, so a single one
        // that does not fit sends the whole list unpacked.
        if (std::memcmp(v + 3 * size_t(stride), v + stride, stride) != 0 ||
            std::memcmp(v + 5 * size_t(stride), v + 2 * size_t(stride), stride) != 0)
            return nullptr;
    }
    // Four vertices stay of every six: a list of 12 becomes 8.
    scratchQuads.resize(size_t(quads) * 4 * stride);
    for (uint32_t q = 0; q < quads; q++) {
        const uint8_t* v = data + size_t(q) * 6 * stride;
        uint8_t* out = scratchQuads.data() + size_t(q) * 4 * stride;
        std::memcpy(out, v, 2 * size_t(stride));
        // Corner d is vertex 4 of the group and goes ahead of c, which is vertex 2, so the corners
        // run round the edge of the quad.
        std::memcpy(out + 2 * size_t(stride), v + 4 * size_t(stride), stride);
        std::memcpy(out + 3 * size_t(stride), v + 2 * size_t(stride), stride);
    }
    vertexCount = quads * 4;
    return scratchQuads.data();
}

// Draws from the caller's own memory, which is read before the call returns. A draw of nothing or
// on a lost device answers success, so callers need no check of their own.
D3dResult D3dDevice::drawPrimitiveUP(D3dPrimitive type, uint32_t primitiveCount, const void* vertices,
                                     uint32_t stride) {
    if (!vertices || stride == 0)
        return kD3dErrInvalidCall;
    uint32_t count = verticesOf(type, primitiveCount);
    if (count == 0 || !canDraw())
        return kD3dOk;
    g_lines =
        type == D3dPrimitive::LineList || type == D3dPrimitive::LineStrip || type == D3dPrimitive::PointList;
    applyState(fvf);
    drawArrays(fvf, static_cast<const uint8_t*>(vertices), stride, type, count);
    g_lines = false;
    return kD3dOk;
}

D3dResult D3dDevice::drawPrimitive(D3dPrimitive type, uint32_t startVertex, uint32_t primitiveCount) {
    if (!streamSource || streamStride == 0)
        return kD3dErrInvalidCall;
    uint32_t count = verticesOf(type, primitiveCount);
    // Reckoned in 64 bits so that large values cannot wrap: two listed triangles from vertex 4
    // with a stride of 32 and no offset end at (4 + 6) * 32 = 320 bytes, and a shorter buffer is
    // refused. The check comes before canDraw, so a bad range is reported on a lost device too.
    uint64_t end = uint64_t(streamOffset) + (uint64_t(startVertex) + count) * streamStride;
    if (end > streamSource->getLength())
        return kD3dErrInvalidCall;
    if (count == 0 || !canDraw())
        return kD3dOk;
    applyState(fvf);
    drawArrays(fvf, streamSource->getData() + streamOffset + size_t(startVertex) * streamStride, streamStride,
               type, count);
    return kD3dOk;
}

} // namespace platform
