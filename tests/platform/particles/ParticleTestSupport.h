/*
 * Gives particle tests an in-memory graphics device and file reader, so a test can feed in an
 * effect and inspect what was drawn. The reader serves the effect text as a seekable stream and
 * its images from a table. The device backs buffers and textures with plain vectors and keeps the
 * last texture and additive state set. Each quad draw copies that state and the vertices it covers
 * into a record for the test to check.
 */
#pragma once

#include "platform/particles/IPyroParticleLibrary.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace particletest {

namespace G = PyroParticles::PyroGraphics;

// Decoded copy of one vertex. RenderQuads fills it field by field from the library's offsets, so
// this layout need not match the one in the buffer.
struct Vertex {
    float x, y, z, w;
    uint32_t color;
    float u, v;
};

class RecordingVertexBuffer : public G::IVertexBuffer {
  public:
    RecordingVertexBuffer(uint32_t count, uint32_t size) : bytes(size_t(count) * size), vertexSize(size) {}
    int Lock() override { return 0; }
    int Unlock() override { return 0; }
    int LockRange(uint32_t, uint32_t) override { return 0; }
    int UnlockRange() override { return 0; }
    // Hands out the vector's own storage, which is why locking has nothing to do. Resizing bytes
    // would invalidate the pointer.
    void* GetData() override { return bytes.data(); }

    std::vector<uint8_t> bytes;
    uint32_t vertexSize;
};

class RecordingTexture : public G::ITexture {
  public:
    std::vector<uint8_t> pixels;
    uint32_t width = 0, height = 0;
};

struct RenderCall {
    // Stays -1 if no additive state was set before the draw.
    int additive = -1;
    G::ITexture* texture = nullptr;
    std::vector<Vertex> vertices; // four per quad
};

// Keeps what the library asked of it.
class RecordingDevice : public G::IDevice {
  public:
    int SetMatrix(int, const float*) override { return 0; }
    int SetRenderState(int state, int value) override {
        if (state == G::kRenderStateAdditive)
            additive = value;
        return 0;
    }
    int CreateVertexBuffer(G::IVertexBuffer** buffer, uint32_t count, uint32_t size, uint32_t,
                           uint32_t) override {
        *buffer = new RecordingVertexBuffer(count, size);
        ++buffersMade;
        return 0;
    }
    // Reports failure and leaves the output pointer untouched.
    int CreateIndexBuffer(void**, uint32_t, uint32_t, uint32_t) override { return -1; }
    int CreateTexture(G::ITexture** texture, G::IBitmap* bitmap, uint32_t) override {
        auto* b = static_cast<G::CBitmap*>(bitmap);
        auto* t = new RecordingTexture;
        // Copies width * height * 4 bytes in one run and ignores the pitch, so rows must be
        // tightly packed: a 2 x 2 image gives 16 bytes.
        t->pixels.assign(b->pixels, b->pixels + size_t(b->width) * b->height * 4);
        t->width = b->width;
        t->height = b->height;
        *texture = t;
        textures.push_back(t);
        return 0;
    }
    int CreateBitmap(G::IBitmap** bitmap, uint8_t* pixels, uint32_t w, uint32_t h, uint32_t pitch) override {
        *bitmap = new G::CBitmap(pixels, w, h, pitch);
        return 0;
    }
    int SetTextureFilter(int) override { return 0; }
    int SetTexture(int, G::ITexture* t) override {
        texture = t;
        return 0;
    }
    int RenderQuads(G::IVertexBuffer* buffer, uint32_t first, uint32_t count, uint32_t) override {
        auto* b = static_cast<RecordingVertexBuffer*>(buffer);
        RenderCall call;
        call.additive = additive;
        call.texture = texture;
        // The range is given in quads: first 2 and count 1 read vertices 8 to 11. It must lie
        // inside the buffer, as nothing here checks it.
        for (uint32_t i = first * 4; i < (first + count) * 4; ++i) {
            const uint8_t* v = b->bytes.data() + size_t(i) * b->vertexSize;
            Vertex out;
            // memcpy works at any alignment, and copying now keeps the record unchanged when the
            // buffer is refilled later.
            std::memcpy(&out.x, v + G::kOffsetX, 4);
            std::memcpy(&out.y, v + G::kOffsetY, 4);
            std::memcpy(&out.z, v + G::kOffsetZ, 4);
            std::memcpy(&out.w, v + G::kOffsetW, 4);
            std::memcpy(&out.color, v + G::kOffsetColor, 4);
            std::memcpy(&out.u, v + G::kOffsetU, 4);
            std::memcpy(&out.v, v + G::kOffsetV, 4);
            call.vertices.push_back(out);
        }
        calls.push_back(std::move(call));
        return 0;
    }
    int Flush() override { return 0; }

    int additive = -1;
    G::ITexture* texture = nullptr;
    int buffersMade = 0;
    std::vector<RecordingTexture*> textures; // owned by the library
    std::vector<RenderCall> calls;
};

// Serves an effect file from memory, and texture images from a table.
class MemoryReader : public PyroParticles::IPyroFileIO {
  public:
    explicit MemoryReader(std::string text) : text(std::move(text)) {}

    int Read(void* buffer, int size) override {
        // All or nothing: with 10 bytes of text and position 8, a read of 2 succeeds, while a read
        // of 3 returns -1 and moves nothing.
        if (size < 0 || size_t(position) + size_t(size) > text.size())
            return -1;
        std::memcpy(buffer, text.data() + position, size_t(size));
        position += size;
        return size;
    }
    int Write(const void*, int) override { return -1; }
    int Seek(int offset, int origin) override {
        // Origin 1 counts from the current position, 2 from the end, and any other value from the
        // start.
        long base = origin == 1 ? position : origin == 2 ? long(text.size()) : 0;
        long target = base + offset;
        // Landing exactly on the end is allowed; a refused seek keeps the old position.
        if (target < 0 || target > long(text.size()))
            return -1;
        position = int(target);
        return 0;
    }
    int Tell() override { return position; }
    bool ReadImage(const char* path, std::vector<uint8_t>& rgba, int& width, int& height) override {
        auto found = images.find(path);
        if (found == images.end())
            return false;
        rgba = found->second;
        // The size is fixed, so every image in the table needs 16 bytes.
        width = height = 2;
        return true;
    }

    std::string text;
    int position = 0;
    // 2 x 2 RGBA images by path.
    std::map<std::string, std::vector<uint8_t>> images{
        {"res/fx/tex/dot.png", {10, 20, 30, 40, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}};
};

// An effect file with one emitter of the given attributes and body, textured with "dot".
inline std::string effectFile(const std::string& attributes, const std::string& body) {
    // Both strings go in unescaped, so they must already be valid markup.
    return "<pyro version=\"1\"><texture id=\"dot\" path=\"res/fx/tex/dot.png\"/>"
           "<emitter name=\"Main\" texture=\"dot\" " +
           attributes + ">" + body + "</emitter></pyro>";
}

} // namespace particletest
