/*
 * Runs the game window on an OpenGL context. createGameWindow makes the window and context, reads
 * what the driver offers into capabilities and a table of extension functions shared by the whole
 * process, then registers the window with the picture and input code. In a frame, setWorldView and
 * setWorldMatrix load the transforms, setClipRect narrows drawing, begin3d and end3d bracket lit
 * 3D work, and flipBackBuffer adds overlays and presents. Scissor state is cached, so changes to
 * it must go through setScissorTest and scissorTo. Objects living in the context are released
 * before cleanup deletes it.
 */
#include "engine/window/KWindowGL.h"

#include "engine/graphics/KBatchGL.h"
#include "engine/graphics/KPixelShaderGL.h"
#include "engine/graphics/KGraphicGL.h"
#include "engine/graphics/KMatrix.h"
#include "engine/image/KImage.h"
#include "engine/system/KInputPoll.h"
#include "engine/system/KMiscTools.h"
#include "engine/text/KText.h"
#include "platform/system/Files.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One table for the process, emptied and refilled by createGameWindow. Entries stay null for
// features the driver lacks, so callers test the capability or the pointer first.
KGLFunctions glFunctions;

// Finds name as a whole word in a space-separated list. A plain substring search would accept
// GL_EXT_texture inside GL_EXT_texture_rectangle; here the character after the match is an
// underscore, so the search moves on. A null list or name gives false.
bool hasExtension(const char* list, const char* name) {
    if (!list || !name)
        return false;
    size_t length = std::strlen(name);
    for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length) {
        bool startOk = at == list || at[-1] == ' ';
        bool endOk = at[length] == 0 || at[length] == ' ';
        if (startOk && endOk)
            return true;
    }
    return false;
}

// Null becomes an empty string. The cast to unsigned char is needed because tolower is undefined
// for negative char values.
std::string lowered(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The leading number of a version text, without the locale's say on the decimal point.
double leadingVersion(const char* text) {
    // Null, or text that does not begin with a digit, counts as version 1.0. For "1.4.0" the loop
    // reads 1, the fraction adds 4 * 0.1, and the second point ends the scan with 1.4.
    if (!text || !std::isdigit(static_cast<unsigned char>(*text)))
        return 1.0;
    double value = 0;
    const char* at = text;
    while (std::isdigit(static_cast<unsigned char>(*at)))
        value = value * 10 + (*at++ - '0');
    if (*at == '.') {
        double scale = 0.1;
        for (++at; std::isdigit(static_cast<unsigned char>(*at)); ++at, scale /= 10)
            value += (*at - '0') * scale;
    }
    return value;
}

void* platformLookup(const char* name) {
    return platform::getGlProcAddress(name);
}

// Indices 0, 5, 10 and 15 are the diagonal, so the result is the same in row-major and
// column-major order.
void identity(float m[16]) {
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = m[5] = m[10] = m[15] = 1;
}

const char* supportedGL(bool flag) {
    return flag ? "supported" : "NOT supported";
}

} // namespace

// The table belongs to no single window: a later createGameWindow, including the one isAccelerated
// runs on its probe, refills it once its context is up.
const KGLFunctions& KWindowGL::functions() {
    return glFunctions;
}

// No window or context exists yet; createGameWindow makes them. The two 3D matrices start as
// identity so that set3dMatrix can multiply them when just one has been set.
KWindowGL::KWindowGL(bool depthBuffer) : wantDepthBuffer(depthBuffer) {
    minTextureSize = 512;
    renderTargetFlags = 0;
    refreshRate = 60;
    zoom = 1;
    brightness = 1;
    lastFrameTime = -1;
    postQuitOnClose = true;
    identity(projection3d);
    identity(view3d);
}

KWindowGL::~KWindowGL() {
    if (!testMode)
        platform::releasePointerClip();
    // Must come before cleanup, which deletes the context these objects live in.
    releaseRendererObjects();
    cleanup();
}

// The first half of tearing down, with cleanup as the second. A test window registers nothing with
// the other modules, so it has nothing to give back here.
void KWindowGL::releaseRendererObjects() {
    if (testMode)
        return;
    // OpenGL deletes names in whichever context is current, and that may be another window's.
    if (context)
        makeContextCurrent();
    // The checks against this keep the teardown of one window from unregistering another that has
    // since taken its place.
    if (KMiscTools::getCurrentWindow() == this) {
        KInputPoll::releaseWindow();
        KMiscTools::setCurrentWindow(nullptr);
    }
    // Pictures and batches must not outlive the context with names that no longer exist.
    if (KGraphicGL::stateCache.window == this) {
        KText::deleteSharedBatch();
        KBatchGL::releaseAll();
        KPixelShaderGL::releaseAll();
        KGraphicGL::detachWindow();
    }
}

// Works from the given texts and lookup alone and makes no OpenGL call. Most features need both
// the advertised extension name and a non-null answer for each listed entry point, since a driver
// may list one without the other. Null texts count as empty, and a null lookup fails every
// entry-point test.
KGLCapabilities KWindowGL::detectCapabilities(const char* version, const char* vendor, const char* renderer,
                                              const char* extensions, const char* windowSystemExtensions,
                                              ProcLookup lookup) {
    KGLCapabilities caps;
    caps.version = leadingVersion(version);
    std::string lowRenderer = lowered(renderer), lowVendor = lowered(vendor);
    // The "gdi generic" renderer is Windows' own software OpenGL, so acceleration is denied. A
    // Microsoft vendor text with another renderer just sets softwareLine, which leads to a log
    // line, and leaves accelerated at its default.
    if (lowRenderer.find("gdi generic") != std::string::npos) {
        caps.softwareLine = true;
        caps.accelerated = false;
    } else if (lowVendor.find("microsoft corporation") != std::string::npos) {
        caps.softwareLine = true;
    }
    auto found = [&](const char* name) { return lookup && lookup(name) != nullptr; };
    caps.textureRectangles = hasExtension(extensions, "GL_NV_texture_rectangle") ||
                             hasExtension(extensions, "GL_EXT_texture_rectangle");
    // Swap control is a window-system extension here.
    caps.swapControl = (hasExtension(extensions, "GL_EXT_swap_control") ||
                        hasExtension(windowSystemExtensions, "WGL_EXT_swap_control")) &&
                       found("wglSwapIntervalEXT");
    caps.multitexture = hasExtension(extensions, "GL_ARB_multitexture") && found("glMultiTexCoord2fARB") &&
                        found("glActiveTextureARB") && found("glClientActiveTextureARB");
    // Version 1.2 made edge clamping part of core OpenGL, so the version alone is enough. The EXT
    // name gives 2 as well, the SGIS name gives 1, and createGameWindow reports any nonzero value
    // as supported.
    if (caps.version >= 1.2 || hasExtension(extensions, "GL_EXT_texture_edge_clamp"))
        caps.edgeClamp = 2;
    else if (hasExtension(extensions, "GL_SGIS_texture_edge_clamp"))
        caps.edgeClamp = 1;
    caps.vertexBuffers = hasExtension(extensions, "GL_ARB_vertex_buffer_object") &&
                         found("glGenBuffersARB") && found("glBindBufferARB") && found("glBufferDataARB") &&
                         found("glDeleteBuffersARB");
    caps.fragmentPrograms = hasExtension(extensions, "GL_ARB_shading_language_100") &&
                            hasExtension(extensions, "GL_ARB_shader_objects") &&
                            found("glProgramStringARB") && found("glBindProgramARB") &&
                            found("glGenProgramsARB") && found("glDeleteProgramsARB") &&
                            found("glProgramLocalParameter4fARB");
    caps.pixelBuffers = hasExtension(windowSystemExtensions, "WGL_ARB_pbuffer") &&
                        hasExtension(windowSystemExtensions, "WGL_ARB_render_texture") &&
                        hasExtension(windowSystemExtensions, "WGL_ARB_pixel_format") &&
                        found("wglChoosePixelFormatARB") && found("wglCreatePbufferARB") &&
                        found("wglGetPbufferDCARB") && found("wglReleasePbufferDCARB") &&
                        found("wglDestroyPbufferARB") && found("wglBindTexImageARB") &&
                        found("wglReleaseTexImageARB") && found("wglQueryPbufferARB");
    return caps;
}

namespace {

// The window-system entry points the renderer asks for, answered by the platform layer.
void* windowSystemLookup(const char* name) {
    // These names are answered by a single yes or no from the platform layer instead of being
    // looked up one by one.
    static const char* const kPixelBufferNames[] = {
        "wglChoosePixelFormatARB", "wglCreatePbufferARB", "wglGetPbufferDCARB",    "wglReleasePbufferDCARB",
        "wglDestroyPbufferARB",    "wglBindTexImageARB",  "wglReleaseTexImageARB", "wglQueryPbufferARB"};
    // Just its address matters, as a non-null "yes" for detectCapabilities. It is no function, so
    // results of this lookup must not be called; the real pointers are fetched through
    // platformLookup.
    static int marker;
    if (std::strcmp(name, "wglSwapIntervalEXT") == 0)
        return platform::hasGlSwapControl() ? &marker : nullptr;
    for (const char* known : kPixelBufferNames)
        if (std::strcmp(name, known) == 0)
            return platform::hasGlPixelBuffers() ? &marker : nullptr;
    return platformLookup(name);
}

} // namespace

// Builds the window in a fixed order: pixel format, hidden window, full-screen switch, context,
// then capabilities and requirements. In test mode it skips logging, showing the window and
// registering it with other modules, yet still fills the capabilities. Failure after the video
// start goes through fail and returns false with the context and window gone.
bool KWindowGL::createGameWindow(int32_t w, int32_t h, int32_t depth, bool windowed, const char* titleText,
                                 int32_t) {
    // Drops the window and context of an earlier call, so creation can be repeated on the same
    // object.
    cleanup();
    if (!testMode)
        KMiscTools::logMessage("OpenGL: creating %dx%d game window (%s mode)", w, h,
                               windowed ? "windowed" : "fullscreen");
    if (!platform::initVideo()) {
        if (!testMode)
            KMiscTools::logMessage("OpenGL: RegisterClassEx ERROR");
        return false;
    }
    zoom = 1;
    fullScreen = !windowed;
    width = actualWidth = w;
    height = actualHeight = h;
    offsetX = offsetY = 0;
    letterboxed = restoreFullScreen = skipForegroundWait = false;
    requestedDepth = depth;
    // A depth of -1 means the desktop's own depth; requestedDepth keeps the value as it was asked
    // for.
    colorDepth = depth == -1 ? platform::desktopBitsPerPixel() : depth;
    backBufferWidth = w;
    backBufferHeight = h;
    applyAspectCorrection("OpenGL: ", backBufferWidth, backBufferHeight, !testMode);
    refreshRate = platform::desktopRefreshRate();

    accelerators = gameAccelerators();
    if (titleText) {
        size_t i = 0;
        // Copies at most 255 characters and leaves room for the terminator. Going through uint8_t
        // keeps high bytes positive: 0xE9 becomes 0x00E9, where a signed char would widen to
        // 0xFFE9.
        for (; i < 255 && titleText[i]; ++i)
            title[i] = char16_t(uint8_t(titleText[i]));
        title[i] = 0;
    }
    // Renderer objects go first because releasing them needs the context that cleanup deletes. It
    // also works before a context exists, as both steps test for one.
    auto fail = [&]() {
        releaseRendererObjects();
        cleanup();
        return false;
    };
    if (!platform::chooseGlPixelFormat(colorDepth, wantDepthBuffer ? 16 : 0)) {
        if (!testMode)
            KMiscTools::logMessage("OpenGL: ChoosePixelFormat ERROR");
        return fail();
    }
    platform::WindowParams params;
    params.title = titleText ? titleText : "";
    params.clientWidth = backBufferWidth;
    params.clientHeight = backBufferHeight;
    params.popup = fullScreen;
    params.centred = true;
    params.openGL = true;
    // Created hidden and shown further down once its mode is settled; a test window is not shown
    // at all.
    params.hidden = true;
    params.procedure = &KWindow::windowProc;
    window = platform::createWindow(params);
    if (!window) {
        if (!testMode)
            KMiscTools::logMessage("OpenGL: CreateWindowEx ERROR");
        return fail();
    }
    if (!testMode)
        attachToWindow();
    // A refused full-screen switch does not end creation. restoreWindowedLayout clears fullScreen
    // and resets the sizes, so the steps below carry on as for a window.
    if (fullScreen) {
        if (!platform::setWindowFullScreen(window, true)) {
            if (!testMode)
                KMiscTools::logMessage("OpenGL: failed to switch to fullscreen, continuing in windowed mode");
            restoreWindowedLayout();
        } else {
            if (!testMode)
                KMiscTools::logMessage("OpenGL: switched to fullscreen mode, %dx%dx%d", backBufferWidth,
                                       backBufferHeight, colorDepth);
            platform::setWindowPosition(window, 0, 0);
        }
    }
    if (!testMode) {
        platform::showWindow(window, platform::ShowMode::Normal);
        platform::raiseWindow(window);
    }

    context = platform::createGlContext(window);
    // A new context has its own scissor state, so the cache is marked unknown. The value -1 equals
    // neither 0 nor 1, which makes the next setScissorTest reach OpenGL.
    scissorTest = -1;
    scissorBoxKnown = false;
    if (!context) {
        if (!testMode)
            KMiscTools::logMessage("OpenGL: wglCreateContext ERROR");
        return fail();
    }
    if (!platform::makeGlContextCurrent(context)) {
        if (!testMode)
            KMiscTools::logMessage("OpenGL: wglMakeCurrent ERROR");
        return fail();
    }
    viewWidth = width;
    viewHeight = height;
    renderingToPicture = false;

    if (!testMode) {
        glShadeModel(GL_SMOOTH);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        setOrthographic(float(width), float(height));
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        applyGameViewport();
        // The frame's overlays draw through the picture module.
        KGraphicGL::attachWindow(this);
        // Each round clears the back buffer and presents it, so after two rounds both buffers of a
        // swapping pair have been blacked out.
        for (int i = 0; i < 2; i++) {
            clearBothBuffers();
            flipBackBuffer(true);
        }
        KMiscTools::logMessage("OpenGL: game window successfully created, actual size is %dx%d", actualWidth,
                               actualHeight);
    }

    // glGetString answers for the current context, so this has to follow makeGlContextCurrent. It
    // can return null, which the code below allows for.
    const char* versionText = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    capabilities = detectCapabilities(versionText, vendor, renderer, extensions,
                                      platform::getGlWindowSystemExtensions(), &windowSystemLookup);
    if (!testMode) {
        KMiscTools::logMessage("OpenGL: system supports version %g", capabilities.version);
        KMiscTools::logMessage("OpenGL: display adapter is '%s' '%s'", vendor ? vendor : "",
                               renderer ? renderer : "");
    }
    std::snprintf(adapterName, sizeof(adapterName), "%s", renderer ? renderer : "");
    accelerated = capabilities.accelerated;
    if (capabilities.softwareLine && !testMode)
        KMiscTools::logMessage("OpenGL: driver seems to do software rendering");

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A reported size of 0 is replaced by 1024, which still passes the default minimum of 512
    // checked below.
    maxTextureSize = maxSize == 0 ? 1024 : maxSize;
    if (!testMode)
        KMiscTools::logMessage("OpenGL: display adapter supports %dx%d textures", maxTextureSize,
                               maxTextureSize);

    // Emptied first so that pointers from an earlier context do not remain for features this one
    // lacks.
    glFunctions = KGLFunctions{};
    if (capabilities.multitexture) {
        glFunctions.activeTexture = (PFNGLACTIVETEXTUREARBPROC)platformLookup("glActiveTextureARB");
        glFunctions.clientActiveTexture =
            (PFNGLCLIENTACTIVETEXTUREARBPROC)platformLookup("glClientActiveTextureARB");
        glFunctions.multiTexCoord2f = (PFNGLMULTITEXCOORD2FARBPROC)platformLookup("glMultiTexCoord2fARB");
    }
    if (capabilities.vertexBuffers) {
        glFunctions.genBuffers = (PFNGLGENBUFFERSARBPROC)platformLookup("glGenBuffersARB");
        glFunctions.bindBuffer = (PFNGLBINDBUFFERARBPROC)platformLookup("glBindBufferARB");
        glFunctions.bufferData = (PFNGLBUFFERDATAARBPROC)platformLookup("glBufferDataARB");
        glFunctions.deleteBuffers = (PFNGLDELETEBUFFERSARBPROC)platformLookup("glDeleteBuffersARB");
    }
    if (capabilities.fragmentPrograms) {
        glFunctions.programString = (PFNGLPROGRAMSTRINGARBPROC)platformLookup("glProgramStringARB");
        glFunctions.bindProgram = (PFNGLBINDPROGRAMARBPROC)platformLookup("glBindProgramARB");
        glFunctions.genPrograms = (PFNGLGENPROGRAMSARBPROC)platformLookup("glGenProgramsARB");
        glFunctions.deletePrograms = (PFNGLDELETEPROGRAMSARBPROC)platformLookup("glDeleteProgramsARB");
        glFunctions.programLocalParameter4f =
            (PFNGLPROGRAMLOCALPARAMETER4FARBPROC)platformLookup("glProgramLocalParameter4fARB");
        // detectCapabilities does not test this entry point, so it can be null even where
        // fragmentPrograms is true.
        glFunctions.getProgramiv = (PFNGLGETPROGRAMIVARBPROC)platformLookup("glGetProgramivARB");
    }
    if (!testMode) {
        KMiscTools::logMessage("OpenGL: non-square textures are %s",
                               supportedGL(capabilities.textureRectangles));
        KMiscTools::logMessage("OpenGL: wait for vertical blank is %s", supportedGL(capabilities.swapControl));
        KMiscTools::logMessage("OpenGL: multitexturing is %s", supportedGL(capabilities.multitexture));
        KMiscTools::logMessage("OpenGL: clamp to edge is %s", supportedGL(capabilities.edgeClamp != 0));
        KMiscTools::logMessage("OpenGL: render targets are %s", supportedGL(capabilities.pixelBuffers));
        KMiscTools::logMessage("OpenGL: VBOs are %s", supportedGL(capabilities.vertexBuffers));
        KMiscTools::logMessage("OpenGL: pixel shaders are %s", supportedGL(capabilities.fragmentPrograms));
    }
    // Drawing starts on the fixed pipeline until setPixelShader binds a program.
    if (capabilities.fragmentPrograms)
        glDisable(GL_FRAGMENT_PROGRAM_ARB);

    bool clipped = fullScreen && updatePointerClip();
    viewWidth = width;
    viewHeight = height;
    renderingToPicture = false;

    if (!testMode) {
        // Attached a second time because the capabilities, texture limit and function table were
        // filled after the first attach.
        KGraphicGL::attachWindow(this);
        KMiscTools::setCurrentWindow(this);
        KInputPoll::initSoftwareCursor(this);
        // The last value turns screen pixels into game units: a height of 600 shown 1200 pixels
        // high gives 0.5.
        if (clipped)
            KInputPoll::setLetterbox(offsetX, offsetY, float(height) / float(actualHeight));
        // By now the window is registered with other modules, so leaving through fail matters:
        // releaseRendererObjects takes those registrations back.
        if (maxTextureSize < minTextureSize) {
            KMiscTools::logMessage("OpenGL: minimum requirement of %dx%d textures not met, ERROR",
                                   minTextureSize, minTextureSize);
            return fail();
        }
        // Bit 0 demands working render targets. A real 256 x 256 target is tried, since an
        // advertised extension does not prove that one can be made. The constructor sets the flags
        // to 0, so the test runs just when they are set before creation.
        if (renderTargetFlags & 1) {
            KGraphicGL test;
            if (!test.makeRenderTarget(256, 256, true, true, false)) {
                KMiscTools::logMessage("OpenGL: render target test failed");
                KMiscTools::logMessage("OpenGL: GL extensions: %s", extensions ? extensions : "");
                KMiscTools::logMessage("OpenGL: WGL extensions: %s", platform::getGlWindowSystemExtensions());
                KMiscTools::logMessage(
                    "OpenGL: minimum requirement of render targets support not met, ERROR");
                return fail();
            }
        }
        applySwapInterval();
    }
    resetFrameTime();
    processEvents();
    return true;
}

// A negative frame rate turns the wait for vertical blank off; zero and above turn it on. So
// setMaxFrameRate(60) gives interval 1 and setMaxFrameRate(-1) gives 0. Without swap control
// nothing is called.
void KWindowGL::applySwapInterval() {
    if (capabilities.swapControl)
        platform::setGlSwapInterval(maxFrameRate >= 0 ? 1 : 0);
}

// Puts window, back buffer and game area back to one common size without bars. Besides the
// ordinary return from full screen it serves as the fallback when a full-screen switch fails. It
// does not touch the viewport, so the caller must apply that afterwards.
void KWindowGL::restoreWindowedLayout() {
    fullScreen = false;
    zoom = 1;
    letterboxed = false;
    actualWidth = backBufferWidth = width;
    actualHeight = backBufferHeight = height;
    offsetX = offsetY = 0;
    // The frame style changes first, so that sizing and centring work with the final frame.
    platform::setWindowPopup(window, false);
    platform::setWindowClientSize(window, width, height);
    platform::centreWindow(window);
}

// The context is unbound before it is deleted, and full screen is left while the window still
// exists. The cleared context pointer lets a repeated call skip that part. Renderer objects are
// not handled here; releaseRendererObjects must run earlier.
void KWindowGL::cleanup() {
    platform::releasePointerClip();
    if (context) {
        platform::makeGlContextCurrent(nullptr);
        platform::deleteGlContext(context);
        context = nullptr;
    }
    if (fullScreen && window) {
        platform::setWindowFullScreen(window, false);
        if (!testMode)
            KMiscTools::logMessage("OpenGL: switched back to windowed mode");
    }
    accelerators.clear();
    if (window) {
        closeSystemWindow();
        if (!testMode)
            KMiscTools::logMessage("OpenGL: cleaned up");
    }
}

// The first call measures by creating a second, hidden 800 x 600 window at desktop depth, even if
// this window already exists; later calls return the stored answer. A probe that cannot be created
// counts as not accelerated.
bool KWindowGL::isAccelerated() {
    if (accelerationTested)
        return accelerated;
    KWindowGL probe(false);
    // testMode has to be set before createGameWindow, or the probe would replace the real window
    // in the picture and input modules.
    probe.testMode = true;
    bool created = probe.createGameWindow(800, 600, -1, true, "_dezud_test_opengl_acceleration");
    bool answer = created && probe.accelerated;
    // Called here and not left to the destructor, because cleanup unbinds the current context and
    // would undo the makeContextCurrent below. The destructor's own cleanup then finds no context
    // and leaves the binding alone.
    probe.cleanup();
    // The probe's context was current; drawing goes on in ours.
    if (context)
        makeContextCurrent();
    accelerationTested = true;
    accelerated = answer;
    return accelerated;
}

bool KWindowGL::makeContextCurrent() {
    return context && platform::makeGlContextCurrent(context);
}

int32_t KWindowGL::getDepth() {
    return colorDepth;
}

// Core OpenGL has no query for video memory, so this and the next method give fixed answers: -1
// for the total and 0 for what is available.
int32_t KWindowGL::getTotalVideoMemoryKB() {
    return -1;
}

int32_t KWindowGL::getAvailableVideoMemoryKB() {
    return 0;
}

void KWindowGL::getAdapterName(char* buffer, int32_t size) {
    if (!buffer || size <= 0)
        return;
    // snprintf cuts a long name to size - 1 characters and still terminates it.
    std::snprintf(buffer, size_t(size), "%s", adapterName);
}

bool KWindowGL::getMaxTextureSize(int32_t& w, int32_t& h) {
    w = h = maxTextureSize;
    return true;
}

bool KWindowGL::hasNonSquareTextures() {
    return capabilities.textureRectangles;
}

// Can be called before the window exists: the value is kept, and createGameWindow applies it.
void KWindowGL::setMaxFrameRate(int32_t fps) {
    maxFrameRate = fps;
    if (context)
        applySwapInterval();
}

// Stored here and used by the next setWorldView that is asked to clear.
void KWindowGL::setClearColor(float r, float g, float b, float a) {
    clearColor[0] = r, clearColor[1] = g, clearColor[2] = b, clearColor[3] = a;
}

// One unit per pixel of the given size, with the origin at the bottom left and y upwards. The
// model-view matrix is left selected, which the glLoadIdentity calls after it rely on.
void KWindowGL::setOrthographic(float w, float h) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -100, 100);
    glMatrixMode(GL_MODELVIEW);
}

// Clears colour and depth of the back buffer to black and far, ignoring the game's clear colour.
// glClear obeys the scissor test, so toggleFullScreen switches that off first to reach the bars
// too.
void KWindowGL::clearBothBuffers() {
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void KWindowGL::getGameViewport(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const {
    x = offsetX;
    // offsetY counts from the top, while OpenGL counts from the bottom. With a back buffer 1080
    // high, offsetY 60 and a game area of 900, y is 1080 - 60 - 900 = 120.
    y = backBufferHeight - offsetY - actualHeight;
    w = actualWidth;
    h = actualHeight;
}

void KWindowGL::applyGameViewport() {
    int32_t x, y, w, h;
    getGameViewport(x, y, w, h);
    glViewport(x, y, w, h);
    // The viewport does not limit glClear, so with letterboxing the scissor box is what keeps a
    // clear out of the bars.
    if (letterboxed)
        scissorTo(x, y, w, h);
    else
        setScissorTest(false);
}

// Skips the driver call when the state is already right. A glEnable or glDisable of the scissor
// test made elsewhere would leave this cache wrong.
void KWindowGL::setScissorTest(bool on) {
    if (scissorTest == int8_t(on))
        return;
    on ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    scissorTest = int8_t(on);
}

// Sends the box just when it differs from the last one, then turns the test on, so callers need no
// separate setScissorTest.
void KWindowGL::scissorTo(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t box[4] = {x, y, w, h};
    if (!scissorBoxKnown || std::memcmp(box, scissorBox, sizeof box) != 0) {
        glScissor(x, y, w, h);
        std::memcpy(scissorBox, box, sizeof box);
        scissorBoxKnown = true;
    }
    setScissorTest(true);
}

// Records the size and the flag without any OpenGL call. setWorldView, setWorldMatrix and
// setClipRect read them, so they must be called again for the change to take effect.
void KWindowGL::beginPictureView(int32_t w, int32_t h) {
    viewWidth = w;
    viewHeight = h;
    renderingToPicture = true;
}

void KWindowGL::endPictureView() {
    viewWidth = width;
    viewHeight = height;
    renderingToPicture = false;
}

void KWindowGL::setLetterbox(const Letterbox& values) {
    offsetX = values.offsetX;
    offsetY = values.offsetY;
    zoom = values.zoom;
    letterboxed = values.letterboxed;
}

// Loads projection and model-view for 2D drawing, with rotation and zoom about the middle of the
// game area. The halves are integer divisions, so a height of 601 turns about 300.
void KWindowGL::setWorldView(float translateX, float translateY, float rotationDegrees, float worldZoom,
                             bool clear) {
    // Dropped before the clear, as glClear would otherwise fill just the clip rectangle.
    if (clipEnabled)
        setClipRect(false, 0, 0, 0, 0);
    int32_t halfW = width / 2, halfH = height / 2, halfVW = viewWidth / 2, halfVH = viewHeight / 2;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // For a picture the bottom and top arguments change places, which mirrors y compared with the
    // window.
    if (renderingToPicture)
        glOrtho(0, viewWidth, viewHeight, 0, -100, 100);
    else
        glOrtho(0, viewWidth, 0, viewHeight, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    if (clear) {
        glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glLoadIdentity();
    if (renderingToPicture) {
        // The pivot is the middle of the window's game area, not of the picture. Without rotation,
        // at zoom 1, the vertical moves add up to the picture height: for a 256-high picture and a
        // 600-high game, 256 - 600 + 600 = 256. setWorldMatrix gives the same shift for an
        // identity matrix.
        glTranslatef(0, float(viewHeight - height), 0);
        glTranslatef(translateX, translateY, 0);
        glTranslatef(float(halfW), float(halfH), 0);
        glRotatef(rotationDegrees, 0, 0, 1);
        glScalef(worldZoom, worldZoom, 1);
        glTranslatef(-float(halfW), -float(halfH), 0);
        glTranslatef(0, float(height), 0);
    } else {
        // OpenGL applies these to a vertex from last to first. With an 800 x 600 view, zoom 2 and
        // no translation, (500, 300) moves to (100, 0), scales to (200, 0) and ends at (600, 300).
        glTranslatef(translateX + float(halfVW), translateY + float(halfVH), 0);
        glRotatef(rotationDegrees, 0, 0, 1);
        glScalef(worldZoom, worldZoom, 1);
        glTranslatef(-float(halfVW), -float(halfVH), 0);
    }
}

// Replaces the whole model-view matrix, including the view that setWorldView put there; the
// projection stays.
void KWindowGL::setWorldMatrix(const KMatrix& matrix) {
    const float h = KGraphicGL::stateCache.flipHeight;
    // Up by the flip height (and the picture's height when drawing into one), the matrix, then
    // down again: composed here, in the order and with the roundings OpenGL's own translations
    // and product would give, and loaded whole. Every draw sets it and it rarely changes, so the
    // driver keeps its transform state rather than rebuilding it for each draw.
    const float up = renderingToPicture ? h + float(viewHeight) : h;
    // Row vectors times a row-major matrix: the same sixteen floats OpenGL reads column-major.
    const float* w = matrix.m;
    float m[16];
    for (int column = 0; column < 4; column++) {
        m[4 * column] = w[4 * column];
        m[4 * column + 1] = w[4 * column + 1] + up * w[4 * column + 3];
        m[4 * column + 2] = w[4 * column + 2];
        m[4 * column + 3] = w[4 * column + 3];
    }
    // Needs the loop above finished, since it uses the already shifted second column. With flip
    // height 600 and a scale of 2 in the window, m[13] is 2 * -600 + 600 = -600, so y 600 stays at
    // 600 and y 500 goes to 400: the scaling holds the top edge fixed.
    for (int row = 0; row < 4; row++)
        m[12 + row] = m[4 + row] * -h + m[12 + row];
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(m);
}

// Takes the rectangle in view units with y downwards from the top. It needs x1 <= x2 and y1 <= y2,
// because glScissor rejects a negative width or height.
void KWindowGL::setClipRect(bool enable, float x1, float y1, float x2, float y2) {
    if (enable) {
        float vw = float(viewWidth), vh = float(viewHeight);
        // Clamping before the integer conversion keeps the casts in range and the box inside the
        // view.
        x1 = std::clamp(x1, 0.0f, vw);
        x2 = std::clamp(x2, 0.0f, vw);
        y1 = std::clamp(y1, 0.0f, vh);
        y2 = std::clamp(y2, 0.0f, vh);
        int32_t ix1 = int32_t(x1), iy1 = int32_t(y1), ix2 = int32_t(x2), iy2 = int32_t(y2);
        if (renderingToPicture) {
            // No flip is needed here, because the picture's projection already mirrors y.
            scissorTo(ix1, iy1, ix2 - ix1, iy2 - iy1);
        } else {
            // Scales to pixels and flips y. For an 800 x 600 view shown at 1600 x 1200 without
            // offsets, the clip (100, 50) to (300, 150) gives left 200, right 600, bottom 900 and
            // top 1100. Each edge is rounded by itself, so clips sharing an edge meet on the same
            // pixel, and multiplying before dividing keeps the fraction until the end.
            int32_t left = actualWidth * ix1 / viewWidth + offsetX;
            int32_t right = actualWidth * ix2 / viewWidth + offsetX;
            int32_t bottom = actualHeight - actualHeight * iy2 / viewHeight + offsetY;
            int32_t top = actualHeight - actualHeight * iy1 / viewHeight + offsetY;
            scissorTo(left, bottom, right - left, top - bottom);
        }
        clipEnabled = true;
        return;
    }
    if (!clipEnabled)
        return;
    // With bars the scissor test stays on and goes back to the game area; switching it off would
    // let drawing reach the bars.
    if (letterboxed) {
        int32_t x, y, w, h;
        getGameViewport(x, y, w, h);
        scissorTo(x, y, w, h);
    } else {
        setScissorTest(false);
    }
    clipEnabled = false;
}

// Opens a 3D pass that end3d must close. A cullMode of 0 draws both sides, 2 takes
// counter-clockwise faces as the front, and other values take clockwise ones.
void KWindowGL::begin3d(bool clearDepth, bool writeDepth, int32_t cullMode) {
    glEnable(GL_DEPTH_TEST);
    // Set before the clear below on purpose to be noticed: glClear leaves depth alone while the
    // mask is off, so clearDepth works together with writeDepth.
    glDepthMask(writeDepth ? GL_TRUE : GL_FALSE);
    if (cullMode == 0) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glFrontFace(cullMode == 2 ? GL_CCW : GL_CW);
    }
    glClearDepth(1.0);
    if (clearDepth)
        glClear(GL_DEPTH_BUFFER_BIT);
    setScissorTest(false);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

// Kind 0 is the projection, 1 the view and 2 the world matrix; other values are ignored. The view
// is multiplied into the projection matrix, so model-view holds the world matrix alone, and
// setLight relies on that. Both parts are kept, so they can be set in either order.
void KWindowGL::set3dMatrix(int32_t kind, const KMatrix& matrix) {
    if (kind == 0 || kind == 1) {
        std::memcpy(kind == 0 ? projection3d : view3d, matrix.m, sizeof(projection3d));
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection3d);
        glMultMatrixf(view3d);
        glMatrixMode(GL_MODELVIEW);
    } else if (kind == 2) {
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(matrix.m);
    }
}

void KWindowGL::setAmbientLight(float r, float g, float b, float a) {
    const float ambient[4] = {r, g, b, a};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

// Accepts indices 0 to 7, the eight lights every OpenGL implementation has. A null light switches
// that one off and leaves the others and GL_LIGHTING as they are.
void KWindowGL::setLight(int32_t index, const KLight* light) {
    if (index < 0 || index > 7)
        return;
    GLenum id = GLenum(GL_LIGHT0 + index);
    if (!light) {
        glDisable(id);
        return;
    }
    const float zero[4] = {0, 0, 0, 0}, white[4] = {1, 1, 1, 1};
    const float diffuse[4] = {light->r, light->g, light->b, light->a};
    float position[4];
    // The fourth component decides how OpenGL reads the vector: 0 makes it a direction, for which
    // attenuation is not applied, and 1 makes it a point in space.
    if (light->kind == 1) {
        position[0] = light->dirX, position[1] = light->dirY, position[2] = light->dirZ, position[3] = 0;
    } else {
        position[0] = light->x, position[1] = light->y, position[2] = light->z, position[3] = 1;
    }
    glMatrixMode(GL_MODELVIEW);
    // OpenGL transforms GL_POSITION by the model-view matrix at the moment of the call. With
    // identity loaded the light stays in world coordinates, and the push and pop give the caller's
    // world matrix back.
    glPushMatrix();
    glLoadIdentity();
    glLightfv(id, GL_AMBIENT, zero);
    glLightfv(id, GL_DIFFUSE, diffuse);
    glLightfv(id, GL_SPECULAR, white);
    glLightfv(id, GL_POSITION, position);
    glLightf(id, GL_CONSTANT_ATTENUATION, light->attenuation0);
    glLightf(id, GL_LINEAR_ATTENUATION, light->attenuation1);
    glLightf(id, GL_QUADRATIC_ATTENUATION, light->attenuation2);
    glPopMatrix();
    // Resets the material to white, so setMaterialColor has to come after the lights or its colour
    // is lost.
    glMaterialfv(GL_FRONT, GL_AMBIENT, white);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
    glEnable(id);
    glEnable(GL_LIGHTING);
}

void KWindowGL::setMaterialColor(float r, float g, float b, float a) {
    const float diffuse[4] = {r, g, b, a};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
}

// Returns to 2D state. Single lights stay enabled in OpenGL, so they shine again once a later
// setLight turns GL_LIGHTING on, unless they were set to null. The 3D projection also remains
// until something such as setWorldView replaces it.
void KWindowGL::end3d() {
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    const float zero[4] = {0, 0, 0, 0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
}

// Draws in back buffer pixels instead of game units, then restores the game's viewport and view.
void KWindowGL::drawLetterboxBars() {
    glViewport(0, 0, backBufferWidth, backBufferHeight);
    setScissorTest(false);
    setOrthographic(float(backBufferWidth), float(backBufferHeight));
    glLoadIdentity();
    float saved = KGraphicGL::stateCache.flipHeight;
    // Drawing mirrors y about this height through setWorldMatrix, so it must match the projection
    // just set; the saved value goes back before game drawing resumes.
    KGraphicGL::stateCache.flipHeight = float(backBufferHeight);
    float aw = float(actualWidth), ah = float(actualHeight), ox = float(offsetX), oy = float(offsetY);
    // Bars lie either left and right or above and below. With a 1440-wide area and offsetX 240,
    // they run from -1 to 240 and from 1680 to 1921; the extra unit reaches past the screen edge.
    if (offsetX >= 1) {
        KGraphicGL::fillScreenRect(-1, -1, ox, ah + 1, 0, 0, 0, 1);
        KGraphicGL::fillScreenRect(ox + aw, -1, aw + 2 * ox + 1, ah + 1, 0, 0, 0, 1);
    } else {
        KGraphicGL::fillScreenRect(-1, -1, aw + 1, oy, 0, 0, 0, 1);
        KGraphicGL::fillScreenRect(-1, oy + ah, aw + 1, ah + 2 * oy + 1, 0, 0, 0, 1);
    }
    KGraphicGL::stateCache.flipHeight = saved;
    applyGameViewport();
    setScissorTest(true);
    resetWorldView();
}

// Ends a frame. The overlays must come before the swap, while events, frame timing and a pending
// return to full screen follow it.
void KWindowGL::flipBackBuffer(bool waitForeground) {
    if (fullScreen)
        updatePointerClip();
    if (clipEnabled)
        setClipRect(false, 0, 0, 0, 0);
    // Drawn after the clip is dropped, so it is not cut off, and before the brightness layer, so
    // it darkens with the picture.
    if (softwareCursor && isCursorInWindow())
        KInputPoll::drawSoftwareCursor();
    resetWorldView();
    if (letterboxed) {
        float w = float(width), h = float(height);
        // These strips begin half a unit inside the right and bottom edges: at width 800 the first
        // one spans 799.5 to 802.
        KGraphicGL::fillScreenRect(w - 0.5f, -1, w + 2, h + 1, 0, 0, 0, 1);
        KGraphicGL::fillScreenRect(-1, h - 0.5f, w + 1, h + 2, 0, 0, 0, 1);
        if (offsetX > 0 || offsetY > 0)
            drawLetterboxBars();
    }
    // Darkens with a black layer over the game area: brightness 0.75 gives an alpha of 0.25.
    // Values of 1 and above draw nothing, so this cannot brighten.
    if (brightness < 1.0f)
        KGraphicGL::fillScreenRect(-1, -1, float(width + 1), float(height + 1), 0, 0, 0, 1.0f - brightness);
    platform::swapGlBuffers(context);
    if (KGraphicGL::stateCache.window == this)
        KGraphicGL::closeRenderTargets();
    processEvents();
    finishFrame(waitForeground);
    // The request is cleared whatever toggleFullScreen returns, so a refused switch is not tried
    // again on each frame.
    if (restoreFullScreen) {
        toggleFullScreen(true);
        restoreFullScreen = false;
    }
}

// Switches the existing window and keeps its context. It needs a created window. The result is
// false when full screen is refused, and the game then goes on windowed; asking for the present
// mode returns true at once.
bool KWindowGL::toggleFullScreen(bool full) {
    if (full == fullScreen)
        return true;
    // Read under the old letterbox mapping and put back under the new one further down.
    int32_t pointerX = KInputPoll::getCursorX(), pointerY = KInputPoll::getCursorY();
    platform::releasePointerClip();
    bool result = true;
    if (full) {
        fullScreen = true;
        applyAspectCorrection("OpenGL: ", backBufferWidth, backBufferHeight);
        colorDepth = platform::desktopBitsPerPixel();
        refreshRate = platform::desktopRefreshRate();
        KMiscTools::logMessage("OpenGL: toggling display mode to fullscreen");
        platform::setWindowPopup(window, true);
        platform::setWindowClientSize(window, backBufferWidth, backBufferHeight);
        if (!platform::setWindowFullScreen(window, true)) {
            KMiscTools::logMessage("OpenGL: failed to switch to fullscreen, continuing in windowed mode");
            restoreWindowedLayout();
            result = false;
        } else {
            KMiscTools::logMessage("OpenGL: toggled to fullscreen mode, %dx%dx%d", backBufferWidth,
                                   backBufferHeight, colorDepth);
            platform::setWindowPosition(window, 0, 0);
            updatePointerClip();
        }
    } else {
        KMiscTools::logMessage("OpenGL: toggling to windowed mode");
        platform::setWindowFullScreen(window, false);
        colorDepth = platform::desktopBitsPerPixel();
        restoreWindowedLayout();
        platform::raiseWindow(window);
        platform::showWindow(window, platform::ShowMode::Normal);
    }
    applyGameViewport();
    viewWidth = width;
    viewHeight = height;
    renderingToPicture = false;
    // showPointer is repeated until its result falls below zero, as a single call may not be
    // enough to hide the pointer.
    if (pointerOverFrame) {
        // The pointer came back from the frame: hide the system one again if the game hides it.
        if (KMiscTools::isPointerHidden())
            while (platform::showPointer(false) >= 0) {
            }
        pointerOverFrame = false;
    }
    KGraphicGL::attachWindow(this);
    KMiscTools::setCurrentWindow(this);
    KInputPoll::initSoftwareCursor(this);
    // Has to come before setMousePosition, so that the pointer is placed with the new offsets and
    // scale.
    KInputPoll::setLetterbox(offsetX, offsetY, float(height) / float(actualHeight));
    KInputPoll::setMousePosition(pointerX, pointerY);
    // With the scissor test off the clears cover the bars too. Clearing on both sides of the swap
    // removes what the old layout left in either buffer.
    setScissorTest(false);
    glViewport(0, 0, backBufferWidth, backBufferHeight);
    clearBothBuffers();
    platform::swapGlBuffers(context);
    clearBothBuffers();
    applyGameViewport();
    applySwapInterval();
    resetFrameTime();
    processEvents();
    return result;
}

// Saves the game area without the bars. It should run before flipBackBuffer, because the back
// buffer's contents are undefined after a swap. A width or height of 0 means the game's own size.
bool KWindowGL::saveBackBuffer(const char* path, int32_t format, int32_t w, int32_t h) {
    if (!path || !context)
        return false;
    if (w == 0)
        w = width;
    if (h == 0)
        h = height;
    int32_t x, y, areaW, areaH;
    getGameViewport(x, y, areaW, areaH);
    if (areaW <= 0 || areaH <= 0 || w <= 0 || h <= 0)
        return false;
    std::vector<uint8_t> rgb(size_t(areaW) * size_t(areaH) * 3);
    glReadBuffer(GL_BACK);
    // Packs rows without padding to match the vector. With the default alignment of 4, a row of
    // 101 pixels would take 304 bytes instead of 303 and the read would run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, areaW, areaH, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    uint32_t* pixels = new uint32_t[size_t(areaW) * size_t(areaH)];
    for (int32_t row = 0; row < areaH; row++) {
        // OpenGL delivers the bottom row first, so for a height of 600 output row 0 comes from row
        // 599.
        const uint8_t* in = rgb.data() + size_t(areaH - 1 - row) * size_t(areaW) * 3;
        uint32_t* out = pixels + size_t(row) * size_t(areaW);
        // Red goes into the low byte and alpha is set to opaque: pure red becomes 0xFF0000FF.
        for (int32_t col = 0; col < areaW; col++)
            out[col] = uint32_t(in[3 * col]) | (uint32_t(in[3 * col + 1]) << 8) |
                       (uint32_t(in[3 * col + 2]) << 16) | 0xFF000000u;
    }
    KImage image;
    // The array is handed over to the image; this method does not delete it.
    image.setPixels(areaW, areaH, false, pixels);
    image.resample(w, h);
    unsigned char* encoded = nullptr;
    size_t size = 0;
    if (!image.encodeImage(format, &encoded, &size)) {
        KMiscTools::logMessage("OpenGL: failed to encode image in format %d for saveBackBuffer", format);
        return false;
    }
    FILE* file = platform::openFile(path, "wb");
    // Success needs the file opened, every byte accepted and the close to succeed, since buffered
    // data may not reach the disk until fclose. A failed write can leave a partial file behind.
    bool written = file && std::fwrite(encoded, 1, size, file) == size;
    if (file && std::fclose(file) != 0)
        written = false;
    delete[] encoded;
    return written;
}

// Stores the pointer even without fragment program support, so setPixelShaderConstant still
// reaches the shader. The shader must stay alive for as long as it is set.
void KWindowGL::setPixelShader(KPixelShader* shader) {
    pixelShader = shader;
    if (!capabilities.fragmentPrograms)
        return;
    // Null, a shader of another renderer, or one without a program fails the test below and
    // returns drawing to the fixed pipeline.
    auto* own = dynamic_cast<KPixelShaderGL*>(shader);
    if (own && own->getProgram() && glFunctions.bindProgram) {
        glFunctions.bindProgram(GL_FRAGMENT_PROGRAM_ARB, own->getProgram());
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
    } else {
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
    }
}

// The values go to the shader set at that moment; with none set they are dropped, not kept for a
// later one.
void KWindowGL::setPixelShaderConstant(int32_t index, const float values[4]) {
    if (pixelShader)
        pixelShader->setConstant(index, values);
}
