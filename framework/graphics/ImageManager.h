#pragma once

#include "framework/graphics/PineImage.h"
#include "framework/graphics/SharedItem.h"
#include "framework/util/Color.h"

#include <memory>
#include <string>

namespace Pine {

// The shared image cache: one image per (path, variant), handed out through counted handles,
// used from the loading thread and the main thread. Unreferenced images go at the next purge.
class ImageManager {
  public:
    ImageManager();
    virtual ~ImageManager();
    ImageManager(const ImageManager&) = delete;
    ImageManager& operator=(const ImageManager&) = delete;

    // A path beginning with "!" gives an empty image without touching the files. The handle's
    // object is none when the file could not be loaded.
    SharedItemRef<PineImage> GetImage(const std::wstring& path, const std::wstring& variant, bool loadAlpha,
                                      bool* isNew, bool splice);
    // A new image that is not cached, or none when it cannot be loaded.
    // It takes the image read ahead for the same file, alpha and splice choice when there is one.
    virtual PineImage* LoadImageFileW(const std::wstring& path, bool loadAlpha, bool splice);
    PineImage* LoadImageFile(const std::string& path, bool loadAlpha, bool splice);
    void DeleteUnused(bool all);
    size_t GetEntryCount() { return table.Size(); }
    // Starts reading and decoding, on a thread of its own, the image that a coming GetImage of
    // (path, variant) will load, so that the decoding overlaps what the caller does meanwhile.
    // One image is read ahead at a time: a new one replaces one that was never taken. Nothing
    // starts for a "!" path or an image the cache already holds.
    void ReadAhead(const std::wstring& path, const std::wstring& variant, bool loadAlpha, bool splice);

    // Pixel tools for freshly loaded images; each keeps the image's pixels from then on.
    static void ColorizeImage(PineImage* image, const Color& color);
    static void MirrorImage(PineImage* image);
    static void FlipImage(PineImage* image);
    static void AdjustHue(PineImage* image, int shift);
    static bool ScaleImage(PineImage* image, float scaleX, float scaleY);
    static bool CreateRotatedImage(PineImage* image, int angle);

  protected:
    // A blank image of the kind this cache loads, made on the calling thread.
    virtual PineImage* MakeImage() { return new PineImage(); }

  private:
    class Reader;

    SharedTable<PineImage> table;
    const std::unique_ptr<Reader> reader;
};

} // namespace Pine
