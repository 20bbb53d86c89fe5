#pragma once

#include "engine/image/KImageHandler.h"

#include <cstdio>

#include <jpeglib.h>

// In-memory source: libjpeg's source manager followed by the bytes it reads.
struct jmem_src {
    jpeg_source_mgr pub;
    const JOCTET* data;
    size_t size;
};

// In-memory destination: libjpeg's destination manager followed by the caller's buffer.
struct jmem_dest {
    jpeg_destination_mgr pub;
    JOCTET* buffer;
    size_t size;
};

// Installs a memory source over data; the caller keeps the bytes alive while decoding.
void jpeg_memory_src(j_decompress_ptr cinfo, const JOCTET* data, size_t size);
// Installs a memory destination over a buffer the caller allocated.
void jpeg_memory_dest(j_compress_ptr cinfo, JOCTET* buffer, size_t size);

// JPEG codec over libjpeg; all its state lives in the call.
class KImageHandlerJpg : public KImageHandler {
  public:
    bool decode(const unsigned char* data, size_t size, KImage* image) override;
    bool encode(KImage* image, unsigned char** dataOut, size_t* sizeOut, int32_t quality) override;
};
