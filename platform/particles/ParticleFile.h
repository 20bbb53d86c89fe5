/*
 * Holds one loaded effect and the handles a program gets to it. ParticleFile and the emitters it
 * makes share a ParticleFileData, which lasts until its last holder lets go and then deletes its
 * textures. Images wait there as pixels until CreateTextures turns them into textures at the same
 * index.
 */
#pragma once

#include "platform/particles/EffectDescription.h"
#include "platform/particles/IPyroParticleLibrary.h"
#include "platform/particles/ParticleLibrary.h"

#include <memory>
#include <vector>

namespace platform {

// The parsed effect and its textures, shared by a file and the emitters made from it.
struct ParticleFileData {
    struct Pixels {
        std::vector<uint8_t> bytes; // red, green, blue, alpha
        uint32_t width = 0;
        uint32_t height = 0;
    };

    ParticleFileData() = default;
    ~ParticleFileData();
    ParticleFileData(const ParticleFileData&) = delete;
    ParticleFileData& operator=(const ParticleFileData&) = delete;

    EffectDescription effect;
    std::vector<Pixels> pixels;                                   // emptied once the textures exist
    // Slots stay null until CreateTextures succeeds for them; the destructor may delete null ones
    // as they are.
    std::vector<PyroParticles::PyroGraphics::ITexture*> textures; // owned
};

class ParticleFileEmitter : public PyroParticles::IPyroFileEmitter {
  public:
    explicit ParticleFileEmitter(const ParticleEmitterDescription* description) : description(description) {}
    const char* GetName() const override { return description->name.c_str(); }

  private:
    // Not owned: it points into the effect held by ParticleFile's data, so it is good only while
    // that data lives.
    const ParticleEmitterDescription* description;
};

class ParticleFile : public PyroParticles::IPyroFile {
  public:
    ParticleFile(std::shared_ptr<ParticleLibraryCore> core, std::shared_ptr<ParticleFileData> data);
    ParticleFile(const ParticleFile&) = delete;
    ParticleFile& operator=(const ParticleFile&) = delete;

    void CreateTextures() override;
    void Release() override;
    int GetNumEmitters() const override;
    const PyroParticles::IPyroFileEmitter* GetFileEmitter(int index) const override;
    PyroParticles::IPyroParticleEmitter* CreateEmitter(const char* name) override;

  private:
    // Private, so that a file lives on the heap and ends through Release.
    ~ParticleFile() override = default;

    std::shared_ptr<ParticleLibraryCore> core;
    std::shared_ptr<ParticleFileData> data;
    std::vector<ParticleFileEmitter> fileEmitters;
};

} // namespace platform
