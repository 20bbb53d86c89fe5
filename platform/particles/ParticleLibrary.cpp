/*
 * Loads effects and looks after what they share: the current device, the quad buffer, the seed
 * source and a store of effects already read. LoadPyroFile reads the whole file, looks its bytes
 * up in the store, and on a miss parses them and reads the images before storing the result;
 * textures are made later by the file's CreateTextures. The shared state lives in the core, which
 * files and emitters also hold, so it can outlive the library object.
 */
#include "platform/particles/ParticleLibrary.h"

#include "platform/particles/EffectDescription.h"
#include "platform/particles/ParticleFile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {

constexpr int kMaxTextureSide = 1024;

// Finds the size by seeking to the end, then goes back to the start to read. A short read throws,
// and an empty file gives an empty vector without a Read call.
std::vector<char> readWhole(PyroParticles::IPyroFileIO* reader) {
    if (!reader)
        throw PyroParticles::CPyroException(": no file reader");
    if (reader->Seek(0, 2) != 0)
        throw PyroParticles::CPyroException(": cannot read the effect file");
    int size = reader->Tell();
    if (reader->Seek(0, 0) != 0 || size < 0)
        throw PyroParticles::CPyroException(": cannot read the effect file");
    if (size_t(size) > EffectDescription::kMaxFileSize)
        throw PyroParticles::CPyroException(": effect file is larger than 1 MB");
    std::vector<char> data(static_cast<size_t>(size));
    if (size > 0 && reader->Read(data.data(), size) != size)
        throw PyroParticles::CPyroException(": cannot read the effect file");
    return data;
}

} // namespace

ParticleLibraryCore::~ParticleLibraryCore() {
    dropQuadBuffer();
}

void ParticleLibraryCore::dropQuadBuffer() {
    delete quads;
    quads = nullptr;
    quadsDevice = nullptr;
    quadsRoom = 0;
}

PyroParticles::PyroGraphics::IVertexBuffer* ParticleLibraryCore::makeQuadBuffer(uint32_t wanted) {
    namespace G = PyroParticles::PyroGraphics;
    if (!device)
        return nullptr;
    const uint32_t room = std::max(wanted, quadsDevice == device ? quadsRoom : 0);
    // The old buffer goes first, so a failure below leaves quads null and quadsRoom 0, and the
    // next quadBuffer call tries again.
    dropQuadBuffer();
    G::IVertexBuffer* made = nullptr;
    if (device->CreateVertexBuffer(&made, room * 4, G::kVertexSize, G::kVertexFormat, 0) != 0 || !made)
        return nullptr;
    // What is the same in every quad (each corner's z, w and texture coordinates) is written once
    // here; a render then writes only the corners' positions and colours. The buffer is the
    // device's plain memory and only the library writes into it, so it keeps what it was given.
    if (made->Lock() != 0) {
        delete made;
        return nullptr;
    }
    auto* bytes = static_cast<uint8_t*>(made->GetData());
    if (!bytes) {
        made->Unlock();
        delete made;
        return nullptr;
    }
    constexpr float kCornerU[4] = {0, 1, 1, 0}, kCornerV[4] = {0, 0, 1, 1};
    // Vertex 5, for example, is corner 1 of the second quad (5 % 4), the top-right, with u 1 and v
    // 0.
    for (uint32_t corner = 0; corner < room * 4; ++corner, bytes += G::kVertexSize) {
        const float zero = 0.0f, one = 1.0f;
        const uint32_t noColor = 0;
        std::memcpy(bytes + G::kOffsetX, &zero, 4);
        std::memcpy(bytes + G::kOffsetY, &zero, 4);
        std::memcpy(bytes + G::kOffsetZ, &zero, 4);
        std::memcpy(bytes + G::kOffsetW, &one, 4);
        std::memcpy(bytes + G::kOffsetColor, &noColor, 4);
        std::memcpy(bytes + G::kOffsetU, &kCornerU[corner % 4], 4);
        std::memcpy(bytes + G::kOffsetV, &kCornerV[corner % 4], 4);
    }
    made->Unlock();
    quads = made;
    quadsDevice = device;
    quadsRoom = room;
    return quads;
}

ParticleLibrary::ParticleLibrary() : core(std::make_shared<ParticleLibraryCore>()) {}

ParticleLibrary::~ParticleLibrary() {
    // The core may live on in files and emitters; with no device, quadBuffer gives them null and
    // CreateTextures does nothing.
    core->device = nullptr;
    core->dropQuadBuffer();
    core->loaded.clear();
}

void ParticleLibrary::SetDevice(PyroParticles::PyroGraphics::IDevice* device) {
    if (device != core->device) {
        // Clearing drops only the store's share of each effect; one that a file or emitter still
        // holds stays alive.
        core->loaded.clear();
        core->dropQuadBuffer();
    }
    core->device = device;
}

PyroParticles::IPyroFile* ParticleLibrary::LoadPyroFile(PyroParticles::IPyroFileIO* reader) {
    std::vector<char> bytes = readWhole(reader);
    // The key is the full contents, so equal bytes from different files share one entry, and a hit
    // reads no images.
    std::string key(bytes.begin(), bytes.end());
    if (auto found = core->loaded.find(key); found != core->loaded.end())
        return new ParticleFile(core, found->second);
    auto data = std::make_shared<ParticleFileData>();
    data->effect = EffectDescription::parse(bytes.data(), bytes.size());
    for (const ParticleTextureDescription& texture : data->effect.textures) {
        ParticleFileData::Pixels pixels;
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        if (!reader->ReadImage(texture.path.c_str(), rgba, width, height))
            throw PyroParticles::CPyroException(": cannot read texture '" + texture.path + "'");
        // The side limits are tested first and keep the product small, at most 1024 * 1024 * 4 =
        // 4194304 bytes. A 2 by 3 image must bring exactly 24.
        if (width < 1 || height < 1 || width > kMaxTextureSide || height > kMaxTextureSide ||
            rgba.size() != size_t(width) * size_t(height) * 4)
            throw PyroParticles::CPyroException(": texture '" + texture.path + "' has an unusable size");
        pixels.bytes = std::move(rgba);
        pixels.width = uint32_t(width);
        pixels.height = uint32_t(height);
        data->pixels.push_back(std::move(pixels));
    }
    data->textures.assign(data->pixels.size(), nullptr);
    // A handful of effect files is the usual; a program that reads many different ones starts
    // the store over rather than keep them all.
    if (core->loaded.size() >= ParticleLibraryCore::kMaxLoaded)
        core->loaded.clear();
    // Reached only once the images have all been read, so a load that throws leaves nothing in the
    // store.
    core->loaded.emplace(std::move(key), data);
    return new ParticleFile(core, std::move(data));
}

void ParticleLibrary::Shutdown() {
    core->device = nullptr;
    core->dropQuadBuffer();
    core->loaded.clear();
}

void ParticleLibrary::SetRandomSeed(uint32_t seed) {
    // Emitters already made were handed their seed; this steers only those made later.
    core->seeds.setSeed(seed);
}

} // namespace platform

PyroParticles::IPyroParticleLibrary* CreateParticleLibrary(uint32_t version) {
    (void)version;
    return new platform::ParticleLibrary();
}

void DestroyParticleLibrary(PyroParticles::IPyroParticleLibrary* library) {
    // The cast holds only for objects that came from CreateParticleLibrary; deleting null does
    // nothing.
    delete static_cast<platform::ParticleLibrary*>(library);
}
