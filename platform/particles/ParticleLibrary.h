#pragma once

#include "platform/particles/IPyroParticleLibrary.h"
#include "platform/particles/ParticleRandom.h"

#include <map>
#include <memory>
#include <string>

namespace platform {

// What files and emitters share with the library. They hold it by shared pointer, so they stay
// safe after the library object is gone; the library clears the device when it shuts down.
struct ParticleFileData;

struct ParticleLibraryCore {
    ParticleLibraryCore() = default;
    ~ParticleLibraryCore();
    ParticleLibraryCore(const ParticleLibraryCore&) = delete;
    ParticleLibraryCore& operator=(const ParticleLibraryCore&) = delete;

    // The vertex buffer that every emitter writes its quads into and hands to the device at once,
    // made through the current device with room for at least `wanted` quads; nothing without a
    // device or when the device cannot make it. One buffer that stays in the cache costs far less
    // than a buffer per emitter, each written and read once a frame: a burning level has hundreds
    // of small emitters.
    PyroParticles::PyroGraphics::IVertexBuffer* quadBuffer(uint32_t wanted) {
        return quads && quadsDevice == device && quadsRoom >= wanted ? quads : makeQuadBuffer(wanted);
    }
    // Lets go of the shared buffer (the device that made it changes or goes).
    void dropQuadBuffer();

    PyroParticles::PyroGraphics::IDevice* device = nullptr;
    ParticleRandom seeds{0x5EED5EEDu};
    // Effects already read, by the file's bytes: an effect started again (every explosion of its
    // kind) takes the parsed effect and the textures made for it, rather than decoding its
    // images and making new textures each time. Textures belong to the device that made them,
    // so the store empties when the device changes or goes.
    std::map<std::string, std::shared_ptr<ParticleFileData>> loaded;
    static constexpr size_t kMaxLoaded = 64;

  private:
    PyroParticles::PyroGraphics::IVertexBuffer* makeQuadBuffer(uint32_t wanted);

    PyroParticles::PyroGraphics::IVertexBuffer* quads = nullptr; // owned
    PyroParticles::PyroGraphics::IDevice* quadsDevice = nullptr;
    uint32_t quadsRoom = 0;
};

class ParticleLibrary : public PyroParticles::IPyroParticleLibrary {
  public:
    ParticleLibrary();
    ~ParticleLibrary() override;
    ParticleLibrary(const ParticleLibrary&) = delete;
    ParticleLibrary& operator=(const ParticleLibrary&) = delete;

    void SetDevice(PyroParticles::PyroGraphics::IDevice* device) override;
    PyroParticles::IPyroFile* LoadPyroFile(PyroParticles::IPyroFileIO* reader) override;
    void Shutdown() override;
    void SetRandomSeed(uint32_t seed) override;

  private:
    std::shared_ptr<ParticleLibraryCore> core;
};

} // namespace platform
