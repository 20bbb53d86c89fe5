/*
 * Hands out images through a shared table, can read one file ahead on a background thread, and
 * edits the pixels of loaded images in place. A first request for a path and variant adds a table
 * entry and loads the file, taking the read-ahead image when path and load options match. The
 * reader has a single slot, guarded by one mutex and one condition variable, so a new read-ahead
 * job replaces an image that was never collected. The pixel tools treat an image as tightly packed
 * rows of 32-bit ARGB values and report the change through BitsChanged or SetBits.
 */
#include "framework/graphics/ImageManager.h"

#include "engine/image/KImage.h"
#include "engine/system/KMiscTools.h"
#include "framework/util/Utils.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

namespace Pine {

// One image read ahead on a thread of its own. The image is made by the caller's thread (a new
// engine picture joins the engine's list there) and only filled here; the thread never touches
// the cache's table.
class ImageManager::Reader {
  public:
    // All three fields take part in the comparison, so an image read with other alpha or splice
    // settings is not handed out for this request.
    struct Job {
        std::wstring path;
        bool loadAlpha = false;
        bool splice = false;
        bool operator==(const Job&) const = default;
    };

    ~Reader() { Stop(); }

    // Ends the thread; an image it was reading is left to the reader's end.
    void Stop() {
        {
            // The flag is set under the mutex so that the thread cannot test its condition, miss
            // the change and then sleep through the notification.
            std::lock_guard<std::mutex> guard(mutex);
            stopping = true;
        }
        changed.notify_all();
        // Not joinable when no job was ever started or after an earlier Stop, so the manager's
        // destructor and the reader's own can both call this.
        if (thread.joinable())
            thread.join();
    }

    // Also true while the job is queued or being read, and after its load failed, so repeated
    // read-ahead requests do not start it over.
    bool Holds(const Job& wanted) {
        std::lock_guard<std::mutex> guard(mutex);
        return image && job == wanted;
    }

    void Start(const Job& wanted, std::unique_ptr<PineImage> blank) {
        std::unique_ptr<PineImage> dropped;
        {
            std::unique_lock<std::mutex> guard(mutex);
            // The image being filled stays the thread's until it is done.
            changed.wait(guard, [this] { return !running; });
            // The old image moves to a local declared outside the locked block, so it is destroyed
            // on the caller's thread after the mutex is released.
            dropped = std::move(image);
            job = wanted;
            image = std::move(blank);
            queued = true;
            loaded = false;
            // The thread starts with the first job and then serves later ones. It blocks on the
            // mutex until this block ends, so it sees the job complete.
            if (!thread.joinable())
                thread = std::thread([this] { Run(); });
        }
        changed.notify_all();
    }

    // The image read for the job, or none when there is no such job or its file did not load.
    // A job the thread has not begun is done here rather than waited for.
    std::unique_ptr<PineImage> Take(const Job& wanted) {
        std::unique_ptr<PineImage> taken;
        bool ownLoad = false;
        {
            std::unique_lock<std::mutex> guard(mutex);
            if (!image || !(job == wanted))
                return nullptr;
            if (queued) {
                // Clearing the flag withdraws the job: if the thread wakes now, it finds nothing
                // queued and goes back to waiting.
                queued = false;
                ownLoad = true;
            } else {
                changed.wait(guard, [this] { return !running; });
            }
            // The slot is emptied even when the load failed, so a result can be taken once and the
            // same job can be read ahead again later.
            taken = std::move(image);
            if (!ownLoad && !loaded)
                taken.reset();
        }
        // Runs without the mutex, which is possible because the image has already left the slot
        // and the thread can no longer reach it.
        if (ownLoad && !taken->LoadFromFile(wanted.path, wanted.loadAlpha, wanted.splice))
            taken.reset();
        return taken;
    }

  private:
    void Run() {
        std::unique_lock<std::mutex> guard(mutex);
        for (;;) {
            changed.wait(guard, [this] { return stopping || queued; });
            if (stopping)
                return;
            queued = false;
            running = true;
            // The raw pointer stays valid without the lock because Start and Take both wait for
            // running to become false before they move the image out.
            PineImage* target = image.get();
            Job current = job;
            guard.unlock();
            bool done = target->LoadFromFile(current.path, current.loadAlpha, current.splice);
            guard.lock();
            running = false;
            loaded = done;
            // Start and Take wait on the same condition variable as this thread, so all waiters
            // are woken and each tests its own condition.
            changed.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
    Job job;
    std::unique_ptr<PineImage> image;
    bool queued = false;
    bool running = false;
    // Result of the last load on the thread; it has meaning only while the job is neither queued
    // nor running.
    bool loaded = false;
    bool stopping = false;
};

ImageManager::ImageManager() : reader(std::make_unique<Reader>()) {}

ImageManager::~ImageManager() {
    // The thread is joined before the table is purged, so no file is still being read while images
    // are deleted.
    reader->Stop();
    DeleteUnused(true);
}

SharedItemRef<PineImage> ImageManager::GetImage(const std::wstring& path, const std::wstring& variant,
                                                bool loadAlpha, bool* isNew, bool splice) {
    bool inserted = false;
    SharedItemRef<PineImage> handle = table.Acquire({path, variant}, &inserted);
    // Reports a new table entry, not a successful load: it is true even if the file could not be
    // read.
    if (isNew)
        *isNew = inserted;
    if (inserted) {
        PineImage* image = nullptr;
        try {
            // A path starting with '!' names an image made in memory: it begins blank and no file
            // is opened.
            if (!path.empty() && path[0] == L'!')
                image = new PineImage();
            else
                image = LoadImageFileW(path, loadAlpha, splice);
        } catch (...) {
            // Every inserted entry is finished, with null if the load throws, before the exception
            // travels on.
            table.Finish(handle, nullptr);
            throw;
        }
        table.Finish(handle, image);
    }
    return handle;
}

void ImageManager::ReadAhead(const std::wstring& path, const std::wstring& variant, bool loadAlpha,
                             bool splice) {
    // The variant matters only for this table check. The job leaves it out, so an image read ahead
    // can serve whichever variant of the path is requested first.
    if (path.empty() || path[0] == L'!' || table.Contains({path, variant}))
        return;
    Reader::Job job{path, loadAlpha, splice};
    if (reader->Holds(job))
        return;
    std::unique_ptr<PineImage> blank(MakeImage());
    if (blank)
        reader->Start(job, std::move(blank));
}

// The caller owns the returned image; null means the file did not load.
PineImage* ImageManager::LoadImageFileW(const std::wstring& path, bool loadAlpha, bool splice) {
    // A file that failed ahead is loaded again here, so that it fails as it always has.
    if (std::unique_ptr<PineImage> ready = reader->Take({path, loadAlpha, splice}))
        return ready.release();
    PineImage* image = MakeImage();
    if (!image->LoadFromFile(path, loadAlpha, splice)) {
        delete image;
        return nullptr;
    }
    return image;
}

PineImage* ImageManager::LoadImageFile(const std::string& path, bool loadAlpha, bool splice) {
    return LoadImageFileW(WidenString(path), loadAlpha, splice);
}

void ImageManager::DeleteUnused(bool all) {
    table.Purge(all);
}

// --- Pixel tools -------------------------------------------------------------------------------

namespace {

// Runs the edit over the image's pixels and lets the image know; an image without pixels is left.
template <typename Edit> void EditPixels(PineImage* image, Edit edit) {
    if (!image)
        return;
    uint32_t* pixels = image->GetBits();
    if (!pixels)
        return;
    edit(pixels, image->GetWidth(), image->GetHeight());
    image->BitsChanged();
}

} // namespace

void ImageManager::ColorizeImage(PineImage* image, const Color& color) {
    EditPixels(image, [&color](uint32_t* pixels, int width, int height) {
        // Ordered by bit position, blue in the lowest byte and alpha in the highest, so the index
        // times 8 is the channel's shift.
        const int factors[4] = {color.blue, color.green, color.red, color.alpha};
        bool slow = std::any_of(std::begin(factors), std::end(factors), [](int k) { return k > 255; });
        size_t count = size_t(width) * size_t(height);
        for (size_t i = 0; i < count; i++) {
            uint32_t pixel = pixels[i], result = 0;
            for (int channel = 0; channel < 4; channel++) {
                int64_t c = (pixel >> (channel * 8)) & 0xFFu;
                int64_t k = factors[channel];
                // With all factors at 255 or below, the product is shifted by 8, so factor 255
                // turns 255 into 254 (65025 >> 8). One factor above 255 moves all channels to the
                // exact division with clamping: factor 510 turns 100 into 200 and 200 into 255.
                int64_t value = slow ? std::clamp<int64_t>(c * k / 255, 0, 255) : ((c * k) >> 8) & 0xFF;
                result |= uint32_t(value) << (channel * 8);
            }
            pixels[i] = result;
        }
    });
}

void ImageManager::MirrorImage(PineImage* image) {
    EditPixels(image, [](uint32_t* pixels, int width, int height) {
        for (int y = 0; y < height; y++) {
            uint32_t* row = pixels + size_t(y) * size_t(width);
            std::reverse(row, row + width);
        }
    });
}

void ImageManager::FlipImage(PineImage* image) {
    EditPixels(image, [](uint32_t* pixels, int width, int height) {
        // Rows are swapped from the outside inwards; with an odd height the middle row stays where
        // it is.
        for (int top = 0, bottom = height - 1; top < bottom; top++, bottom--)
            std::swap_ranges(pixels + size_t(top) * size_t(width), pixels + size_t(top + 1) * size_t(width),
                             pixels + size_t(bottom) * size_t(width));
    });
}

namespace {

// Converts to hue, saturation and lightness in integers, turns the hue and converts back, keeping
// alpha. Expects shift in 0 to 255. Rounding makes shift 0 inexact: pure red 255 returns as 254.
uint32_t RotateHue(uint32_t pixel, int shift) {
    int r = int((pixel >> 16) & 0xFF), g = int((pixel >> 8) & 0xFF), b = int(pixel & 0xFF);
    int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    int d = mx - mn;
    int l = (mx + mn) / 2;
    int h = 0, s = 0;
    // Greys skip this block, which would divide by zero for them. Their saturation of 0 makes m1
    // and m2 equal to the lightness, so they come out unchanged.
    if (d != 0) {
        s = l <= 128 ? d * 256 / (mx + mn) : d * 256 / (512 - mx - mn);
        int wide;
        if (r == mx)
            wide = g == mn ? 1280 + (mx - b) * 256 / d : 256 + (g - mx) * 256 / d;
        else if (g == mx)
            wide = b == mn ? 256 + (mx - r) * 256 / d : 768 + (b - mx) * 256 / d;
        else
            wide = r == mn ? 768 + (mx - g) * 256 / d : 1280 + (r - mx) * 256 / d;
        // The wide hue has 256 steps for each of six sectors: green gives 512, blue 1024 and pure
        // red 1536, which become 85, 170 and 256.
        h = wide / 6;
    }
    h += shift;
    // The hue is at most 256 and the shift at most 255, so one subtraction brings the sum below
    // 256 and the sector stays within 0 to 5.
    if (h >= 256)
        h -= 256;
    int m2 = l < 128 ? l * (s + 255) / 255 : l + s - l * s / 255;
    int m1 = 2 * l - m2;
    int sector = 6 * h / 256;
    int f = 6 * (h - 256 * sector / 6);
    double delta = double(f) * double(m2 - m1) / 255.0;
    // The sector start is rounded down, so f can pass 255 and the ramps need limits. Pure red
    // shifted by 85 has h 85, sector 1 and f 6 * (85 - 42) = 258; delta is about 257 against m2 of
    // 254, and falling is held at 0, giving green 254.
    int rising = std::min(int(m1 + delta), 255);
    int falling = std::max(int(m2 - delta), 0);
    int nr, ng, nb;
    switch (sector) {
    case 0:
        nr = m2, ng = rising, nb = m1;
        break;
    case 1:
        nr = falling, ng = m2, nb = m1;
        break;
    case 2:
        nr = m1, ng = m2, nb = rising;
        break;
    case 3:
        nr = m1, ng = falling, nb = m2;
        break;
    case 4:
        nr = rising, ng = m1, nb = m2;
        break;
    default:
        nr = m2, ng = m1, nb = falling;
        break;
    }
    // A value outside one byte would spill into the neighbouring channels when packed.
    auto clampByte = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return (pixel & 0xFF000000u) | (clampByte(nr) << 16) | (clampByte(ng) << 8) | clampByte(nb);
}

} // namespace

void ImageManager::AdjustHue(PineImage* image, int shift) {
    // The remainder keeps the sign, so negatives are lifted into the range RotateHue needs: -10
    // becomes 246, and 300 becomes 44.
    shift %= 256;
    if (shift < 0)
        shift += 256;
    EditPixels(image, [shift](uint32_t* pixels, int width, int height) {
        size_t count = size_t(width) * size_t(height);
        for (size_t i = 0; i < count; i++)
            pixels[i] = RotateHue(pixels[i], shift);
    });
}

bool ImageManager::ScaleImage(PineImage* image, float scaleX, float scaleY) {
    if (!image) {
        KMiscTools::logMessage("Pine::ImageManager::ScaleImage :ERROR: Attempting to pass NULL Pointer");
        return false;
    }
    int width = image->GetWidth(), height = image->GetHeight();
    uint32_t* pixels = image->GetBits();
    double newWidth = double(width) * double(scaleX), newHeight = double(height) * double(scaleY);
    // A size that truncates to nothing, or one too large for a pixel buffer, is refused as well.
    bool sizeOk = newWidth >= 1 && newHeight >= 1 && newWidth < 2147483648.0 && newHeight < 2147483648.0 &&
                  (uint64_t(newWidth) * uint64_t(newHeight) * 4u) <= 0xFFFFFFFFull;
    // Negative scales are refused too, since their new size is below 1. A width of 100 scaled by
    // 0.015 gives 1.5 and is cut to 1, while 0.005 gives 0.5 and fails.
    if (scaleX == 0 || scaleY == 0 || width <= 0 || height <= 0 || !pixels || !sizeOk) {
        KMiscTools::logMessage("Pine::ImageManager::ScaleImage :ERROR: ScaleX: %f ScaleY: %f ImageWidth: %d "
                               "ImageHeight: %d Bits %X",
                               double(scaleX), double(scaleY), width, height,
                               unsigned(reinterpret_cast<uintptr_t>(pixels)));
        return false;
    }
    size_t count = size_t(width) * size_t(height);
    // Resampling works on a copy, so the image's own pixels stay as they are until SetBits.
    uint32_t* copy = new uint32_t[count];
    std::memcpy(copy, pixels, count * sizeof(uint32_t));
    KImage resampled;
    resampled.setPixels(width, height, true, copy);
    resampled.resample(int32_t(newWidth), int32_t(newHeight));
    image->SetBits(resampled.getPixels(), resampled.getWidth(), resampled.getHeight());
    return true;
}

bool ImageManager::CreateRotatedImage(PineImage* image, int angle) {
    if (!image) {
        KMiscTools::logMessage("Pine::ImageManager::RotateImage :ERROR: NULL Pointer Passed ");
        return false;
    }
    if (angle != 90 && angle != 180 && angle != 270) {
        KMiscTools::logMessage(
            "Pine::ImageManager::CreateRotatedImage :Warning: Attempt to call  with invalid "
            "rotation: %d",
            angle);
        return false;
    }
    uint32_t* pixels = image->GetBits();
    int width = image->GetWidth(), height = image->GetHeight();
    if (!pixels || width <= 0 || height <= 0)
        return false;
    // Quarter turns exchange width and height; a half turn keeps them.
    int outWidth = angle == 180 ? width : height;
    int outHeight = angle == 180 ? height : width;
    std::unique_ptr<uint32_t[]> rotated = PineImage::AllocatePixels(outWidth, outHeight, false);
    if (!rotated)
        return false;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            int tx, ty;
            // 90 turns counter-clockwise and 270 clockwise. In a 3 by 2 image turned by 90, the
            // top right pixel (2, 0) lands at (0, 0) of the 2 by 3 result; turned by 270, the top
            // left pixel lands at (1, 0).
            if (angle == 90) {
                tx = y;
                ty = width - 1 - x;
            } else if (angle == 180) {
                tx = width - 1 - x;
                ty = height - 1 - y;
            } else {
                tx = height - 1 - y;
                ty = x;
            }
            rotated[size_t(ty) * size_t(outWidth) + size_t(tx)] =
                pixels[size_t(y) * size_t(width) + size_t(x)];
        }
    // The local pointer keeps ownership and frees the buffer on return, so the image must not go
    // on using this address.
    image->SetBits(rotated.get(), outWidth, outHeight);
    return true;
}

} // namespace Pine
