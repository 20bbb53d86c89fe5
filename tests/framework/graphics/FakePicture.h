/*
 * Stands in for the renderer's picture so that images can be loaded and measured without a window.
 * FakePicture logs load and array calls and really decodes the image bytes, which gives it a true
 * width and height. FakeImage puts such a picture under an ordinary image, and FakeImageManager
 * makes these images, so code that loads through the cache needs no change. Loading may take one
 * step or two: a decode followed by an upload, linked through the decoded flag.
 */
#pragma once

#include "engine/graphics/KGraphic.h"
#include "engine/image/KImage.h"
#include "framework/graphics/ImageManager.h"
#include "framework/graphics/PineImage.h"

#include <string>
#include <vector>

namespace fwtest {

// An engine picture that decodes like a renderer would and records what it was asked to do.
class FakePicture : public KGraphic {
  public:
    std::vector<std::string> calls;
    std::vector<uint32_t> lastArray; // engine byte order, as handed over
    // Set to true to play one loss: isRenderTargetLost reports it once and clears it.
    bool renderTargetLost = false;

    bool loadPicture(const char*, bool, bool, bool, int32_t, const KSplice*) override { return false; }
    bool loadPictureFromMemory(const char* name, const uint8_t* data, size_t size, bool, bool, bool,
                               int32_t mode, const KSplice*) override {
        // The mode is part of the line, so a load in two steps leaves two distinct lines.
        calls.push_back("load " + std::string(name) + " " + std::to_string(mode));
        return decode(name, data, size, mode);
    }
    bool loadPictureWithMask(const char*, const char*, bool, bool, int32_t, const KSplice*) override {
        return false;
    }
    bool loadPictureWithMaskFromMemory(const char* name, const uint8_t* data, size_t size,
                                       const char* maskName, const uint8_t*, size_t, bool, bool, int32_t mode,
                                       const KSplice*) override {
        // Of the mask just the name is recorded; its bytes are not looked at, so a broken mask
        // does not make the load fail.
        calls.push_back("mask " + std::string(name) + " " + std::string(maskName) + " " +
                        std::to_string(mode));
        return decode(name, data, size, mode);
    }
    bool makePictureFromArray(const uint32_t* pixels, int32_t w, int32_t h, bool, bool, bool,
                              const KSplice*) override {
        calls.push_back("array " + std::to_string(w) + "x" + std::to_string(h));
        // Copied, so a test can inspect the pixels after the caller's array is gone; pixels must
        // hold w times h values. The product is taken in size_t so that it does not overflow
        // int32_t.
        lastArray.assign(pixels, pixels + size_t(w) * size_t(h));
        width = float(w);
        height = float(h);
        return true;
    }
    void refreshPictureFromArray() override {}
    void freePicture() override {}
    bool makeRenderTarget(int32_t, int32_t, bool, bool, bool) override { return false; }
    void clearRenderTarget() override {}
    void beginRenderToTarget() override {}
    void endRenderToTarget() override {}
    bool isRenderTargetLost() override {
        bool lost = renderTargetLost;
        renderTargetLost = false;
        return lost;
    }
    bool grabBackBuffer(KGraphicPixelCallback, bool, const KSplice*) override { return false; }
    float getTextureWidth() override { return width; }
    float getTextureHeight() override { return height; }
    void plotPixel(float, float, float, float, float, float) override {}
    void drawLine(float, float, float, float, float, float, float, float) override {}
    void fillRect(float, float, float, float, float, float, float, float) override {}
    void fillQuad(float, float, float, float, float, float, float, float, float, float, float,
                  float) override {}
    void blitQuadToQuad(float, float, float, float, float, float, float, float, float, float, float, float,
                        float, float, float, float) override {}
    void stretchAlphaRect(float, float, float, float, float, float, float, float, float, float, bool, bool,
                          float, float) override {}
    void stretchRectWithMask(float, float, float, float, KGraphic*, float, float, float, float, float, float,
                             float, float, bool, bool) override {}
    bool savePicture(const char*, int32_t) override { return false; }
    float getTexCoordWidth() override { return 1; }
    float getTexCoordHeight() override { return 1; }
    void blitSplicedRectTransformedF(float, float, float, float, float, float, float, float, bool, bool,
                                     float, float) override {}
    void blitSplicedAlphaRectTransformedF(float, float, float, float, float, float, float, float, float, bool,
                                          bool, float, float) override {}

  protected:
    void drawBlit(float, float, float, float, float, float, bool, bool, bool) override {}
    void drawBlitTransformed(float, float, float, float, float, float, float, float, float, bool, bool, float,
                             float, bool) override {}

  private:
    bool decode(const char* name, const uint8_t* data, size_t size, int32_t mode) {
        // An upload does not touch data; it succeeds if an earlier decode did, so an upload
        // without one fails.
        if (mode == K_LOAD_UPLOAD)
            return decoded;
        KImage image;
        int32_t type = KImage::getTypeByExtension(name);
        // A negative type counts as failure, as do null data and bytes that do not decode. The
        // size and the decoded flag then stay as they were.
        if (type < 0 || !data || !image.decodeImage(type, data, size))
            return false;
        width = float(image.getWidth());
        height = float(image.getHeight());
        // A load in one step clears the flag, so a later upload needs a decode of its own.
        decoded = mode == K_LOAD_DECODE;
        return true;
    }
    bool decoded = false;
};

// An image over a fake picture, reachable for inspection.
class FakeImage : public Pine::PineImage {
  public:
    FakeImage() : FakeImage(new FakePicture()) {}
    FakePicture* fake() { return picture; }

  private:
    // One object under two pointers: the base gets it as its picture, and the member keeps the
    // exact type so that fake() needs no cast.
    explicit FakeImage(FakePicture* made) : Pine::PineImage(true, made), picture(made) {}
    FakePicture* picture;
};

// An image cache whose images decode without a renderer.
class FakeImageManager : public Pine::ImageManager {
  protected:
    Pine::PineImage* MakeImage() override { return new FakeImage(); }
};

// Writes a picture file of the format its extension names; pixels in 0xAARRGGBB.
bool WriteImageFile(const std::string& path, int width, int height, const std::vector<uint32_t>& argb);

} // namespace fwtest
