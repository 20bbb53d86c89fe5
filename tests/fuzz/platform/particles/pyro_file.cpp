// Effect files come from the data folder or an archive: any bytes must load or be refused with
// the library's exception, and whatever loads must run and draw.
#include "platform/particles/IPyroParticleLibrary.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

namespace G = PyroParticles::PyroGraphics;

// Serves the input as a file. It borrows the bytes, so they must outlive it, and position stays
// between 0 and size.
class BytesReader : public PyroParticles::IPyroFileIO {
  public:
    BytesReader(const uint8_t* data, size_t size) : data(data), size(long(size)) {}
    int Read(void* buffer, int count) override {
        // A read is all or nothing: with size 10 and position 8, asking for 4 bytes returns -1 and
        // leaves position at 8.
        if (count < 0 || position + count > size)
            return -1;
        std::memcpy(buffer, data + position, size_t(count));
        position += count;
        return count;
    }
    int Write(const void*, int) override { return -1; }
    // Origin 1 counts from the current position, 2 from the end, any other from the start. With
    // size 10, origin 2 and offset -3 give position 7; the end itself is allowed, and a refused
    // seek moves nothing.
    int Seek(int offset, int origin) override {
        long target = (origin == 1 ? position : origin == 2 ? size : 0) + offset;
        if (target < 0 || target > size)
            return -1;
        position = target;
        return 0;
    }
    int Tell() override { return int(position); }
    // Any name gives the same 2 by 2 picture, 4 bytes a pixel, so no image file is needed.
    bool ReadImage(const char*, std::vector<uint8_t>& rgba, int& width, int& height) override {
        rgba.assign(16, 255);
        width = height = 2;
        return true;
    }

  private:
    const uint8_t* data;
    long size;
    long position = 0;
};

// Holds exactly the bytes asked for, with no slack, so a memory checker can notice an access past
// the end.
class Buffer : public G::IVertexBuffer {
  public:
    explicit Buffer(size_t bytes) : bytes(new uint8_t[bytes]) {}
    ~Buffer() override { delete[] bytes; }
    int Lock() override { return 0; }
    int Unlock() override { return 0; }
    int LockRange(uint32_t, uint32_t) override { return 0; }
    int UnlockRange() override { return 0; }
    void* GetData() override { return bytes; }
    uint8_t* bytes;
};

class Texture : public G::ITexture {};

class Device : public G::IDevice {
  public:
    int SetMatrix(int, const float*) override { return 0; }
    int SetRenderState(int, int) override { return 0; }
    int CreateVertexBuffer(G::IVertexBuffer** out, uint32_t count, uint32_t size, uint32_t,
                           uint32_t) override {
        *out = new Buffer(size_t(count) * size);
        return 0;
    }
    int CreateIndexBuffer(void**, uint32_t, uint32_t, uint32_t) override { return -1; }
    int CreateTexture(G::ITexture** out, G::IBitmap*, uint32_t) override {
        *out = new Texture;
        return 0;
    }
    int CreateBitmap(G::IBitmap** out, uint8_t* pixels, uint32_t w, uint32_t h, uint32_t pitch) override {
        *out = new G::CBitmap(pixels, w, h, pitch);
        return 0;
    }
    int SetTextureFilter(int) override { return 0; }
    int SetTexture(int, G::ITexture*) override { return 0; }
    int RenderQuads(G::IVertexBuffer* buffer, uint32_t first, uint32_t count, uint32_t) override {
        // Touch every byte the quads cover, so a short buffer shows up.
        auto* bytes = static_cast<Buffer*>(buffer)->bytes;
        // Volatile keeps the compiler from dropping reads whose sum is never used.
        volatile uint8_t sum = 0;
        // A quad has four vertices: first 2 and count 3 cover vertices 8 to 19.
        for (size_t i = size_t(first) * 4 * G::kVertexSize; i < size_t(first + count) * 4 * G::kVertexSize;
             ++i)
            sum = uint8_t(sum + bytes[i]);
        return 0;
    }
    int Flush() override { return 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Device device;
    PyroParticles::IPyroParticleLibrary* library = CreateParticleLibrary(65802);
    library->SetDevice(&device);
    BytesReader reader(data, size);
    try {
        PyroParticles::IPyroFile* file = library->LoadPyroFile(&reader);
        file->CreateTextures();
        for (int i = 0; i < file->GetNumEmitters(); ++i) {
            PyroParticles::IPyroParticleEmitter* emitter =
                file->CreateEmitter(file->GetFileEmitter(i)->GetName());
            for (int step = 0; step < 5; ++step) {
                // Five steps run at times 0 to 0.4 while x goes from 0 to 120; the last argument
                // is true for the first three steps and false for the other two.
                emitter->Prepare(float(step) * 0.1f, 0.1f);
                emitter->MoveAndAdvance(float(step) * 0.1f, 0.1f, float(step) * 30, 10, 0, step < 3);
                emitter->Render();
            }
            delete emitter;
        }
        file->Release();
    } catch (const PyroParticles::CPyroException& e) {
        // A refusal must carry a message. Exceptions of other types are not caught here, so they
        // end the run as a failure.
        if (!e.GetExceptionMessage()[0])
            __builtin_trap();
    }
    // Reached after a load and after a refusal alike, so each input gets a library of its own.
    DestroyParticleLibrary(library);
    return 0;
}
