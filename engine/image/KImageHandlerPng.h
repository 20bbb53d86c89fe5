#pragma once

#include "engine/image/KImageHandler.h"

#include <png.h>

// PNG codec over libpng. Also reads the variant with a "CgBI" chunk (raw deflate image data,
// blue-green-red order, premultiplied alpha), which libpng itself refuses.
class KImageHandlerPng : public KImageHandler {
  public:
    KImageHandlerPng();
    ~KImageHandlerPng() override;

    bool decode(const unsigned char* data, size_t size, KImage* image) override;
    bool encode(KImage* image, unsigned char** dataOut, size_t* sizeOut, int32_t quality) override;

  private:
    static void readData(png_structp png, png_bytep out, png_size_t length);
    static void writeData(png_structp png, png_bytep in, png_size_t length);
    static void flushData(png_structp png);
    static void onError(png_structp png, png_const_charp message);
    static void onWarning(png_structp png, png_const_charp message);

    // Turns a CgBI file into an ordinary PNG in rebuilt; false when the file is no CgBI file.
    bool rebuildCgbi(const unsigned char* data, size_t size);
    void releaseDecoding();
    void releaseEncoding();

    png_structp png = nullptr;
    png_infop info = nullptr;

    const unsigned char* input = nullptr;
    size_t inputSize = 0;
    size_t inputPosition = 0;
    unsigned char* rebuilt = nullptr;
    bool cgbi = false;
    uint32_t* pixels = nullptr;
    png_bytep* rows = nullptr;

    unsigned char* output = nullptr;
    size_t outputCapacity = 0;
    size_t outputPosition = 0;
    unsigned char* rowBuffer = nullptr;
};
