/*
 * Keeps a texture's levels and moves their texels between memory and OpenGL. A system-memory
 * texture holds its texels for life and never uploads them. A managed one fills a level's texels
 * in lockRect, by download or with zeros, and unlockRect uploads and drops them again. The allZero
 * flag of a level links the two, sparing the read-back and the upload while the level holds
 * nothing but zeros.
 */
#include "platform/direct3d/D3dTexture.h"

#include "platform/direct3d/D3dDevice.h"
#include "platform/direct3d/D3dGlFormat.h"
#include "platform/direct3d/D3dSurface.h"

#include <algorithm>
#include <cstring>

namespace platform {

D3dTexture::D3dTexture(D3dDevice* owner, uint32_t width, uint32_t height, uint32_t levelCount,
                       uint32_t textureUsage, D3dFormat textureFormat, D3dPool texturePool, uint64_t bytes)
    : D3dResource(owner, texturePool, bytes), format(textureFormat), usage(textureUsage) {
    uint32_t texelBytes = d3dFormatBytes(format);
    levels.resize(levelCount);
    // Each level halves the one before, but never below 1: for 256 by 64, level 7 is 2 by 1. The
    // shift is defined only for i below 32, which bounds levelCount.
    for (uint32_t i = 0; i < levelCount; i++) {
        Level& level = levels[i];
        level.width = std::max(width >> i, 1u);
        level.height = std::max(height >> i, 1u);
        // Rows are packed without padding, which upload and download rely on when they set an
        // alignment of 1.
        level.pitch = level.width * texelBytes;
        if (pool == D3dPool::SystemMemory)
            level.texels.assign(size_t(level.pitch) * level.height, 0);
        level.surface = new D3dSurface(owner, D3dSurface::Kind::TextureLevel, format, level.width,
                                       level.height, pool, 0, false);
        level.surface->container = this;
        level.surface->levelIndex = i;
    }
}

D3dTexture::~D3dTexture() {
    for (Level& level : levels) {
        // The level surfaces are counted with the texture: they go with it.
        level.surface->container = nullptr;
        // The container is cleared first, or the surface would still lead to the texture being
        // destroyed. With the count set to 1, this release is the last one.
        level.surface->references = 1;
        level.surface->D3dObject::release();
    }
    if (glName && device->makeCurrent()) {
        GLuint name = glName;
        glDeleteTextures(1, &name);
    }
}

D3dResult D3dTexture::getLevelDesc(uint32_t index, D3dSurfaceDesc* desc) const {
    if (index >= levels.size() || !desc)
        return kD3dErrInvalidCall;
    desc->format = format;
    desc->type = D3dResourceType::Surface;
    desc->usage = usage;
    desc->pool = pool;
    desc->width = levels[index].width;
    desc->height = levels[index].height;
    return kD3dOk;
}

D3dResult D3dTexture::getSurfaceLevel(uint32_t index, D3dSurface** surface) {
    if (index >= levels.size() || !surface)
        return kD3dErrInvalidCall;
    // The caller gives this reference back by releasing the surface, which passes the release on
    // to the texture.
    addRef();
    *surface = levels[index].surface;
    return kD3dOk;
}

D3dResult D3dTexture::lockRect(uint32_t index, D3dLockedRect* locked, const D3dRect* rect, uint32_t flags) {
    if (index >= levels.size() || !locked || pool == D3dPool::Default)
        return kD3dErrInvalidCall;
    Level& level = levels[index];
    if (level.locked)
        return kD3dErrInvalidCall;
    size_t offset = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(level.width) ||
            rect->bottom > int32_t(level.height) || rect->left >= rect->right || rect->top >= rect->bottom)
            return kD3dErrInvalidCall;
        offset = size_t(rect->top) * level.pitch + size_t(rect->left) * d3dFormatBytes(format);
    }
    // Empty texels mean that no copy is in memory. The buffer must have its full size before
    // download, which writes straight into it.
    if (pool == D3dPool::Managed && level.texels.empty()) {
        level.texels.assign(size_t(level.pitch) * level.height, 0);
        if (!level.allZero)
            download(index);
    }
    level.locked = true;
    level.readOnlyLock = (flags & kD3dLockReadOnly) != 0;
    locked->pitch = int32_t(level.pitch);
    locked->bits = level.texels.data() + offset;
    return kD3dOk;
}

D3dResult D3dTexture::unlockRect(uint32_t index) {
    if (index >= levels.size() || !levels[index].locked)
        return kD3dErrInvalidCall;
    Level& level = levels[index];
    level.locked = false;
    if (pool != D3dPool::Managed)
        return kD3dOk;
    // After a read-only lock whatever was written is dropped with the texels.
    if (!level.readOnlyLock) {
        const bool wasZero = level.allZero;
        // Zero throughout when the first byte is and every byte equals the one after it.
        const std::vector<uint8_t>& t = level.texels;
        // For 0, 0, 5, 0 the first byte passes, but comparing 0, 0, 5 with 0, 5, 0 fails. The
        // empty test comes first, as t[0] and size() - 1 need at least one byte.
        level.allZero = t.empty() || (t[0] == 0 && std::memcmp(t.data(), t.data() + 1, t.size() - 1) == 0);
        // Zeros written over zeros leave the OpenGL texture as it is: a new picture's clearing
        // costs no upload.
        if (!(wasZero && level.allZero))
            upload(index);
    }
    // Swapping with an empty vector frees the storage, where clear would keep it, and leaves the
    // level empty for the next lockRect to notice. It has to follow the upload, which reads these
    // texels.
    std::vector<uint8_t>().swap(level.texels);
    return kD3dOk;
}

// Sends the whole level, whatever rect was locked. The OpenGL level must already have its storage,
// since glTexSubImage2D only replaces texels.
void D3dTexture::upload(uint32_t index) {
    D3dGlFormat layout;
    if (!glName || !d3dGlFormat(format, layout) || !device->makeCurrent())
        return;
    const Level& level = levels[index];
    device->bindTextureForUpdate(glName);
    // OpenGL's default alignment of 4 would expect 16 bytes for a row of five 3-byte texels, while
    // the pitch is 15.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, GLint(index), 0, 0, GLsizei(level.width), GLsizei(level.height),
                    layout.format, layout.type, level.texels.data());
}

void D3dTexture::download(uint32_t index) {
    D3dGlFormat layout;
    if (!glName || !d3dGlFormat(format, layout) || !device->makeCurrent())
        return;
    device->bindTextureForUpdate(glName);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTexImage(GL_TEXTURE_2D, GLint(index), layout.format, layout.type, levels[index].texels.data());
}

} // namespace platform
