/*
 * Turns the parsed effect data into what the program uses: textures on the device, a list of named
 * emitters, and running emitters made by name. Files read from the same bytes can share one
 * ParticleFileData, so CreateTextures does its work once and later calls find the pixels gone. An
 * emitter takes its own share of the core and the data, so it can outlive the file that made it.
 */
#include "platform/particles/ParticleFile.h"

#include "platform/particles/ParticleEmitter.h"

#include <cstring>

namespace platform {

ParticleFileData::~ParticleFileData() {
    for (PyroParticles::PyroGraphics::ITexture* texture : textures)
        delete texture;
}

ParticleFile::ParticleFile(std::shared_ptr<ParticleLibraryCore> libraryCore,
                           std::shared_ptr<ParticleFileData> fileData)
    : core(std::move(libraryCore)), data(std::move(fileData)) {
    // Each entry points into data->effect.emitters, so that vector must not grow or move
    // afterwards.
    fileEmitters.reserve(data->effect.emitters.size());
    for (const ParticleEmitterDescription& description : data->effect.emitters)
        fileEmitters.emplace_back(&description);
}

void ParticleFile::CreateTextures() {
    PyroParticles::PyroGraphics::IDevice* device = core->device;
    if (!device || data->pixels.empty())
        return;
    for (size_t i = 0; i < data->pixels.size(); ++i) {
        ParticleFileData::Pixels& pixels = data->pixels[i];
        PyroParticles::PyroGraphics::IBitmap* bitmap = nullptr;
        if (device->CreateBitmap(&bitmap, pixels.bytes.data(), pixels.width, pixels.height,
                                 pixels.width * 4) != 0)
            continue;
        PyroParticles::PyroGraphics::ITexture* texture = nullptr;
        // A failure leaves this slot null, so later textures keep their index.
        if (device->CreateTexture(&texture, bitmap, 0) == 0)
            data->textures[i] = texture;
        delete bitmap;
    }
    data->pixels.clear();
}

void ParticleFile::Release() {
    delete this;
}

int ParticleFile::GetNumEmitters() const {
    return int(fileEmitters.size());
}

const PyroParticles::IPyroFileEmitter* ParticleFile::GetFileEmitter(int index) const {
    if (index < 0 || size_t(index) >= fileEmitters.size())
        return nullptr;
    return &fileEmitters[size_t(index)];
}

PyroParticles::IPyroParticleEmitter* ParticleFile::CreateEmitter(const char* name) {
    if (!name)
        return nullptr;
    // The first description with the name wins. A seed is drawn only on a match, so failed lookups
    // do not shift later emitters' seeds.
    for (size_t i = 0; i < data->effect.emitters.size(); ++i)
        if (data->effect.emitters[i].name == name)
            return new ParticleEmitter(core, data, &data->effect.emitters[i], core->seeds.next());
    return nullptr;
}

} // namespace platform
