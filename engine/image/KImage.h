#pragma once

#include "engine/system/KObjectBase.h"

#include <cstddef>
#include <cstdint>

// A decoded picture in main memory. Pixels are 32-bit words with red in bits 0-7, green 8-15,
// blue 16-23 and alpha 24-31 (255 opaque), rows top to bottom, stride width x 4 bytes.
class KImage : public KObjectBase {
  public:
    // Codec numbers, also the formats in which pictures and windows save.
    enum {
        kTypeBmp = 0,
        kTypeJpg = 1,
        kTypeTga = 2,
        kTypePng = 3,
        kTypeGif = 4,
    };

    KImage();
    ~KImage() override;
    KImage(const KImage&) = delete;
    KImage& operator=(const KImage&) = delete;

    // Codec number for a file name by its lower-cased extension, -1 when none fits.
    static int32_t getTypeByExtension(const char* path);

    // The image must hold no pixels (see freePixels). Fields stay unchanged on failure. The
    // name, when given, is the file the data came from, for the codecs' log lines.
    bool decodeImage(int32_t type, const unsigned char* data, size_t size, const char* name = nullptr);
    // The file being decoded, while decodeImage runs; "" when unknown.
    const char* getSourceName() const { return sourceName ? sourceName : ""; }
    // On success dataOut receives a new array (free it with delete[]) holding the whole file.
    bool encodeImage(int32_t type, unsigned char** dataOut, size_t* sizeOut);

    // Resizes in place, averaging four samples per output pixel.
    void resample(int32_t newWidth, int32_t newHeight);

    // Takes ownership of pixels (an array of width x height words); a previous array is not freed.
    void setPixels(int32_t width, int32_t height, bool hasAlpha, uint32_t* pixels);
    void freePixels();

    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }
    bool hasAlphaChannel() const { return hasAlpha; }
    uint32_t* getPixels() const { return pixels; }

  private:
    int32_t width = 0;
    int32_t height = 0;
    bool hasAlpha = false;
    uint32_t* pixels = nullptr;
    const char* sourceName = nullptr;
};
