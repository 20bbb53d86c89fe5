/*
 * Implements pictures for two Direct3D renderers from one template, instantiated at the end for
 * each traits class. Pixels come from a decoded file, a caller's array or the back buffer, pass
 * through uploadPixels into one texture or several spliced ones, and are drawn from vertex arrays
 * handed straight to the device. The pictures of a renderer share a window, a device, a list of
 * pictures, a stack of open render targets and a cache of the state last sent. setDevice has to
 * come before loading or drawing, and a state setter has to precede each draw, because the draws
 * read the cached texture and its size.
 */
#include "engine/graphics/KGraphicD3DBase.h"

#include "engine/graphics/KGraphicD3D.h"
#include "engine/window/KD3D8Traits.h"
#include "engine/window/KWindowD3D.h"
#include "engine/graphics/KGraphicD3D9.h"
#include "engine/graphics/KImageSplicer.h"
#include "engine/graphics/KTexelWriter.h"
#include "engine/graphics/KTextureCount.h"
#include "engine/resource/KResource.h"
#include "engine/system/KMiscTools.h"
#include "engine/window/KD3D9Traits.h"
#include "engine/window/KWindowD3D9.h"
#include "platform/direct3d/D3dSurface.h"
#include "platform/direct3d/D3dTexture.h"
#include "platform/system/Files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace platform;

namespace {

// These flags must describe Vertex and MaskVertex field by field: position, colour word, then one
// or two pairs of texture coordinates. The device reads the arrays with sizeof as the stride, so a
// field added to either struct needs a matching flag here.
constexpr uint32_t kVertexFormat = kD3dFvfXyz | kD3dFvfDiffuse | kD3dFvfTex1;
constexpr uint32_t kMaskVertexFormat = kD3dFvfXyz | kD3dFvfDiffuse | kD3dFvfTex2;
constexpr float kPi = 3.1415927f;

// Turns the picture's blend factor into the Direct3D constant. A value outside the enumeration
// leaves the switch and counts as source alpha.
uint32_t blend(KBlendFactor factor) {
    switch (factor) {
    case KBlendFactor::Zero:
        return kD3dBlendZero;
    case KBlendFactor::One:
        return kD3dBlendOne;
    case KBlendFactor::DestColor:
        return kD3dBlendDestColor;
    case KBlendFactor::InvDestColor:
        return kD3dBlendInvDestColor;
    case KBlendFactor::SrcAlpha:
        return kD3dBlendSrcAlpha;
    case KBlendFactor::InvSrcAlpha:
        return kD3dBlendInvSrcAlpha;
    case KBlendFactor::DestAlpha:
        return kD3dBlendDestAlpha;
    case KBlendFactor::InvDestAlpha:
        return kD3dBlendInvDestAlpha;
    case KBlendFactor::SrcAlphaSaturate:
        return kD3dBlendSrcAlphaSat;
    case KBlendFactor::SrcColor:
        return kD3dBlendSrcColor;
    case KBlendFactor::InvSrcColor:
        return kD3dBlendInvSrcColor;
    }
    return kD3dBlendSrcAlpha;
}

// Anything other than Repeat and Mirror clamps to the edge.
uint32_t address(KTextureWrap wrap) {
    switch (wrap) {
    case KTextureWrap::Repeat:
        return kD3dAddressWrap;
    case KTextureWrap::Mirror:
        return kD3dAddressMirror;
    default:
        return kD3dAddressClamp;
    }
}

// Packs the components as alpha, red, green, blue from the top byte down, cutting fractions off:
// (1, 0.5, 0, 1) gives 0xFFFF7F00, since 127.5 becomes 127. Nothing is clamped. The masks only
// keep a channel from spilling into its neighbour, so components are expected between 0 and 1.
uint32_t graphicColorWord(float r, float g, float b, float a) {
    auto byte = [](float value) { return uint32_t(int32_t(value * 255.0f)) & 0xFFu; };
    return (uint32_t(int32_t(a * 255.0f)) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

KMatrix scaling(float x, float y) {
    KMatrix m;
    KMatrix::makeScaling(&m, x, y, 1);
    return m;
}

// Takes degrees, while the matrix wants radians: 90 becomes about 1.5708.
KMatrix rotation(float degrees) {
    KMatrix m;
    KMatrix::makeRotationZ(&m, degrees * kPi / 180.0f);
    return m;
}

KMatrix translation(float x, float y) {
    KMatrix m;
    KMatrix::makeTranslation(&m, x, y, 0);
    return m;
}

} // namespace

// The static members exist once per traits class, so the Direct3D 8 and Direct3D 9 pictures never
// share a list, a device or a cache.
template <class Traits> KList<KGraphicD3DBase<Traits>> KGraphicD3DBase<Traits>::pictures;
template <class Traits> KWindowD3DBase<Traits>* KGraphicD3DBase<Traits>::window = nullptr;
template <class Traits> typename Traits::Device* KGraphicD3DBase<Traits>::device = nullptr;
// What was last sent to the device, so that a draw sends only what differs. Code that changes
// texture stage 0, blending, the sampler or the world matrix has to keep this in step, or a later
// draw will skip a change it needs. A value of -1 matches no Direct3D constant and forces the next
// send.
template <class Traits> typename KGraphicD3DBase<Traits>::StateCache KGraphicD3DBase<Traits>::stateCache;
// The thread that last called setDevice. The setters compare themselves with it before they touch
// the cache.
template <class Traits> std::thread::id KGraphicD3DBase<Traits>::drawingThread;
// The open render targets, innermost first: entry 0 is the one being drawn into, and the entries
// behind it are resumed as the inner ones end.
template <class Traits> KGraphicD3DBase<Traits>* KGraphicD3DBase<Traits>::targets[4] = {};
// References to the screen's own surfaces, which endRenderToTarget needs to lead drawing back to
// the screen. They are owned here and are released in setDevice, detach and releaseAll, because
// Direct3D refuses to reset a device while such references are held.
template <class Traits> D3dSurface* KGraphicD3DBase<Traits>::heldBackBuffer = nullptr;
template <class Traits> D3dSurface* KGraphicD3DBase<Traits>::heldDepth = nullptr;
// The scale and offset of the letterboxed game area while the screen is drawn to. It is a plain
// default while a picture is the target.
template <class Traits> typename KGraphicD3DBase<Traits>::Placement KGraphicD3DBase<Traits>::batchPlacement;

template <class Traits> KGraphicD3DBase<Traits>::KGraphicD3DBase() {
    for (D3dFormat& format : textureFormats)
        format = D3dFormat::Unknown;
    // Being in the list is what lets releaseAll, restoreAll and the memory flush in createTexture
    // reach this picture.
    pictures.append(this);
}

// Releases the textures and takes the picture out of both shared structures, the target stack and
// the list. callerPixels is left alone because the array belongs to the caller.
template <class Traits> KGraphicD3DBase<Traits>::~KGraphicD3DBase() {
    freePicture();
    // Drawing must not go on into a picture that is gone.
    for (int i = 0; i < 4; i++)
        if (targets[i] == this) {
            // Closes the gap and then looks at the same slot again, since a picture can be on the
            // stack more than once. With {A, B, A, null} and A going away, the first pass gives
            // {B, A, null, null}, and the next match leaves {B, null, null, null}.
            for (int j = i; j < 3; j++)
                targets[j] = targets[j + 1];
            targets[3] = nullptr;
            i--;
        }
    delete[] pixelCopy;
    pixelCopy = nullptr;
    image.freePixels();
    maskImage.freePixels();
    width = height = 0;
    pictures.remove(this);
}

// --- Device ---------------------------------------------------------------------------------

template <class Traits> bool KGraphicD3DBase<Traits>::deviceReady() {
    // The quick test made just before a draw: it never waits. A loss found here is noted in the
    // window, so later calls see it without asking the device again.
    if (!window || !device)
        return false;
    if (window->isDeviceLost() || d3dFailed(device->testCooperativeLevel())) {
        window->setDeviceLost();
        return false;
    }
    return true;
}

// The blocking counterpart of deviceReady, used before textures are made. It flips the back buffer
// and asks again until the device answers, and gives up when the window is quitting, when the
// device has gone or when a wait is already running.
template <class Traits> bool KGraphicD3DBase<Traits>::waitForDevice() {
    static bool waiting = false;
    if (!window || !device)
        return false;
    while (window->isDeviceLost() || d3dFailed(device->testCooperativeLevel())) {
        KMiscTools::logMessage("%sdevice lost, waiting for reset", Traits::kPrefix);
        // A wait inside a wait (a restore during the reset) or a window on its way out would
        // never end.
        if (waiting || window->isQuitRequested())
            return false;
        waiting = true;
        window->flipBackBuffer(true);
        waiting = false;
        // The flip may have led to detach or setDevice, so the shared pointers are read afresh
        // before the loop uses them again.
        if (!window || !device)
            return false;
    }
    return true;
}

// Leaves the world matrix marked as changed, so the next untransformed draw puts the identity back
// through sendIdentityWorld. The device is not checked here; callers have done that.
template <class Traits> void KGraphicD3DBase<Traits>::sendWorld(const KMatrix& world) {
    device->setTransform(D3dTransform::World, world.m);
    stateCache.worldDirty = true;
}

// Costs nothing when the identity is already in place. Draws that give world coordinates directly
// must call this first, or they would inherit the rotation and zoom of the picture drawn before
// them.
template <class Traits> void KGraphicD3DBase<Traits>::sendIdentityWorld() {
    if (!stateCache.worldDirty || !device)
        return;
    KMatrix identity;
    device->setTransform(D3dTransform::World, identity.m);
    stateCache.worldDirty = false;
}

// Starts a fresh cache and sends no texture, no blending and the identity matrix without
// consulting it, so that device and cache agree again. It is needed wherever the device or its
// target has changed behind the cache.
template <class Traits> void KGraphicD3DBase<Traits>::resetCache() {
    stateCache = StateCache{};
    if (!device)
        return;
    device->setTexture(0, nullptr);
    device->setRenderState(D3dRenderState::AlphaBlendEnable, 0);
    KMatrix identity;
    device->setTransform(D3dTransform::World, identity.m);
}

// Ties the pictures to a window's device, or unties them when the owner is null. The calling
// thread becomes the drawing thread. Targets still open are forgotten without being ended, and the
// surfaces held from the previous device are released before new ones are fetched.
template <class Traits> void KGraphicD3DBase<Traits>::setDevice(Window* owner) {
    window = owner;
    device = owner ? owner->getDevice() : nullptr;
    drawingThread = std::this_thread::get_id();
    batchPlacement = Placement{};
    if (owner && owner->isLetterboxed())
        batchPlacement =
            Placement{owner->getZoom(), true, float(owner->getOffsetX()), float(owner->getOffsetY())};
    resetCache();
    for (auto*& target : targets)
        target = nullptr;
    if (heldDepth)
        heldDepth->release();
    if (heldBackBuffer)
        heldBackBuffer->release();
    heldDepth = heldBackBuffer = nullptr;
    if (!device)
        return;
    // A failure here is logged and leaves the pointer null. The caller gets no result, so it is
    // endRenderToTarget that later passes the null on.
    D3dResult result = Traits::getBackBuffer(device, &heldBackBuffer);
    if (d3dFailed(result)) {
        heldBackBuffer = nullptr;
        KMiscTools::logMessage("%sGetBackBuffer returned 0x%X, ERROR", Traits::kPrefix, uint32_t(result));
    }
    if (owner->hasDepthBuffer()) {
        result = device->getDepthStencilSurface(&heldDepth);
        if (d3dFailed(result)) {
            heldDepth = nullptr;
            KMiscTools::logMessage("%sGetStencilDepthBuffer returned 0x%X, ERROR", Traits::kPrefix,
                                   uint32_t(result));
        }
    }
}

// Lets go of the window and device without sending anything to them, which is why the cache is
// simply replaced and resetCache is not called. Pictures keep their textures, and releaseTexture
// can still release those afterwards because it uses the device only when there is one.
template <class Traits> void KGraphicD3DBase<Traits>::detach() {
    if (heldDepth)
        heldDepth->release();
    if (heldBackBuffer)
        heldBackBuffer->release();
    heldDepth = heldBackBuffer = nullptr;
    for (auto*& target : targets)
        target = nullptr;
    stateCache = StateCache{};
    window = nullptr;
    device = nullptr;
}

// Frees what would stand in the way of a device reset. Render targets lie in the default pool,
// which does not survive one, while managed textures do and go only when freeEveryPicture is set.
// The pictures stay in the list with their size, paths and flags, which is what a later restore
// works from.
template <class Traits> void KGraphicD3DBase<Traits>::releaseAll(bool freeEveryPicture) {
    if (heldDepth)
        heldDepth->release();
    if (heldBackBuffer)
        heldBackBuffer->release();
    heldDepth = heldBackBuffer = nullptr;
    for (KGraphicD3DBase* picture = pictures.head(); picture; picture = KList<KGraphicD3DBase>::next(picture))
        if (freeEveryPicture || picture->renderTarget)
            picture->freePicture();
}

// The counterpart of releaseAll after a reset: render targets are made again from their remembered
// size and flags. They come back empty, and isRenderTargetLost tells the owner so.
template <class Traits> void KGraphicD3DBase<Traits>::restoreAll() {
    for (KGraphicD3DBase* picture = pictures.head(); picture; picture = KList<KGraphicD3DBase>::next(picture))
        if (picture->renderTarget)
            restorePicture(picture);
}

// Builds a picture's textures again from what it remembers: a render target from its size and
// flags, a file picture by loading its file once more. A picture with no such source is left as it
// is.
template <class Traits> void KGraphicD3DBase<Traits>::restorePicture(KGraphicD3DBase* picture) {
    int32_t w = int32_t(picture->width), h = int32_t(picture->height);
    // The splices are copied out first because freePicture sets the count to zero and the upload
    // writes the member table again. The table is passed on without a count, so it has one entry
    // more than the maximum and is zeroed: a full table still ends in an empty entry.
    int32_t count = std::min(picture->spliceCount, int32_t(kMaxSplices));
    KSplice table[kMaxSplices + 1];
    std::memset(table, 0, sizeof(table));
    std::memcpy(table, picture->splices, sizeof(KSplice) * size_t(count));
    if (picture->renderTarget) {
        picture->createRenderTarget(w, h, picture->trueColor, picture->hasAlpha, picture->wantDepth);
    } else if (picture->pixelCopy) {
        picture->freePicture();
        picture->uploadPixels(picture->pixelCopy, nullptr, picture->copyWidth, picture->copyHeight,
                              count != 0, table);
    } else if (picture->picturePath[0]) {
        char path[kMaxPathLength + 1], mask[kMaxPathLength + 1];
        // The paths are copied because the load writes the members they come from. Passing the
        // members themselves would make setPath copy a string onto itself.
        std::memcpy(path, picture->picturePath, sizeof(path));
        std::memcpy(mask, picture->maskPath, sizeof(mask));
        picture->freePicture();
        if (mask[0])
            picture->loadPictureWithMask(path, mask, picture->trueColor, count != 0, K_LOAD_NOW, table);
        else
            picture->loadPicture(path, picture->trueColor, picture->hasAlpha, count != 0, K_LOAD_NOW, table);
    }
    // Leaves no texture bound, so the next draw binds one that exists now. The cached sizes become
    // 1, never 0, because texture coordinates are divided by them.
    if (device)
        device->setTexture(0, nullptr);
    stateCache.texture = nullptr;
    stateCache.textureWidth = stateCache.textureHeight = 1;
}

// Ends targets that were left open, innermost first. Ending one resumes the next, which then
// becomes entry 0 and is ended by the following pass.
template <class Traits> void KGraphicD3DBase<Traits>::closeRenderTargets() {
    while (KGraphicD3DBase* open = targets[0]) {
        KMiscTools::logMessage("%smissing endRenderToTarget", Traits::kPrefix);
        open->endRenderToTarget();
        if (targets[0] == open) { // could not end it: drop it, so the loop ends
            for (int i = 0; i < 3; i++)
                targets[i] = targets[i + 1];
            targets[3] = nullptr;
        }
    }
    resetCache();
}

template <class Traits>
void KGraphicD3DBase<Traits>::fillScreenRect(float x1, float y1, float x2, float y2, float r, float g,
                                             float b, float a) {
    // Written as a negation so that an alpha that is not a number is turned away along with zero
    // and negative ones.
    if (!(a > 0) || !device)
        return;
    if (stateCache.texture) {
        device->setTexture(0, nullptr);
        stateCache.texture = nullptr;
    }
    stateCache.textureWidth = stateCache.textureHeight = 1;
    if (!stateCache.alphaBlend) {
        device->setRenderState(D3dRenderState::AlphaBlendEnable, 1);
        stateCache.alphaBlend = true;
    }
    // The factors are fixed to ordinary alpha blending and don't come from any picture. They go
    // through the cache, so the next picture with other factors notices the difference and sends
    // its own.
    if (stateCache.sourceBlend != int32_t(kD3dBlendSrcAlpha)) {
        device->setRenderState(D3dRenderState::SrcBlend, kD3dBlendSrcAlpha);
        stateCache.sourceBlend = kD3dBlendSrcAlpha;
    }
    if (stateCache.destinationBlend != int32_t(kD3dBlendInvSrcAlpha)) {
        device->setRenderState(D3dRenderState::DestBlend, kD3dBlendInvSrcAlpha);
        stateCache.destinationBlend = kD3dBlendInvSrcAlpha;
    }
    sendIdentityWorld();
    uint32_t color = graphicColorWord(r, g, b, a);
    // Screen coordinates grow downwards and world coordinates upwards, hence the negated y. The
    // corners run top left, top right, bottom left, bottom right, the order in which a strip of
    // two triangles covers the rectangle.
    const Vertex vertices[4] = {{x1, -y1, 0, color, 0, 0},
                                {x2, -y1, 0, color, 0, 0},
                                {x1, -y2, 0, color, 0, 0},
                                {x2, -y2, 0, color, 0, 0}};
    if (!deviceReady())
        return;
    Traits::setVertexFormat(device, kVertexFormat);
    device->drawPrimitiveUP(D3dPrimitive::TriangleStrip, 2, vertices, sizeof(Vertex));
}

// --- Loading --------------------------------------------------------------------------------

template <class Traits>
bool KGraphicD3DBase<Traits>::loadPicture(const char* path, bool highQuality, bool alpha, bool splice,
                                          int32_t mode, const KSplice* spliceTable) {
    // A load can be split in two: K_LOAD_DECODE reads and decodes into image, and a later
    // K_LOAD_UPLOAD turns that into textures without reading the file again. K_LOAD_NOW does both
    // in one call.
    if (!isValidLoadMode(mode) || !path)
        return false;
    if (mode == K_LOAD_UPLOAD)
        return loadPictureFromMemory(path, nullptr, 0, highQuality, alpha, splice, mode, spliceTable);
    unsigned char* data = nullptr;
    uint32_t size = 0;
    // The file is read before anything in the picture changes, so a file that cannot be read
    // leaves the old picture in place.
    if (!KResource::loadFile(path, data, size))
        return false;
    bool result = loadPictureFromMemory(path, data, size, highQuality, alpha, splice, mode, spliceTable);
    delete[] data;
    return result;
}

template <class Traits>
bool KGraphicD3DBase<Traits>::loadPictureFromMemory(const char* name, const uint8_t* data, size_t size,
                                                    bool highQuality, bool alpha, bool splice, int32_t mode,
                                                    const KSplice* spliceTable) {
    if (!isValidLoadMode(mode))
        return false;
    // Decoding starts by freeing the old picture, so after a failed decode its textures are gone.
    // In upload mode this block is skipped, and with it the quality and alpha arguments: those
    // given at decode time count, and only the splice arguments are taken from the upload call.
    if (mode != K_LOAD_UPLOAD) {
        freePicture();
        renderTarget = false;
        if (!decodePicture(name, data, size, image))
            return false;
        // The name is kept because restorePicture loads from it again, and because createTexture
        // frees only pictures that have one when it needs video memory.
        setPath(picturePath, name);
        maskPath[0] = 0;
        pendingMask = false;
        trueColor = highQuality;
        hasAlpha = alpha;
        width = float(image.getWidth());
        height = float(image.getHeight());
        if (mode == K_LOAD_DECODE)
            return true;
    }
    return finishLoad(splice, spliceTable, false);
}

template <class Traits>
bool KGraphicD3DBase<Traits>::loadPictureWithMask(const char* path, const char* maskFile, bool highQuality,
                                                  bool splice, int32_t mode, const KSplice* spliceTable) {
    if (!isValidLoadMode(mode) || !path || !maskFile)
        return false;
    if (mode == K_LOAD_UPLOAD)
        return loadPictureWithMaskFromMemory(path, nullptr, 0, maskFile, nullptr, 0, highQuality, splice,
                                             mode, spliceTable);
    unsigned char *data = nullptr, *maskData = nullptr;
    uint32_t size = 0, maskSize = 0;
    if (!KResource::loadFile(path, data, size))
        return false;
    // Both files are in memory before the picture is touched, so a missing mask costs neither the
    // old picture nor the buffer already read.
    if (!KResource::loadFile(maskFile, maskData, maskSize)) {
        delete[] data;
        return false;
    }
    bool result = loadPictureWithMaskFromMemory(path, data, size, maskFile, maskData, maskSize, highQuality,
                                                splice, mode, spliceTable);
    delete[] data;
    delete[] maskData;
    return result;
}

template <class Traits>
bool KGraphicD3DBase<Traits>::loadPictureWithMaskFromMemory(const char* name, const uint8_t* data,
                                                            size_t size, const char* maskName,
                                                            const uint8_t* maskData, size_t maskSize,
                                                            bool highQuality, bool splice, int32_t mode,
                                                            const KSplice* spliceTable) {
    if (!isValidLoadMode(mode))
        return false;
    if (mode != K_LOAD_UPLOAD) {
        freePicture();
        renderTarget = false;
        if (!decodePicture(name, data, size, image))
            return false;
        // The mask is read with the picture's size: one of another size is refused.
        if (!decodePicture(maskName, maskData, maskSize, maskImage) ||
            maskImage.getWidth() != image.getWidth() || maskImage.getHeight() != image.getHeight()) {
            // Both images go, so that a later upload call finds no pixels and fails instead of
            // showing a picture without its mask.
            image.freePixels();
            maskImage.freePixels();
            return false;
        }
        setPath(picturePath, name);
        setPath(maskPath, maskName);
        // Notes that maskImage holds a mask waiting for upload. The upload half refuses to run
        // without it. Alpha is switched on whatever the caller wants, since the mask is the
        // picture's alpha.
        pendingMask = true;
        trueColor = highQuality;
        hasAlpha = true;
        width = float(image.getWidth());
        height = float(image.getHeight());
        if (mode == K_LOAD_DECODE)
            return true;
    }
    if (!pendingMask)
        return false;
    return finishLoad(splice, spliceTable, true);
}

// The common end of the load paths: it takes the decoded pixels to the textures and then drops
// them. The managed textures hold the picture from then on, and a later rebuild reads the file.
template <class Traits>
bool KGraphicD3DBase<Traits>::finishLoad(bool splice, const KSplice* table, bool withMask) {
    if (!image.getPixels())
        return false; // nothing was decoded for this upload
    // When the device does not come back, the decoded pixels are dropped too, so another attempt
    // has to begin with decoding.
    if (!waitForDevice()) {
        image.freePixels();
        maskImage.freePixels();
        pendingMask = false;
        return false;
    }
    // With no mask, no alpha channel and no colour key, no texel could be transparent. Dropping
    // the flag lets chooseFormat take a format that spends its bits on colour, such as 5-6-5 in
    // place of 4-4-4-4.
    if (!withMask && !image.hasAlphaChannel() && !colorKeyEnabled)
        hasAlpha = false;
    uploadPixels(image.getPixels(), withMask ? maskImage.getPixels() : nullptr, image.getWidth(),
                 image.getHeight(), splice, table);
    image.freePixels();
    maskImage.freePixels();
    pendingMask = false;
    return true;
}

template <class Traits>
bool KGraphicD3DBase<Traits>::makePictureFromArray(const uint32_t* pixels, int32_t w, int32_t h,
                                                   bool highQuality, bool alpha, bool splice,
                                                   const KSplice* spliceTable) {
    // From here on the texture is filled from the caller's array and only its address is kept. The
    // array must stay alive and keep its size for as long as refreshPictureFromArray may be
    // called.
    if (!pixels || w <= 0 || h <= 0)
        return false;
    // The texture is uploaded from the caller's pixels; no private copy is kept beside it. Its
    // managed texture outlives a reset of the device, and a picture without a file is never
    // freed to make room, so nothing would upload such a copy again; a refresh reads the
    // caller's array, which the caller keeps.
    delete[] pixelCopy;
    pixelCopy = nullptr;
    copyWidth = w;
    copyHeight = h;
    // Cleared before anything can fail, so that a refresh after a failed call does nothing and
    // doesn't read an earlier array.
    callerPixels = nullptr;
    if (!waitForDevice())
        return false;
    // A former render target has to be freed here. createTexture keeps a texture whose format,
    // size and level count match, and it would otherwise take the default-pool target for an
    // ordinary managed texture.
    if (renderTarget) {
        freePicture();
        renderTarget = false;
    }
    width = float(w);
    height = float(h);
    trueColor = highQuality;
    hasAlpha = alpha;
    bool uploaded = uploadPixels(pixels, nullptr, w, h, splice, spliceTable);
    if (uploaded)
        callerPixels = pixels;
    return uploaded;
}

// Uploads the caller's array again after its contents have changed. Size and format are normally
// the same, so createTexture keeps the existing textures and only the texels are rewritten.
template <class Traits> void KGraphicD3DBase<Traits>::refreshPictureFromArray() {
    if (!callerPixels)
        return;
    // A copy is passed because uploadPixels writes its table into splices, which would otherwise
    // be source and destination at once. The zeroed extra entry ends the table.
    KSplice table[kMaxSplices + 1];
    std::memset(table, 0, sizeof(table));
    std::memcpy(table, splices, sizeof(KSplice) * size_t(spliceCount));
    uploadPixels(callerPixels, nullptr, copyWidth, copyHeight, spliceCount != 0, table);
}

// Empties a slot, whether or not it holds a texture. The zeroed size and level count keep
// createTexture from taking the slot for a match.
template <class Traits> void KGraphicD3DBase<Traits>::releaseTexture(int32_t slot) {
    if (textures[slot]) {
        // The texture is unbound and forgotten by the cache before it is released. A new texture
        // could get the same address, compare equal to the cached pointer and never be bound.
        if (stateCache.texture == textures[slot]) {
            if (device)
                device->setTexture(0, nullptr);
            stateCache.texture = nullptr;
            stateCache.textureWidth = stateCache.textureHeight = 1;
        }
        textures[slot]->release();
    }
    textures[slot] = nullptr;
    textureFormats[slot] = D3dFormat::Unknown;
    textureWidths[slot] = textureHeights[slot] = 0;
    levelCounts[slot] = 0;
}

// Releases textures, surfaces and decoded pixels but keeps size, paths, quality flags and the
// renderTarget flag, since restorePicture needs them. Code that turns a target into an ordinary
// picture must clear the flag itself. contentsLost is set only if there was a target surface to
// lose.
template <class Traits> void KGraphicD3DBase<Traits>::freePicture() {
    if (targetSurface) {
        if (depthSurface)
            depthSurface->release();
        depthSurface = nullptr;
        contentsLost = true;
        targetSurface->release();
        targetSurface = nullptr;
    }
    for (int32_t i = 0; i < kMaxTextures; i++)
        releaseTexture(i);
    textureCount = 0;
    spliceCount = 0;
    image.freePixels();
    maskImage.freePixels();
    pendingMask = false;
}

// Picks the texel format from the picture's quality and alpha flags and what the window reports as
// supported. The last choice of each branch is returned without asking. For example, a true-colour
// picture with alpha on a device lacking the 32-bit format gets A1R5G5B5 if one alpha bit is
// enough for it and the device has that format, and A4R4G4B4 otherwise.
template <class Traits> D3dFormat KGraphicD3DBase<Traits>::chooseFormat(bool renderTargetTexture) const {
    auto usable = [&](int32_t index) {
        return renderTargetTexture ? window->supportsRenderTargetFormat(index)
                                   : window->supportsTextureFormat(index);
    };
    // Indices of the window's format table.
    constexpr int32_t kR5G6B5 = 1, kA1R5G5B5 = 2, kR8G8B8 = 4, kX8R8G8B8 = 5, kA8R8G8B8 = 6;
    if (trueColor && hasAlpha) {
        if (usable(kA8R8G8B8))
            return D3dFormat::A8R8G8B8;
        return usable(kA1R5G5B5) && oneBitAlpha ? D3dFormat::A1R5G5B5 : D3dFormat::A4R4G4B4;
    }
    if (trueColor) {
        if (usable(kR8G8B8))
            return D3dFormat::R8G8B8;
        if (usable(kX8R8G8B8))
            return D3dFormat::X8R8G8B8;
        return usable(kR5G6B5) ? D3dFormat::R5G6B5 : D3dFormat::X1R5G5B5;
    }
    if (hasAlpha)
        return usable(kA1R5G5B5) && oneBitAlpha ? D3dFormat::A1R5G5B5 : D3dFormat::A4R4G4B4;
    return usable(kR5G6B5) ? D3dFormat::R5G6B5 : D3dFormat::X1R5G5B5;
}

// Fills one slot with a texture and records its format, size and level count, but only after the
// device has delivered it. Ordinary textures go into the managed pool; render targets must lie in
// the default pool and get the more laborious path for a full video memory.
template <class Traits>
bool KGraphicD3DBase<Traits>::createTexture(int32_t slot, int32_t w, int32_t h, bool renderTargetTexture,
                                            int32_t levels) {
    if (!window || !device)
        return false;
    const char* prefix = Traits::kPrefix;
    D3dFormat format = chooseFormat(renderTargetTexture);
    auto record = [&](D3dTexture* texture) {
        textures[slot] = texture;
        textureFormats[slot] = format;
        textureWidths[slot] = float(w);
        textureHeights[slot] = float(h);
        levelCounts[slot] = levels;
    };
    if (!renderTargetTexture) {
        // A matching texture is kept with its old texels. Callers overwrite the part they use,
        // which makes a repeated upload of the same picture cheap.
        if (textures[slot] && textureFormats[slot] == format && int32_t(textureWidths[slot]) == w &&
            int32_t(textureHeights[slot]) == h && levelCounts[slot] == levels)
            return true;
        releaseTexture(slot);
        D3dTexture* texture = nullptr;
        if (d3dFailed(device->createTexture(uint32_t(w), uint32_t(h), uint32_t(levels), 0, format,
                                            D3dPool::Managed, &texture)) ||
            !texture)
            return false;
        KTextureCount::add(false);
        D3dLockedRect locked;
        // Clears the texels beside and below the picture, which the upload does not write: a 300
        // by 200 picture in a 512 by 256 texture leaves a margin that filtering at the edge could
        // otherwise pick up. If the lock fails the texture is used all the same.
        if (!d3dFailed(texture->lockRect(0, &locked, nullptr, 0))) {
            std::memset(locked.bits, 0, size_t(locked.pitch) * size_t(h));
            texture->unlockRect(0);
        }
        record(texture);
        return true;
    }

    releaseTexture(slot);
    D3dTexture* texture = nullptr;
    // Kept as a lambda because the same request is repeated after each picture that is flushed
    // below.
    auto create = [&]() {
        return device->createTexture(uint32_t(w), uint32_t(h), 1, kD3dUsageRenderTarget, format,
                                     D3dPool::Default, &texture);
    };
    D3dResult result = create();
    if (!d3dFailed(result) && texture) {
        KTextureCount::add(true);
        record(texture);
        return true;
    }
    if (result != kD3dErrOutOfVideoMemory) {
        KMiscTools::logMessage(
            "%sCreateSurface returned 0x%08X for a render target, size %dx%d, pixel format %d, ERROR", prefix,
            uint32_t(result), w, h, int32_t(format));
        return false;
    }
    KMiscTools::logMessage("%sout of VRAM for render target, size %dx%d, pixel format %d, flushing", prefix,
                           w, h, int32_t(format));
    // Loadable pictures make room, oldest first, and come back at once.
    int32_t visited = 0, flushed = 0;
    // Frees one picture at a time and tries again after each, so no more are given up than needed.
    // This picture, other render targets and pictures without a file are passed over, since those
    // could not be loaded again from disk. Any result other than a full memory, success included,
    // ends the walk.
    for (KGraphicD3DBase* picture = pictures.head(); picture;
         picture = KList<KGraphicD3DBase>::next(picture)) {
        visited++;
        if (picture == this || picture->renderTarget || !picture->picturePath[0])
            continue;
        picture->freePicture();
        texture = nullptr;
        result = create();
        flushed++;
        if (result != kD3dErrOutOfVideoMemory)
            break;
    }
    // Goes over exactly the entries the first walk visited, with the same conditions, and loads
    // them again. This happens even if the target could not be made, so the flush costs other
    // pictures nothing lasting. Freeing and restoring don't change the list, which keeps the count
    // valid.
    KGraphicD3DBase* picture = pictures.head();
    for (int32_t i = 0; i < visited && picture; i++, picture = KList<KGraphicD3DBase>::next(picture))
        if (picture != this && !picture->renderTarget && picture->picturePath[0])
            restorePicture(picture);
    if (d3dFailed(result) || !texture) {
        KMiscTools::logMessage(
            "%sCreateSurface (render target) returned 0x%X after flushing managed textures, size "
            "%dx%d, pixel format %d, ERROR",
            prefix, uint32_t(result), w, h, int32_t(format));
        return false;
    }
    KMiscTools::logMessage("%srender target created after flushing %d texture%s", prefix, flushed,
                           flushed > 1 ? "s" : "");
    KTextureCount::add(true);
    record(texture);
    return true;
}

// The one way from pixels to textures. It settles the layout, releases slots the layout does not
// use, sizes and creates the textures and converts the pixels into them. False means unusable
// arguments or no window. A texture the device refuses leaves its slot empty, and draws from an
// empty slot show nothing.
template <class Traits>
bool KGraphicD3DBase<Traits>::uploadPixels(const uint32_t* pixels, const uint32_t* mask, int32_t w, int32_t h,
                                           bool splice, const KSplice* table) {
    if (!pixels || w <= 0 || h <= 0 || !window)
        return false;
    int32_t previousCount = textureCount;
    bool splicedLayout = false;
    // A table from the caller is followed as it stands. Without one the splitter decides, and its
    // result counts only if it needs more than one piece or the picture exceeds 1024 by 768: a
    // single piece of 800 by 600 falls through to the plain layout below.
    if (splice && table) {
        spliceCount = copySpliceTable(table, splices);
        splicedLayout = true;
    } else if (splice) {
        spliceCount = KImageSplicer::buildSplices(splices, uint32_t(w), uint32_t(h));
        splicedLayout = spliceCount > 1 || w > 1024 || h > 768;
    }
    auto convert = [&](D3dTexture* texture, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t texX,
                       int32_t texY, int32_t level, const uint32_t* source, const uint32_t* sourceMask,
                       int32_t sw, int32_t sh) {
        // The mask matters only if the picture has alpha; otherwise the pixels are converted as if
        // there were none.
        if (sourceMask && hasAlpha)
            preparePixelsWithMask(source, sourceMask, sw, sh, texture, x1, y1, x2, y2, texX, texY, level);
        else
            preparePixels(source, sw, sh, texture, x1, y1, x2, y2, texX, texY, level);
    };
    if (splicedLayout) {
        // The number of textures is the highest index in the table plus one, held within the slots
        // there are. Slots from there up are released, so a smaller layout leaves none of the old
        // textures behind.
        int32_t count = 0;
        for (int32_t i = 0; i < spliceCount; i++)
            count = std::max(count, splices[i].texture + 1);
        count = std::clamp(count, 0, int32_t(kMaxTextures));
        for (int32_t i = count; i < std::max(previousCount, int32_t(kMaxTextures)); i++)
            releaseTexture(i);
        textureCount = count;
        for (int32_t t = 0; t < count; t++) {
            // A texture must reach the farthest right and lower edge of the pieces placed in it. A
            // piece 256 wide at texX 0 and one 100 wide at texX 256 need 356 columns, which
            // becomes 512. No side is smaller than 64.
            int32_t needW = 0, needH = 0;
            for (int32_t i = 0; i < spliceCount; i++) {
                const KSplice& s = splices[i];
                if (s.texture != t)
                    continue;
                needW = std::max(needW, int32_t(s.srcX2 - s.srcX1 + s.texX));
                needH = std::max(needH, int32_t(s.srcY2 - s.srcY1 + s.texY));
            }
            int32_t texW, texH;
            if (window->hasNonSquareTextures()) {
                texW = int32_t(nextPowerOfTwo(uint32_t(std::max(needW, 64))));
                texH = int32_t(nextPowerOfTwo(uint32_t(std::max(needH, 64))));
            } else {
                texW = texH = int32_t(nextPowerOfTwo(uint32_t(std::max({needW, needH, 64}))));
            }
            // A texture that cannot be made is passed over, and the remaining ones are still
            // filled.
            if (!createTexture(t, texW, texH, false, 1))
                continue;
            for (int32_t i = 0; i < spliceCount; i++) {
                const KSplice& s = splices[i];
                if (s.texture != t)
                    continue;
                convert(textures[t], int32_t(s.srcX1), int32_t(s.srcY1), int32_t(s.srcX2), int32_t(s.srcY2),
                        int32_t(s.texX), int32_t(s.texY), 0, pixels, mask, w, h);
            }
        }
        return true;
    }

    // Zero splices is how the drawing and saving code recognises a picture that lies whole in
    // texture 0.
    spliceCount = 0;
    int32_t texW, texH;
    // A mipmapped picture gets a square texture even where other shapes are allowed, so both sides
    // halve together: 300 by 200 goes into 512 by 512.
    if (!window->hasNonSquareTextures() || mipmapping) {
        texW = texH = int32_t(nextPowerOfTwo(uint32_t(std::max(w, h))));
    } else {
        texW = int32_t(nextPowerOfTwo(uint32_t(w)));
        texH = int32_t(nextPowerOfTwo(uint32_t(h)));
    }
    for (int32_t i = 1; i < std::max(previousCount, int32_t(kMaxTextures)); i++)
        releaseTexture(i);
    textureCount = 1;
    if (!mipmapping) {
        if (createTexture(0, texW, texH, false, 1))
            convert(textures[0], 0, 0, w, h, 0, 0, 0, pixels, mask, w, h);
        return true;
    }
    // Halving stops at a side of 64. A 256 texture gets three levels of 256, 128 and 64, and a
    // texture of 64 or less gets one.
    int32_t levels = 1;
    for (int32_t side = texW; side > 64; side /= 2)
        levels++;
    if (!createTexture(0, texW, texH, false, levels))
        return true;
    // Each level is the picture halved as often as its number, resampled.
    std::vector<uint32_t> level(pixels, pixels + size_t(w) * size_t(h));
    std::vector<uint32_t> maskLevel;
    if (mask)
        maskLevel.assign(mask, mask + size_t(w) * size_t(h));
    int32_t levelW = w, levelH = h;
    // The picture shrinks in step with the texture, so it covers the same share of each level and
    // one set of texture coordinates fits them all: 300 by 200 in 512 becomes 150 by 100 in 256.
    // The buffers always hold the level about to be written and are halved afterwards.
    for (int32_t n = 0; n < levels; n++) {
        convert(textures[0], 0, 0, levelW, levelH, 0, 0, n, level.data(), mask ? maskLevel.data() : nullptr,
                levelW, levelH);
        if (n + 1 >= levels)
            break;
        int32_t nextW = std::max(levelW / 2, 1), nextH = std::max(levelH / 2, 1);
        auto halve = [&](std::vector<uint32_t>& buffer) {
            KImage scaled;
            // The copy is handed over to the KImage and is not deleted here. The resampled pixels
            // are then copied back into the vector before the image goes out of scope.
            auto* copy = new uint32_t[buffer.size()];
            std::memcpy(copy, buffer.data(), buffer.size() * sizeof(uint32_t));
            scaled.setPixels(levelW, levelH, true, copy);
            scaled.resample(nextW, nextH);
            buffer.assign(scaled.getPixels(), scaled.getPixels() + size_t(nextW) * size_t(nextH));
        };
        halve(level);
        if (mask)
            halve(maskLevel);
        levelW = nextW;
        levelH = nextH;
    }
    return true;
}

template <class Traits>
void KGraphicD3DBase<Traits>::preparePixels(const uint32_t* pixels, int32_t imageWidth, int32_t imageHeight,
                                            D3dTexture* texture, int32_t x1, int32_t y1, int32_t x2,
                                            int32_t y2, int32_t texX, int32_t texY, int32_t level) {
    // Converts one rectangle of the image into one level of the texture, at (texX, texY). Failures
    // are logged and leave the level as it was; the caller is not told. After the lock, each way
    // out has to unlock the level again.
    const char* prefix = Traits::kPrefix;
    D3dSurfaceDesc desc;
    D3dResult result = texture->getLevelDesc(uint32_t(level), &desc);
    if (d3dFailed(result)) {
        KMiscTools::logMessage("%sGetLevelDesc returned 0x%X for preparePixels, ERROR", prefix,
                               uint32_t(result));
        return;
    }
    D3dLockedRect locked;
    result = texture->lockRect(uint32_t(level), &locked, nullptr, 0);
    if (d3dFailed(result)) {
        KMiscTools::logMessage("%sLockRect returned 0x%X for preparePixels, ERROR", prefix, uint32_t(result));
        return;
    }
    D3dFormat format = desc.format;
    uint32_t texelBytes = d3dFormatBytes(format);
    if (format == D3dFormat::R8G8B8 || texelBytes == 0) {
        KMiscTools::logMessage("%sunsupported texture format %d for preparePixels, ERROR", prefix,
                               int32_t(format));
        texture->unlockRect(uint32_t(level));
        return;
    }
    // The colour key is applied only in these four formats; in the remaining ones it is ignored
    // even when enabled. The bleed option is asked for only where the format really stores alpha.
    bool keyed = format == D3dFormat::A8R8G8B8 || format == D3dFormat::X8R8G8B8 ||
                 format == D3dFormat::A1R5G5B5 || format == D3dFormat::A4R4G4B4;
    bool bleed =
        format == D3dFormat::A8R8G8B8 || format == D3dFormat::A1R5G5B5 || format == D3dFormat::A4R4G4B4;
    // Whatever a splice table says, nothing is read outside the image or written outside the level.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    // The right edge is limited by the image and by the room left in the level. With a level 256
    // wide, texX 200 and a piece from 0 to 100, x2 becomes 56. A negative texture position writes
    // nothing at all, since the start address would lie before the locked memory.
    x2 = std::min({x2, imageWidth, x1 + int32_t(desc.width) - texX});
    y2 = std::min({y2, imageHeight, y1 + int32_t(desc.height) - texY});
    if (texX >= 0 && texY >= 0)
        ktexels::writeTexels(pixels, imageWidth, imageHeight, {x1, y1, x2, y2},
                             {format,
                              static_cast<uint8_t*>(locked.bits) + size_t(texY) * size_t(locked.pitch) +
                                  size_t(texX) * texelBytes,
                              size_t(locked.pitch)},
                             {bleed, keyed && colorKeyEnabled, colorKey});
    texture->unlockRect(uint32_t(level));
}

template <class Traits>
void KGraphicD3DBase<Traits>::preparePixelsWithMask(const uint32_t* pixels, const uint32_t* mask,
                                                    int32_t imageWidth, int32_t imageHeight,
                                                    D3dTexture* texture, int32_t x1, int32_t y1, int32_t x2,
                                                    int32_t y2, int32_t texX, int32_t texY, int32_t level) {
    // Works like preparePixels, with alpha coming from a second image. The mask is indexed with
    // the same width and height as the picture, which holds because the loader refuses a mask of
    // another size and both are halved together for mipmaps.
    const char* prefix = Traits::kPrefix;
    D3dSurfaceDesc desc;
    D3dResult result = texture->getLevelDesc(uint32_t(level), &desc);
    if (d3dFailed(result)) {
        KMiscTools::logMessage("%sGetLevelDesc returned 0x%X for preparePixelsWithMask, ERROR", prefix,
                               uint32_t(result));
        return;
    }
    D3dLockedRect locked;
    result = texture->lockRect(uint32_t(level), &locked, nullptr, 0);
    if (d3dFailed(result)) {
        KMiscTools::logMessage("%sLockRect returned 0x%X for preparePixelsWithMask, ERROR", prefix,
                               uint32_t(result));
        return;
    }
    D3dFormat format = desc.format;
    // A format without alpha keeps its mask in the one-bit form.
    D3dFormat written = format == D3dFormat::X1R5G5B5 ? D3dFormat::A1R5G5B5 : format;
    if (written != D3dFormat::A8R8G8B8 && written != D3dFormat::X8R8G8B8 && written != D3dFormat::A1R5G5B5 &&
        written != D3dFormat::A4R4G4B4) {
        KMiscTools::logMessage("%sunsupported texture format %d for preparePixelsWithMask, ERROR", prefix,
                               int32_t(format));
        texture->unlockRect(uint32_t(level));
        return;
    }
    uint32_t texelBytes = d3dFormatBytes(format);
    bool bleed =
        format == D3dFormat::A8R8G8B8 || format == D3dFormat::A1R5G5B5 || format == D3dFormat::A4R4G4B4;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min({x2, imageWidth, x1 + int32_t(desc.width) - texX});
    y2 = std::min({y2, imageHeight, y1 + int32_t(desc.height) - texY});
    if (texX >= 0 && texY >= 0)
        ktexels::writeTexelsWithMask(pixels, mask, imageWidth, imageHeight, {x1, y1, x2, y2},
                                     {written,
                                      static_cast<uint8_t*>(locked.bits) +
                                          size_t(texY) * size_t(locked.pitch) + size_t(texX) * texelBytes,
                                      size_t(locked.pitch)},
                                     {bleed, colorKeyEnabled, colorKey});
    texture->unlockRect(uint32_t(level));
}

// --- Render targets -------------------------------------------------------------------------

template <class Traits>
bool KGraphicD3DBase<Traits>::makeRenderTarget(int32_t w, int32_t h, bool highQuality, bool alpha,
                                               bool withDepth) {
    // The entry for callers, which may wait for a lost device. restorePicture goes straight to
    // createRenderTarget, since a restore can run inside such a wait, where a second wait would be
    // refused.
    if (w <= 0 || h <= 0 || !waitForDevice())
        return false;
    return createRenderTarget(w, h, highQuality, alpha, withDepth);
}

// Replaces whatever the picture held with an empty target. The texture is rounded up to powers of
// two of at least 64, while width and height keep the requested size, so the picture occupies the
// upper left part: 300 by 200 lies in 512 by 256 where textures need not be square.
template <class Traits>
bool KGraphicD3DBase<Traits>::createRenderTarget(int32_t w, int32_t h, bool highQuality, bool alpha,
                                                 bool withDepth) {
    freePicture();
    trueColor = highQuality;
    hasAlpha = alpha;
    wantDepth = withDepth;
    int32_t texW, texH;
    if (window && window->hasNonSquareTextures()) {
        texW = int32_t(nextPowerOfTwo(uint32_t(std::max(w, 64))));
        texH = int32_t(nextPowerOfTwo(uint32_t(std::max(h, 64))));
    } else {
        texW = texH = int32_t(nextPowerOfTwo(uint32_t(std::max({w, h, 64}))));
    }
    if (!createTexture(0, texW, texH, true, 1))
        return false;
    textureCount = 1;
    // Without its surface a target could never be drawn into: that is a failure.
    if (d3dFailed(textures[0]->getSurfaceLevel(0, &targetSurface)) || !targetSurface) {
        targetSurface = nullptr;
        freePicture();
        return false;
    }
    // The depth surface takes the size of the texture, not of the picture, because Direct3D wants
    // it no smaller than the target it is used with. The formats are tried in order and the first
    // that works is taken. If none does, the whole target is given up.
    if (wantDepth && window->hasDepthBuffer()) {
        const D3dFormat formats[] = {D3dFormat::D16, D3dFormat::D15S1, D3dFormat::D24X8,
                                     D3dFormat::D32, D3dFormat::D24S8, D3dFormat::D24X4S4};
        D3dResult result = kD3dErrNotAvailable;
        for (D3dFormat format : formats) {
            result =
                Traits::createDepthSurface(device, uint32_t(texW), uint32_t(texH), format, &depthSurface);
            if (!d3dFailed(result))
                break;
            depthSurface = nullptr;
        }
        if (!depthSurface) {
            KMiscTools::logMessage(
                "%sCreateDepthStencilSurface returned 0x%X while creating render target depth "
                "buffer, ERROR",
                Traits::kPrefix, uint32_t(result));
            freePicture();
            return false;
        }
    }
    spliceCount = 0;
    renderTarget = true;
    // A new texture has undefined contents, so the first beginRenderToTarget is told to clear it.
    clearPending = true;
    // A loss stays reported until the owner has asked: the re-created target is empty.
    width = float(w);
    height = float(h);
    return true;
}

// Clears nothing at once: the request is carried out by the next beginRenderToTarget.
template <class Traits> void KGraphicD3DBase<Traits>::clearRenderTarget() {
    clearPending = true;
}

// Reading the flag also resets it, so each loss is reported once. The owner has to redraw the
// picture when it gets true.
template <class Traits> bool KGraphicD3DBase<Traits>::isRenderTargetLost() {
    if (!renderTarget)
        return false;
    bool lost = contentsLost;
    contentsLost = false;
    return lost;
}

// Puts the picture on top of the target stack and turns drawing into it. Calls can nest up to four
// deep; with four already open, the outermost falls off the end and is not resumed. Each call
// needs its endRenderToTarget.
template <class Traits> void KGraphicD3DBase<Traits>::beginRenderToTarget() {
    if (!renderTarget || !targetSurface || !window || !device)
        return;
    for (int i = 3; i > 0; i--)
        targets[i] = targets[i - 1];
    targets[0] = this;
    // The scene is closed before the target changes and opened again afterwards. Direct3D sets the
    // viewport to the whole surface when the target changes, so it is narrowed to the picture
    // after that step.
    window->endScene();
    Traits::beginTarget(device, targetSurface, depthSurface);
    D3dViewport viewport{0, 0, uint32_t(width), uint32_t(height), 0, 1};
    device->setViewport(&viewport);
    window->beginScene();
    batchPlacement = Placement{};
    window->beginPictureView(int32_t(width), int32_t(height), int32_t(textureWidths[0]),
                             int32_t(textureHeights[0]));
    // A picture starts transparent whatever colour the screen is cleared with.
    uint32_t screenClear = window->getClearColorWord();
    // The clear inside setWorldView uses the window's clear colour. It is swapped for zero during
    // the call and put back at once, so the next clear of the screen keeps its own colour.
    window->setClearColorWord(0);
    window->setWorldView(0, 0, 0, 1, clearPending);
    window->setClearColorWord(screenClear);
    clearPending = false;
    // Also unbinds whatever texture was in use. It could be this picture's own, which must not be
    // read while it is being drawn into.
    resetCache();
}

// Leads drawing back to the screen and then, if another picture was open, into that one again. The
// top of the stack is removed without comparing it with this picture, so targets must be ended in
// the reverse order of their beginning.
template <class Traits> void KGraphicD3DBase<Traits>::endRenderToTarget() {
    if (!renderTarget || !window || !device)
        return;
    window->endScene();
    Traits::endTarget(device, heldBackBuffer, heldDepth);
    D3dViewport viewport = window->gameViewport();
    device->setViewport(&viewport);
    window->beginScene();
    resetCache();
    batchPlacement = Placement{};
    if (window->isLetterboxed())
        batchPlacement = Placement{window->getZoom(), true, float(viewport.x), float(viewport.y)};
    window->endPictureView();
    window->setWorldView(0, 0, 0, 1, false);
    for (int i = 0; i < 3; i++)
        targets[i] = targets[i + 1];
    targets[3] = nullptr;
    // The picture below is taken off first because beginRenderToTarget puts it on again. With {B,
    // A}, ending B gives {A}, then an empty stack, then {A} with drawing resumed. What A already
    // shows stays unless a clear was asked for in the meantime.
    if (KGraphicD3DBase* below = targets[0]) {
        for (int i = 0; i < 3; i++)
            targets[i] = targets[i + 1];
        targets[3] = nullptr;
        below->beginRenderToTarget();
    }
}

template <class Traits>
bool KGraphicD3DBase<Traits>::grabBackBuffer(KGraphicPixelCallback callback, bool splice,
                                             const KSplice* spliceTable) {
    if (!window)
        return false;
    int32_t w = window->getWindowWidth(), h = window->getWindowHeight();
    KImage captured;
    // A failed capture returns before the picture is touched, so it keeps what it showed.
    if (!window->getBackBufferAsImage(w, h, captured)) {
        captured.freePixels();
        return false;
    }
    // As in makePictureFromArray, a former target must go, or its default-pool texture could be
    // taken for a matching managed one.
    if (renderTarget) {
        freePicture();
        renderTarget = false;
    }
    // The captured pixels are uploaded and dropped: the managed texture keeps the picture.
    delete[] pixelCopy;
    pixelCopy = nullptr;
    copyWidth = w;
    copyHeight = h;
    callerPixels = nullptr;
    uint32_t* grabbed = captured.getPixels();
    if (callback) {
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++) {
                // These words hold red in the lowest byte, unlike the texture formats. The three
                // bytes are packed again after the call, so a callback that takes them by
                // reference can alter each pixel, and alpha becomes 255 regardless.
                uint32_t& p = grabbed[size_t(y) * size_t(w) + size_t(x)];
                uint8_t r = uint8_t(p), g = uint8_t(p >> 8), b = uint8_t(p >> 16);
                callback(x, y, r, g, b);
                p = uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | 0xFF000000u;
            }
    }
    width = float(w);
    height = float(h);
    hasAlpha = false;
    trueColor = true;
    uploadPixels(grabbed, nullptr, w, h, splice, spliceTable);
    captured.freePixels();
    return true;
}

template <class Traits>
void KGraphicD3DBase<Traits>::getPixels(D3dTexture* texture, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                        uint32_t* buffer, int32_t destX, int32_t destY, int32_t rowLength) {
    // Reads a rectangle of a texture's top level into a buffer of words with red in the lowest
    // byte. rowLength is the buffer's width in pixels. Failures are logged and leave the buffer as
    // it was, which is why savePicture passes a zeroed one.
    const char* prefix = Traits::kPrefix;
    D3dSurfaceDesc desc;
    D3dResult result = texture->getLevelDesc(0, &desc);
    if (d3dFailed(result)) {
        KMiscTools::logMessage("%sGetLevelDesc returned 0x%X for getPixels, ERROR", prefix, uint32_t(result));
        return;
    }
    D3dTexture* source = texture;
    D3dTexture* copy = nullptr;
    // A render target's texture lies in the default pool and cannot be locked, so its contents are
    // first copied into a system memory texture. From then on that copy is read, and it has to be
    // released on each way out.
    if (desc.pool == D3dPool::Default) {
        result =
            device->createTexture(desc.width, desc.height, 1, 0, desc.format, D3dPool::SystemMemory, &copy);
        if (d3dFailed(result) || !copy) {
            KMiscTools::logMessage("%sCreateTexture returned 0x%X for getPixels, ERROR", prefix,
                                   uint32_t(result));
            return;
        }
        D3dSurface *from = nullptr, *to = nullptr;
        texture->getSurfaceLevel(0, &from);
        copy->getSurfaceLevel(0, &to);
        result = Traits::copyRenderTarget(device, from, to);
        from->release();
        to->release();
        if (d3dFailed(result)) {
            if constexpr (Traits::kOlderInterface)
                KMiscTools::logMessage("%sCopyRects returned 0x%X for getPixels, ERROR", prefix,
                                       uint32_t(result));
            else
                KMiscTools::logMessage("%sGetRenderTargetData returned 0x%X for getPixels, ERROR", prefix,
                                       uint32_t(result));
            copy->release();
            return;
        }
        source = copy;
        result = source->getLevelDesc(0, &desc);
        if (d3dFailed(result)) {
            KMiscTools::logMessage("%sGetLevelDesc returned 0x%X for getPixels, ERROR", prefix,
                                   uint32_t(result));
            copy->release();
            return;
        }
    }
    D3dLockedRect locked;
    // Besides asking for reading only, the flags tell Direct3D not to mark the texture as changed,
    // so a managed texture is not sent to the video card again for having been looked at.
    result = source->lockRect(0, &locked, nullptr, kD3dLockReadOnly | kD3dLockNoDirtyUpdate);
    if (d3dFailed(result)) {
        KMiscTools::logMessage("%sLockRect returned 0x%X for getPixels, ERROR", prefix, uint32_t(result));
        if (copy)
            copy->release();
        return;
    }
    D3dFormat format = desc.format;
    bool known = format == D3dFormat::A8R8G8B8 || format == D3dFormat::X8R8G8B8 ||
                 format == D3dFormat::R8G8B8 || format == D3dFormat::R5G6B5 ||
                 format == D3dFormat::X1R5G5B5 || format == D3dFormat::A1R5G5B5;
    if (!known) {
        KMiscTools::logMessage("%sunsupported texture format 0x%X in getPixels, ERROR", prefix,
                               uint32_t(format));
    } else {
        x2 = std::min(x2, int32_t(desc.width));
        y2 = std::min(y2, int32_t(desc.height));
        const auto* base = static_cast<const uint8_t*>(locked.bits);
        for (int32_t y = std::max(y1, 0); y < y2; y++) {
            const uint8_t* row = base + size_t(y) * size_t(locked.pitch);
            // The pointer is shifted by destX - x1 so that out can be indexed with the texture's
            // own x. With x1 10 and destX 300, texel 12 lands in column 302.
            uint32_t* out = buffer + size_t(destY + y - y1) * size_t(rowLength) + size_t(destX - x1);
            for (int32_t x = std::max(x1, 0); x < x2; x++) {
                uint32_t r, g, b, a = 255;
                if (format == D3dFormat::R5G6B5 || format == D3dFormat::X1R5G5B5 ||
                    format == D3dFormat::A1R5G5B5) {
                    uint16_t p;
                    std::memcpy(&p, row + 2 * size_t(x), 2);
                    // Five-bit channels are multiplied by 8 and six-bit ones by 4, so full
                    // intensity reads back as 248 or 252, not 255.
                    if (format == D3dFormat::R5G6B5)
                        r = ((p >> 11) & 0x1F) * 8, g = ((p >> 5) & 0x3F) * 4, b = (p & 0x1F) * 8;
                    else
                        r = ((p >> 10) & 0x1F) * 8, g = ((p >> 5) & 0x1F) * 8, b = (p & 0x1F) * 8;
                } else if (format == D3dFormat::R8G8B8) {
                    const uint8_t* p = row + 3 * size_t(x);
                    b = p[0], g = p[1], r = p[2];
                } else {
                    uint32_t p;
                    std::memcpy(&p, row + 4 * size_t(x), 4);
                    r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                    // Alpha is read only from A8R8G8B8. Pixels of the other formats, A1R5G5B5
                    // among them, come out opaque.
                    if (format == D3dFormat::A8R8G8B8)
                        a = p >> 24;
                }
                out[x] = r | (g << 8) | (b << 16) | (a << 24);
            }
        }
    }
    source->unlockRect(0);
    if (copy)
        copy->release();
}

// Puts the picture together again from its textures, encodes it and writes the file. The result is
// true only when the bytes were written in full and the file closed without an error.
template <class Traits> bool KGraphicD3DBase<Traits>::savePicture(const char* path, int32_t format) {
    int32_t w = int32_t(width), h = int32_t(height);
    if (!path || w <= 0 || h <= 0)
        return false;
    // Zeroed, so places no texture covers are saved as transparent black. The buffer passes to the
    // KImage below and is not deleted here.
    auto* buffer = new uint32_t[size_t(w) * size_t(h)]();
    if (spliceCount != 0) {
        for (int32_t i = 0; i < spliceCount; i++) {
            const KSplice& s = splices[i];
            if (s.texture < 0 || s.texture >= kMaxTextures || !textures[s.texture])
                continue;
            // Runs the splice backwards: a piece with srcX 256 to 356 and texX 0 is read from
            // texture columns 0 to 100 into picture column 256. The source is cut to the picture's
            // size first, so that a table reaching further cannot write past the buffer.
            int32_t sx1 = int32_t(s.srcX1), sy1 = int32_t(s.srcY1);
            int32_t sx2 = std::min(int32_t(s.srcX2), w), sy2 = std::min(int32_t(s.srcY2), h);
            int32_t tx = int32_t(s.texX), ty = int32_t(s.texY);
            if (sx2 <= sx1 || sy2 <= sy1)
                continue;
            getPixels(textures[s.texture], tx, ty, tx + sx2 - sx1, ty + sy2 - sy1, buffer, sx1, sy1, w);
        }
    } else if (textures[0] && textureWidths[0] > 0 && textureHeights[0] > 0) {
        getPixels(textures[0], 0, 0, std::min(w, int32_t(textureWidths[0])),
                  std::min(h, int32_t(textureHeights[0])), buffer, 0, 0, w);
    }
    KImage saved;
    saved.setPixels(w, h, true, buffer);
    unsigned char* encoded = nullptr;
    size_t size = 0;
    if (!saved.encodeImage(format, &encoded, &size) || size == 0) {
        KMiscTools::logMessage("%sfailed to encode image in format %d for savePicture", Traits::kPrefix,
                               format);
        delete[] encoded;
        return false;
    }
    // A file that cannot be written is a failed save.
    FILE* file = platform::openFile(path, "wb");
    bool written = file && std::fwrite(encoded, 1, size, file) == size;
    // Buffered data may reach the disk only on closing, so a full disk can show up here after
    // fwrite has reported success.
    if (file && std::fclose(file) != 0)
        written = false;
    delete[] encoded;
    return written;
}

// --- Drawing state --------------------------------------------------------------------------

template <class Traits> void KGraphicD3DBase<Traits>::setTextureFiltering(bool linear) {
    KGraphic::setTextureFiltering(linear);
    // Pictures are also set up on the loading thread; the shared cache is the drawing thread's
    // alone (a draw compares the picture's own setting with it in any case).
    if (std::this_thread::get_id() == drawingThread)
        stateCache.filter = -1;
}

template <class Traits> void KGraphicD3DBase<Traits>::setBlendMode(int32_t mode) {
    KGraphic::setBlendMode(mode);
    // The value -1 equals no blend constant, so the next setBlendState or setColorState sends both
    // factors again.
    if (std::this_thread::get_id() == drawingThread)
        stateCache.sourceBlend = stateCache.destinationBlend = -1;
}

template <class Traits> void KGraphicD3DBase<Traits>::setBlendFactors(int32_t source, int32_t destination) {
    KGraphic::setBlendFactors(source, destination);
    if (std::this_thread::get_id() == drawingThread)
        stateCache.sourceBlend = stateCache.destinationBlend = -1;
}

// The draw's alpha scales that of the picture's tint: 0.5 with a tint alpha of 0.5 gives 0.25,
// stored as 63.
template <class Traits> uint32_t KGraphicD3DBase<Traits>::blitColorWord(float alpha) const {
    return graphicColorWord(blitColor[0], blitColor[1], blitColor[2], blitColor[3] * alpha);
}

// Filter and wrap mode belong to each picture but are a single setting on the device, so they are
// compared with the cache at each draw. The minifying, magnifying and mipmap filters are changed
// together, which lets one cached value stand for the three.
template <class Traits> void KGraphicD3DBase<Traits>::sendFilterAndAddress() {
    int32_t filter = linearFiltering ? kD3dFilterLinear : kD3dFilterPoint;
    if (stateCache.filter != filter) {
        Traits::setSampler(device, 0, D3dSamplerState::MagFilter, uint32_t(filter));
        Traits::setSampler(device, 0, D3dSamplerState::MinFilter, uint32_t(filter));
        Traits::setSampler(device, 0, D3dSamplerState::MipFilter, uint32_t(filter));
        stateCache.filter = filter;
    }
    int32_t mode = int32_t(address(wrapMode));
    if (stateCache.address != mode) {
        Traits::setSampler(device, 0, D3dSamplerState::AddressU, uint32_t(mode));
        Traits::setSampler(device, 0, D3dSamplerState::AddressV, uint32_t(mode));
        stateCache.address = mode;
    }
}

// An index out of range or an empty slot binds no texture, and the draw functions take the null in
// the cache as nothing to draw. The size is cached with the texture because drawQuadCorners
// divides by it; 1 takes its place when there is no texture.
template <class Traits> void KGraphicD3DBase<Traits>::sendTextureAndSampler(int32_t index) {
    D3dTexture* texture = (index >= 0 && index < kMaxTextures) ? textures[index] : nullptr;
    if (stateCache.texture != texture) {
        device->setTexture(0, texture);
        stateCache.texture = texture;
        stateCache.textureWidth = texture ? textureWidths[index] : 1;
        stateCache.textureHeight = texture ? textureHeights[index] : 1;
    }
    sendFilterAndAddress();
}

// Prepares a draw that ignores alpha. The blend factors stay as they are, since they have no
// effect while blending is off.
template <class Traits> void KGraphicD3DBase<Traits>::setOpaqueState(int32_t index) {
    if (!device)
        return;
    sendTextureAndSampler(index);
    if (stateCache.alphaBlend) {
        device->setRenderState(D3dRenderState::AlphaBlendEnable, 0);
        stateCache.alphaBlend = false;
    }
}

template <class Traits> void KGraphicD3DBase<Traits>::setBlendState(int32_t index) {
    if (!device)
        return;
    // Not through setOpaqueState: turning blending off only to turn it on again sent two
    // changes to the device at every flush of a batch.
    sendTextureAndSampler(index);
    if (!stateCache.alphaBlend) {
        device->setRenderState(D3dRenderState::AlphaBlendEnable, 1);
        stateCache.alphaBlend = true;
    }
    // The factors are translated on each call and compared as Direct3D constants, the form in
    // which the cache keeps them.
    int32_t source = int32_t(blend(blendSource)), destination = int32_t(blend(blendDestination));
    if (stateCache.sourceBlend != source) {
        device->setRenderState(D3dRenderState::SrcBlend, uint32_t(source));
        stateCache.sourceBlend = source;
    }
    if (stateCache.destinationBlend != destination) {
        device->setRenderState(D3dRenderState::DestBlend, uint32_t(destination));
        stateCache.destinationBlend = destination;
    }
}

// Prepares the untextured shapes: points, lines and filled areas. They are blended with this
// picture's own factors, where fillScreenRect uses fixed ones.
template <class Traits> void KGraphicD3DBase<Traits>::setColorState() {
    if (!device)
        return;
    if (stateCache.texture) {
        device->setTexture(0, nullptr);
        stateCache.texture = nullptr;
    }
    stateCache.textureWidth = stateCache.textureHeight = 1;
    if (!stateCache.alphaBlend) {
        device->setRenderState(D3dRenderState::AlphaBlendEnable, 1);
        stateCache.alphaBlend = true;
    }
    int32_t source = int32_t(blend(blendSource)), destination = int32_t(blend(blendDestination));
    if (stateCache.sourceBlend != source) {
        device->setRenderState(D3dRenderState::SrcBlend, uint32_t(source));
        stateCache.sourceBlend = source;
    }
    if (stateCache.destinationBlend != destination) {
        device->setRenderState(D3dRenderState::DestBlend, uint32_t(destination));
        stateCache.destinationBlend = destination;
    }
}

// --- Drawing --------------------------------------------------------------------------------

template <class Traits>
void KGraphicD3DBase<Traits>::drawQuadCorners(float sx1, float sy1, float sx2, float sy2, float left,
                                              float top, float right, float bottom, bool flipX, bool flipY,
                                              float alpha) {
    // The source rectangle is in texels of the texture now in the cache, so setBlendState or
    // setOpaqueState must have run for the right slot. In a texture 256 wide, sx1 64 becomes 0.25.
    // With no texture bound, nothing is drawn.
    if (!stateCache.texture)
        return;
    uint32_t color = blitColorWord(alpha);
    float uLeft = sx1 / stateCache.textureWidth, vTop = sy1 / stateCache.textureHeight;
    float uRight = sx2 / stateCache.textureWidth, vBottom = sy2 / stateCache.textureHeight;
    // Mirroring swaps the destination corners and leaves the texture coordinates alone, so the
    // quad covers the same area with its contents reversed.
    if (flipX)
        std::swap(left, right);
    if (flipY)
        std::swap(top, bottom);
    const Vertex vertices[4] = {{left, top, 0, color, uLeft, vTop},
                                {right, top, 0, color, uRight, vTop},
                                {left, bottom, 0, color, uLeft, vBottom},
                                {right, bottom, 0, color, uRight, vBottom}};
    if (!deviceReady())
        return;
    Traits::setVertexFormat(device, kVertexFormat);
    device->drawPrimitiveUP(D3dPrimitive::TriangleStrip, 2, vertices, sizeof(Vertex));
}

template <class Traits>
void KGraphicD3DBase<Traits>::drawQuad(float sx1, float sy1, float sx2, float sy2, float left, float top,
                                       bool flipX, bool flipY, float alpha) {
    // Draws at the source's own size; any zoom has to come from the world matrix. The bottom is
    // top minus the height because world coordinates grow upwards.
    drawQuadCorners(sx1, sy1, sx2, sy2, left, top, left + (sx2 - sx1), top - (sy2 - sy1), flipX, flipY,
                    alpha);
}

template <class Traits>
void KGraphicD3DBase<Traits>::drawColored(D3dPrimitive type, uint32_t count, const Vertex* vertices) {
    // Sends vertices in the state the caller has prepared, with or without a texture. The device
    // is tested here, so a loss in the middle of a frame only drops the draw.
    if (!deviceReady())
        return;
    Traits::setVertexFormat(device, kVertexFormat);
    device->drawPrimitiveUP(type, count, vertices, sizeof(Vertex));
}

template <class Traits>
void KGraphicD3DBase<Traits>::plotPixel(float x, float y, float r, float g, float b, float a) {
    if (!device)
        return;
    setColorState();
    sendIdentityWorld();
    const Vertex vertex{x, -y, 0, graphicColorWord(r, g, b, a), 0, 0};
    drawColored(D3dPrimitive::PointList, 1, &vertex);
}

template <class Traits>
void KGraphicD3DBase<Traits>::drawLine(float x1, float y1, float x2, float y2, float r, float g, float b,
                                       float a) {
    if (!device)
        return;
    setColorState();
    sendIdentityWorld();
    uint32_t color = graphicColorWord(r, g, b, a);
    const Vertex vertices[2] = {{x1, -y1, 0, color, 0, 0}, {x2, -y2, 0, color, 0, 0}};
    drawColored(D3dPrimitive::LineList, 1, vertices);
}

template <class Traits>
void KGraphicD3DBase<Traits>::fillRect(float x1, float y1, float x2, float y2, float r, float g, float b,
                                       float a) {
    if (!device)
        return;
    setColorState();
    sendIdentityWorld();
    uint32_t color = graphicColorWord(r, g, b, a);
    const Vertex vertices[4] = {{x1, -y1, 0, color, 0, 0},
                                {x2, -y1, 0, color, 0, 0},
                                {x1, -y2, 0, color, 0, 0},
                                {x2, -y2, 0, color, 0, 0}};
    drawColored(D3dPrimitive::TriangleStrip, 2, vertices);
}

template <class Traits>
void KGraphicD3DBase<Traits>::fillQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                       float y4, float r, float g, float b, float a) {
    if (!device)
        return;
    setColorState();
    sendIdentityWorld();
    uint32_t color = graphicColorWord(r, g, b, a);
    // The caller's corners run around the quad, but a strip needs the last two the other way
    // round: in the order 1, 2, 3, 4 its two triangles would overlap and leave part of the area
    // empty.
    const Vertex vertices[4] = {{x1, -y1, 0, color, 0, 0},
                                {x2, -y2, 0, color, 0, 0},
                                {x4, -y4, 0, color, 0, 0},
                                {x3, -y3, 0, color, 0, 0}};
    drawColored(D3dPrimitive::TriangleStrip, 2, vertices);
}

template <class Traits>
void KGraphicD3DBase<Traits>::drawBlit(float x1, float y1, float x2, float y2, float destX, float destY,
                                       bool flipX, bool flipY, bool blended) {
    if (!device)
        return;
    if (blended)
        setBlendState(0);
    else
        setOpaqueState(0);
    sendIdentityWorld();
    // Direct3D 8 and 9 place pixel centres on whole coordinates, so a shift of half a pixel lines
    // texels up with pixels and keeps an unscaled picture sharp. A destination of (10, 20) becomes
    // 9.5 and -19.5.
    drawQuad(x1, y1, x2, y2, destX - 0.5f, 0.5f - destY, flipX, flipY, 1);
}

template <class Traits>
void KGraphicD3DBase<Traits>::drawBlitTransformed(float x1, float y1, float x2, float y2, float destX,
                                                  float destY, float angle, float zoom, float alpha,
                                                  bool flipX, bool flipY, float centerX, float centerY,
                                                  bool blended) {
    if (!device)
        return;
    // The pivot is the middle of the source rectangle moved by the given offset. The quad is laid
    // around the origin so that zoom and rotation turn about that point, and the matrix then moves
    // it into place. For 100 by 40 at (10, 20) the pivot is (50, 20) and the shift (59.5, -39.5):
    // unrotated at zoom 1, the left edge is -50 + 59.5 = 9.5, the same as in drawBlit.
    float hx = (x2 - x1) * 0.5f + centerX, hy = (y2 - y1) * 0.5f + centerY;
    if (blended)
        setBlendState(0);
    else
        setOpaqueState(0);
    sendWorld(scaling(zoom, zoom) * rotation(angle) * translation(destX + hx - 0.5f, 0.5f - destY - hy));
    drawQuad(x1, y1, x2, y2, -hx, hy, flipX, flipY, blended ? alpha : 1);
}

template <class Traits>
void KGraphicD3DBase<Traits>::stretchAlphaRect(float x1, float y1, float x2, float y2, float dx1, float dy1,
                                               float dx2, float dy2, float alpha, float angle, bool flipX,
                                               bool flipY, float centerX, float centerY) {
    if (!device)
        return;
    // The stretch is put into the corners and not into the matrix, so width and height can change
    // by different factors and the rotation still turns a true rectangle. With dest 200 by 100 and
    // no centre offset, the corners run from -100 to 100 and from 50 to -50.
    float w = dx2 - dx1, h = dy2 - dy1;
    float hx = w * 0.5f + centerX, hy = h * 0.5f + centerY;
    setBlendState(0);
    sendWorld(rotation(angle) * translation(dx1 + hx - 0.5f, 0.5f - dy1 - hy));
    drawQuadCorners(x1, y1, x2, y2, -hx, hy, w - hx, hy - h, flipX, flipY, alpha);
}

template <class Traits>
void KGraphicD3DBase<Traits>::blitQuadToQuad(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3,
                                             float sx4, float sy4, float dx1, float dy1, float dx2, float dy2,
                                             float dx3, float dy3, float dx4, float dy4) {
    if (!device)
        return;
    uint32_t color = blitColorWord(1);
    // A picture in one texture goes out as a single strip, with corners 3 and 4 exchanged as in
    // fillQuad. A spliced one takes the longer way below, because the source quad can cross
    // several textures.
    if (spliceCount == 0) {
        setBlendState(0);
        sendIdentityWorld();
        // A picture without a texture draws nothing, as every other blit does.
        if (!stateCache.texture)
            return;
        float tw = stateCache.textureWidth, th = stateCache.textureHeight;
        const Vertex vertices[4] = {{dx1 - 0.5f, 0.5f - dy1, 0, color, sx1 / tw, sy1 / th},
                                    {dx2 - 0.5f, 0.5f - dy2, 0, color, sx2 / tw, sy2 / th},
                                    {dx4 - 0.5f, 0.5f - dy4, 0, color, sx4 / tw, sy4 / th},
                                    {dx3 - 0.5f, 0.5f - dy3, 0, color, sx3 / tw, sy3 / th}};
        drawColored(D3dPrimitive::TriangleStrip, 2, vertices);
        return;
    }
    KSplice pieces[kMaxSplices];
    int32_t count = KImageSplicer::buildDrawPieces(splices, spliceCount, width, height, pieces);
    // Both quads are cut along the line from corner 1 to corner 3. Each source half is clipped
    // against each piece, and the resulting corners are carried over to the destination half with
    // the same number.
    const float source[2][6] = {{sx1, sy1, sx2, sy2, sx3, sy3}, {sx1, sy1, sx3, sy3, sx4, sy4}};
    const float dest[2][6] = {{dx1, dy1, dx2, dy2, dx3, dy3}, {dx1, dy1, dx3, dy3, dx4, dy4}};
    float area2[2];
    for (int k = 0; k < 2; k++) {
        const float* s = source[k];
        // Twice the signed area of the half, which mapPointToTriangle gets for the mapping. The
        // triangle (0,0), (10,0), (10,10) gives 100, and zero means the three corners lie on one
        // line.
        area2[k] = s[0] * (s[3] - s[5]) + s[2] * (s[5] - s[1]) + s[4] * (s[1] - s[3]);
    }
    for (int32_t i = 0; i < count && window && !window->isDeviceLost(); i++) {
        const KSplice& piece = pieces[i];
        if (!(piece.srcX2 > piece.srcX1 + 1 && piece.srcY2 > piece.srcY1 + 1))
            continue;
        float clipped[2][KImageSplicer::kMaxClipTriangles * 6];
        int32_t clippedCount[2];
        for (int k = 0; k < 2; k++) {
            const float* s = source[k];
            clippedCount[k] = KImageSplicer::clipTriangle(s[0], s[1], s[2], s[3], s[4], s[5], piece.srcX1,
                                                          piece.srcY1, piece.srcX2, piece.srcY2, clipped[k]);
            // A flat half (a triangle given as a quad with two corners alike) maps nothing.
            if (area2[k] == 0)
                clippedCount[k] = 0;
        }
        if (clippedCount[0] + clippedCount[1] == 0)
            continue;
        // Comes after the clipping, so a piece the quad does not touch causes no change of
        // texture. It must stay before the sizes are read, since it is what puts this piece's size
        // into the cache.
        setBlendState(piece.texture);
        sendIdentityWorld();
        float tw = stateCache.textureWidth, th = stateCache.textureHeight;
        for (int k = 0; k < 2; k++) {
            const float* s = source[k];
            const float* d = dest[k];
            for (int32_t t = 0; t < clippedCount[k]; t++) {
                Vertex vertices[3];
                for (int v = 0; v < 3; v++) {
                    // Each clipped triangle takes six floats, three pairs of x and y, in picture
                    // coordinates. For the texture they are moved from the piece's place in the
                    // picture to its place there: x 300 in a piece with srcX1 256 and texX 0 is
                    // texel 44.
                    float x = clipped[k][6 * t + 2 * v], y = clipped[k][6 * t + 2 * v + 1];
                    float outX, outY;
                    KImageSplicer::mapPointToTriangle(area2[k], s[0], s[1], s[2], s[3], s[4], s[5], x, y,
                                                      d[0], d[1], d[2], d[3], d[4], d[5], &outX, &outY);
                    vertices[v] = Vertex{outX - 0.5f,
                                         0.5f - outY,
                                         0,
                                         color,
                                         (x - piece.srcX1 + piece.texX) / tw,
                                         (y - piece.srcY1 + piece.texY) / th};
                }
                if (stateCache.texture)
                    drawColored(D3dPrimitive::TriangleList, 1, vertices);
            }
        }
    }
}

template <class Traits>
void KGraphicD3DBase<Traits>::stretchRectWithMask(float x1, float y1, float x2, float y2,
                                                  KGraphic* maskGraphic, float mx1, float my1, float mx2,
                                                  float my2, float dx1, float dy1, float dx2, float dy2,
                                                  bool flipX, bool flipY) {
    // A mask that is null or belongs to the other renderer gives null here, and nothing is drawn.
    // Empty source rectangles are refused because the fractions below divide by their width and
    // height.
    auto* mask = dynamic_cast<KGraphicD3DBase*>(maskGraphic);
    if (!mask || !device || x2 == x1 || y2 == y1)
        return;
    sendIdentityWorld();
    uint32_t color = blitColorWord(1);
    float mw = mask->textureWidths[0] > 0 ? mask->textureWidths[0] : 1;
    float mh = mask->textureHeights[0] > 0 ? mask->textureHeights[0] : 1;
    // Texture stage 1 is not tracked by the cache. What is set here must be undone at the end of
    // the method, so no return may be added in between, or later pictures would be drawn through
    // this mask. Only the mask's first texture is used.
    device->setTexture(1, mask->textures[0]);
    uint32_t maskFilter = mask->linearFiltering ? kD3dFilterLinear : kD3dFilterPoint;
    Traits::setSampler(device, 1, D3dSamplerState::MagFilter, maskFilter);
    Traits::setSampler(device, 1, D3dSamplerState::MinFilter, maskFilter);
    Traits::setSampler(device, 1, D3dSamplerState::AddressU, address(mask->wrapMode));
    Traits::setSampler(device, 1, D3dSamplerState::AddressV, address(mask->wrapMode));
    // Stage 1 passes the colour of stage 0 through unchanged and multiplies its alpha by the
    // mask's, so the picture shows only where both let it.
    device->setTextureStageState(1, D3dStageState::ColorOp, kD3dTopSelectArg1);
    device->setTextureStageState(1, D3dStageState::ColorArg1, kD3dTaCurrent);
    device->setTextureStageState(1, D3dStageState::AlphaOp, kD3dTopModulate);
    device->setTextureStageState(1, D3dStageState::AlphaArg1, kD3dTaTexture);
    device->setTextureStageState(1, D3dStageState::AlphaArg2, kD3dTaCurrent);

    // A spliced picture draws piece by piece, each from its own texture and its place there; the
    // mask and the destination follow each piece's share of the source. Drawn from its first
    // texture alone, a picture wider or taller than that texture would repeat the texture's last
    // column and row over the rest.
    KSplice pieces[kMaxSplices];
    int32_t count = 1;
    if (spliceCount == 0)
        pieces[0] = KSplice{x1, y1, x2, y2, 0, x1, y1};
    else
        count = KImageSplicer::buildDrawPiecesInRect(splices, spliceCount, x1, y1, x2, y2, pieces);
    // Turns a fraction of the source rectangle into a destination coordinate. Mirroring reverses
    // only this step; the mask coordinates use the plain fraction, so the mask is mirrored
    // together with the picture.
    auto destX = [&](float f) { return flipX ? dx2 - f * (dx2 - dx1) : dx1 + f * (dx2 - dx1); };
    auto destY = [&](float f) { return flipY ? dy2 - f * (dy2 - dy1) : dy1 + f * (dy2 - dy1); };
    for (int32_t i = 0; i < count; i++) {
        const KSplice& p = pieces[i];
        if (p.texture < 0 || p.texture >= kMaxTextures || !textures[p.texture])
            continue;
        setBlendState(p.texture);
        const float tw = textureWidths[p.texture] > 0 ? textureWidths[p.texture] : 1;
        const float th = textureHeights[p.texture] > 0 ? textureHeights[p.texture] : 1;
        // The piece's share of the source rectangle. For a source of 0 to 400, a piece from 256 to
        // 400 covers 0.64 to 1; with a destination of 100 to 300 it is drawn from 228 to 300, and
        // a mask of 0 to 200 is read from 128 to 200.
        const float fx[2] = {(p.srcX1 - x1) / (x2 - x1), (p.srcX2 - x1) / (x2 - x1)};
        const float fy[2] = {(p.srcY1 - y1) / (y2 - y1), (p.srcY2 - y1) / (y2 - y1)};
        const float u[2] = {p.texX / tw, (p.texX + p.srcX2 - p.srcX1) / tw};
        const float v[2] = {p.texY / th, (p.texY + p.srcY2 - p.srcY1) / th};
        MaskVertex vertices[4];
        for (int corner = 0; corner < 4; corner++) {
            // The low bit chooses left or right and the high bit top or bottom, which gives the
            // corner order of a triangle strip.
            const int cx = corner & 1, cy = corner >> 1;
            vertices[corner] = MaskVertex{destX(fx[cx]) - 0.5f,
                                          0.5f - destY(fy[cy]),
                                          0,
                                          color,
                                          u[cx],
                                          v[cy],
                                          (mx1 + fx[cx] * (mx2 - mx1)) / mw,
                                          (my1 + fy[cy] * (my2 - my1)) / mh};
        }
        if (stateCache.texture && deviceReady()) {
            Traits::setVertexFormat(device, kMaskVertexFormat);
            device->drawPrimitiveUP(D3dPrimitive::TriangleStrip, 2, vertices, sizeof(MaskVertex));
        }
    }
    // Switches stage 1 off again for the ordinary draws, which set up stage 0 alone.
    device->setTexture(1, nullptr);
    device->setTextureStageState(1, D3dStageState::ColorOp, kD3dTopDisable);
    device->setTextureStageState(1, D3dStageState::AlphaOp, kD3dTopDisable);
}

template <class Traits>
void KGraphicD3DBase<Traits>::drawSpliced(float x1, float y1, float x2, float y2, float destX, float destY,
                                          float angle, float zoom, float alpha, bool flipX, bool flipY,
                                          float centerX, float centerY, bool blended) {
    if (spliceCount == 0 || !(zoom > 0) || !device)
        return;
    // The pivot is taken from the rectangle as requested, before the part left of or above the
    // picture is cut off below, so a cut does not move the centre of rotation. Rotation and zoom
    // can stand in either order because the zoom is the same in both directions.
    float hx = (x2 - x1) * 0.5f + centerX, hy = (y2 - y1) * 0.5f + centerY;
    sendWorld(rotation(angle) * scaling(zoom, zoom) * translation(destX + hx - 0.5f, 0.5f - destY - hy));
    // Together with the hx and hy added at the draw, this places the first piece at -hx and -hy
    // from the pivot. With x1 at -10, ten is added and x1 becomes 0, so the picture begins ten
    // pixels inside the rectangle and the missing strip stays empty.
    float ox = -2 * hx, oy = -2 * hy;
    if (x1 < 0) {
        ox -= x1;
        x1 = 0;
    }
    if (y1 < 0) {
        oy -= y1;
        y1 = 0;
    }
    float w = x2 - x1, h = y2 - y1;
    // Holds, for each splice, the texture row down to which it has been drawn. Beside a piece 100
    // high, one 200 high is met again at y 100; its entry already says 200, so it is not drawn
    // twice, which would show in a blended draw.
    float drawnDown[kMaxSplices] = {};
    if (!(y2 > y1))
        return;
    float y = y1;
    while (y < y2) {
        // One more than the height is larger than any piece can be, so the first piece found sets
        // the step. The row then moves down by the shortest piece it met, the nearest place where
        // the layout can change.
        float x = x1, step = h + 1;
        while (x < x2) {
            bool found = false;
            for (int32_t i = 0; i < spliceCount; i++) {
                const KSplice& s = splices[i];
                if (!(s.srcX1 <= x && x < s.srcX2 && s.srcY1 <= y && y < s.srcY2))
                    continue;
                float texU = x - s.srcX1 + s.texX, texV = y - s.srcY1 + s.texY;
                float pieceW = std::min(s.srcX2, x2) - x, pieceH = std::min(s.srcY2, y2) - y;
                float relX = x - x1, relY = y - y1;
                // Mirroring the whole picture also moves each piece to the opposite side: in a
                // width of 400, the piece from 256 to 400 goes to 0. drawQuad then mirrors the
                // contents of the piece itself.
                if (flipX)
                    relX = w - relX - pieceW;
                if (flipY)
                    relY = h - relY - pieceH;
                if (drawnDown[i] < texV + pieceH) {
                    float skip = drawnDown[i] - texV > 0 ? drawnDown[i] - texV : 0;
                    if (pieceW > 0) {
                        if (blended)
                            setBlendState(s.texture);
                        else
                            setOpaqueState(s.texture);
                        drawQuad(texU, texV + skip, texU + pieceW, texV + pieceH, relX + ox + hx,
                                 -(relY + oy + hy + skip), flipX, flipY, blended ? alpha : 1);
                    }
                    drawnDown[i] = texV + pieceH;
                }
                // x moves on inside the search, so the splices after this one are tested at the
                // new place and a row listed from left to right is finished in one pass.
                x += pieceW;
                if (pieceW > 0)
                    found = true;
                step = std::min(step, pieceH);
            }
            // Where no splice covers x the rest of the row is given up, as x would otherwise stand
            // still and the loop never end. The test of step below does the same for y.
            if (!found)
                x = x2;
        }
        y += step;
        if (!(step > 0))
            y = y2;
    }
}

template <class Traits>
void KGraphicD3DBase<Traits>::blitSplicedRectTransformedF(float x1, float y1, float x2, float y2, float destX,
                                                          float destY, float angle, float zoom, bool flipX,
                                                          bool flipY, float centerX, float centerY) {
    drawSpliced(x1, y1, x2, y2, destX, destY, angle, zoom, 1, flipX, flipY, centerX, centerY, false);
}

template <class Traits>
void KGraphicD3DBase<Traits>::blitSplicedAlphaRectTransformedF(float x1, float y1, float x2, float y2,
                                                               float destX, float destY, float angle,
                                                               float zoom, float alpha, bool flipX,
                                                               bool flipY, float centerX, float centerY) {
    drawSpliced(x1, y1, x2, y2, destX, destY, angle, zoom, alpha, flipX, flipY, centerX, centerY, true);
}

// The method bodies are in this source file, and the renderer headers declare these two
// instantiations as extern, so they have to be generated here. Another traits class would need its
// own line.
template class KGraphicD3DBase<KD3D9Traits>;
template class KGraphicD3DBase<KD3D8Traits>;
