#pragma once

#include "platform/particles/IPyroParticleLibrary.h"
#include "platform/particles/ParticleRandom.h"

#include <memory>

namespace platform {

// What files and emitters share with the library. They hold it by shared pointer, so they stay
// safe after the library object is gone; the library clears the device when it shuts down.
struct ParticleLibraryCore {
    PyroParticles::PyroGraphics::IDevice* device = nullptr;
    ParticleRandom seeds{0x5EED5EEDu};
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
