/*
 * Serves two sorts of surface through one class. A texture level hands its reference counting,
 * description, locks and OpenGL name to its container, so the texture and its levels live and die
 * together. Other surfaces answer from their own fields, and a lockable back buffer is locked by
 * having the device copy its pixels into lockMemory and, at the unlock, back again.
 */
#include "platform/direct3d/D3dSurface.h"

#include "platform/direct3d/D3dDevice.h"
#include "platform/direct3d/D3dGlFunctions.h"
#include "platform/direct3d/D3dTexture.h"

namespace platform {

D3dSurface::D3dSurface(D3dDevice* owner, Kind surfaceKind, D3dFormat surfaceFormat, uint32_t surfaceWidth,
                       uint32_t surfaceHeight, D3dPool surfacePool, uint64_t bytes, bool isTracked)
    : D3dResource(owner, surfacePool, bytes, isTracked), kind(surfaceKind), format(surfaceFormat),
      width(surfaceWidth), height(surfaceHeight) {}

D3dSurface::~D3dSurface() {
    // Texture levels have no name of their own, so this frees only what the surface itself holds,
    // and only while the context can be made current.
    if (glName && device->makeCurrent()) {
        GLuint name = glName;
        if (isColor())
            glDeleteTextures(1, &name);
        else
            device->gl().deleteRenderbuffers(1, &name);
    }
}

uint32_t D3dSurface::addRef() {
    if (container)
        return container->addRef();
    return D3dObject::addRef();
}

uint32_t D3dSurface::release() {
    if (container)
        return container->release();
    return D3dObject::release();
}

uint32_t D3dSurface::getGlName() const {
    return container ? container->getGlName() : glName;
}

D3dResult D3dSurface::getDesc(D3dSurfaceDesc* desc) const {
    if (!desc)
        return kD3dErrInvalidCall;
    if (container)
        return container->getLevelDesc(levelIndex, desc);
    desc->format = format;
    desc->type = D3dResourceType::Surface;
    desc->usage = isColor() ? kD3dUsageRenderTarget : kD3dUsageDepthStencil;
    desc->pool = pool;
    desc->width = width;
    desc->height = height;
    return kD3dOk;
}

D3dResult D3dSurface::lockRect(D3dLockedRect* lockedRect, const D3dRect* rect, uint32_t flags) {
    if (container)
        return container->lockRect(levelIndex, lockedRect, rect, flags);
    // A second lock is refused while one is open, since it would refill the memory the first
    // caller is using.
    if (!lockedRect || !lockable || locked || kind != Kind::BackBuffer)
        return kD3dErrInvalidCall;
    uint32_t texelBytes = d3dFormatBytes(format), pitch = width * texelBytes;
    // The whole surface is read even for a small rect, because the unlock writes the whole surface
    // back.
    lockMemory.assign(size_t(pitch) * height, 0);
    if (!device->readColorSurface(this, lockMemory.data(), pitch))
        return kD3dErrInvalidCall;
    size_t offset = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(width) ||
            rect->bottom > int32_t(height) || rect->left >= rect->right || rect->top >= rect->bottom)
            return kD3dErrInvalidCall;
        // With 4-byte texels and a width of 640 the pitch is 2560, so left 10, top 2 starts at
        // byte 2 * 2560 + 40 = 5160.
        offset = size_t(rect->top) * pitch + size_t(rect->left) * texelBytes;
    }
    locked = true;
    readOnlyLock = (flags & kD3dLockReadOnly) != 0;
    lockedRect->pitch = int32_t(pitch);
    lockedRect->bits = lockMemory.data() + offset;
    return kD3dOk;
}

D3dResult D3dSurface::unlockRect() {
    if (container)
        return container->unlockRect(levelIndex);
    if (!locked)
        return kD3dErrInvalidCall;
    locked = false;
    if (!readOnlyLock)
        device->writeColorSurface(this, lockMemory.data(), width * d3dFormatBytes(format));
    // The pointer given out by lockRect is dead from here on.
    lockMemory.clear();
    lockMemory.shrink_to_fit();
    return kD3dOk;
}

} // namespace platform
