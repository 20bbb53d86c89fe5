#pragma once

#include "platform/direct3d/D3dObject.h"

#include <cstdint>
#include <vector>

namespace platform {

class D3dSurface;

// A texture with its mip levels. Managed and system-memory textures keep their texels in
// memory, laid out as the format says (rows top to bottom, pitch bytes apart), so they can be
// locked; a managed texture uploads a level to its OpenGL texture when it is unlocked and keeps
// its texels across a device reset. Default-pool textures (render targets) live only on the
// graphics side and cannot be locked.
class D3dTexture : public D3dResource {
  public:
    uint32_t getLevelCount() const { return uint32_t(levels.size()); }
    D3dResult getLevelDesc(uint32_t level, D3dSurfaceDesc* desc) const;
    // The surface of a level; it counts as a reference to the texture.
    D3dResult getSurfaceLevel(uint32_t level, D3dSurface** surface);
    D3dResult lockRect(uint32_t level, D3dLockedRect* locked, const D3dRect* rect, uint32_t flags);
    D3dResult unlockRect(uint32_t level);

    // Device side.
    struct Level {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t pitch = 0;
        // System-memory textures keep their texels here. A managed texture's texels live in its
        // OpenGL texture, which outlives a reset of the device; they are here only while a lock
        // is open (read back at the lock, uploaded and dropped at the unlock).
        std::vector<uint8_t> texels;
        // A managed level that holds only zeros needs no read-back to be locked.
        bool allZero = true;
        bool locked = false;
        bool readOnlyLock = false;
        D3dSurface* surface = nullptr;
    };
    D3dFormat getFormat() const { return format; }
    uint32_t getUsage() const { return usage; }
    uint32_t getGlName() const { return glName; }
    Level& level(uint32_t index) { return levels[index]; }
    // Sampling last given to the OpenGL texture (address u, v, magnification, minification,
    // mip filter), so unchanged settings are not sent again.
    uint32_t appliedSampling[5] = {0, 0, 0, 0, 0};

  private:
    friend class D3dDevice;
    D3dTexture(D3dDevice* device, uint32_t width, uint32_t height, uint32_t levelCount, uint32_t usage,
               D3dFormat format, D3dPool pool, uint64_t videoBytes);
    ~D3dTexture() override;
    void upload(uint32_t level);
    void download(uint32_t level);

    D3dFormat format;
    uint32_t usage;
    std::vector<Level> levels;
    uint32_t glName = 0;
};

} // namespace platform
