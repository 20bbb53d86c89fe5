#pragma once

#include "platform/direct3d/D3dObject.h"

#include <cstdint>
#include <vector>

namespace platform {

class D3dTexture;

// A two-dimensional surface: a level of a texture (counted together with its texture), a
// depth-stencil surface, or the device's back buffer or automatic depth buffer (owned by the
// device, which a reset finds still referenced when someone holds them).
class D3dSurface : public D3dResource {
  public:
    enum class Kind { TextureLevel, DepthStencil, BackBuffer, AutoDepth };

    uint32_t addRef() override;
    uint32_t release() override;
    D3dResult getDesc(D3dSurfaceDesc* desc) const;
    // Texture levels lock as their texture does; a back buffer made lockable reads its pixels
    // back and, unless locked read-only, writes them again at the unlock.
    D3dResult lockRect(D3dLockedRect* locked, const D3dRect* rect, uint32_t flags);
    D3dResult unlockRect();

    // Device side.
    Kind getKind() const { return kind; }
    D3dTexture* getContainer() const { return container; }
    uint32_t getLevel() const { return levelIndex; }
    D3dFormat getFormat() const { return format; }
    uint32_t getWidth() const { return width; }
    uint32_t getHeight() const { return height; }
    // The OpenGL object holding the pixels: a texture (colour) or a renderbuffer (depth).
    uint32_t getGlName() const;
    bool isColor() const { return !d3dIsDepthFormat(format); }

  private:
    friend class D3dDevice;
    friend class D3dTexture;
    D3dSurface(D3dDevice* device, Kind kind, D3dFormat format, uint32_t width, uint32_t height, D3dPool pool,
               uint64_t videoBytes, bool tracked);
    ~D3dSurface() override;

    Kind kind;
    D3dTexture* container = nullptr;
    uint32_t levelIndex = 0;
    D3dFormat format;
    uint32_t width;
    uint32_t height;
    uint32_t glName = 0; // own texture or renderbuffer (not for texture levels)
    bool lockable = false;
    bool locked = false;
    bool readOnlyLock = false;
    std::vector<uint8_t> lockMemory;
};

} // namespace platform
