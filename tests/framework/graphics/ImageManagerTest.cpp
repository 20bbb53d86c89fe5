/*
 * Checks the image cache, its counted handles and its pixel tools against small images with known
 * pixels. A lookup goes by path plus a variant text and gives back a handle; the entry stays in
 * the cache, even with no handle left, until DeleteUnused removes it. Two cache subclasses replace
 * different steps, one the whole file load and the other only the making of the image object, and
 * their counters show whether a lookup shared an image or made a new one. The pixel tool tests
 * need no cache: they build an image from a vector, change it in place and compare the pixels
 * copied back out.
 */
#include "framework/graphics/ImageManager.h"

#include "engine/resource/KResource.h"
#include "engine/system/KMiscTools.h"
#include "framework/util/Utils.h"
#include "tests/framework/graphics/FakePicture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using Pine::ImageManager;
using Pine::PineImage;
using Pine::SharedItemRef;

// Loads over fake pictures (no renderer is needed) and counts the loads.
class CountingImageManager : public ImageManager {
  public:
    // Atomic because ThreadsShareOneLoad may reach the load from several threads at once.
    std::atomic<int> loads{0};
    PineImage* LoadImageFileW(const std::wstring& path, bool loadAlpha, bool splice) override {
        // Counted before the file is opened, so a load that fails counts too; the missing.png test
        // relies on this.
        loads++;
        // Give the other threads time to ask for the same image while it loads.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        auto* image = new fwtest::FakeImage();
        if (!image->LoadFromFile(path, loadAlpha, splice)) {
            // On failure the half-made image is deleted here and null goes back; on success the
            // caller gets the raw pointer.
            delete image;
            return nullptr;
        }
        return image;
    }
};

// gtest builds a new fixture for each test, so each starts with its own folder holding just a.png.
class ImageCache : public ::testing::Test {
  protected:
    void SetUp() override {
        KResource::setUserFolder(dir.path().c_str());
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // picture.
        ASSERT_TRUE(fwtest::WriteImageFile(dir.file("a.png"), 2, 2, std::vector<uint32_t>(4, 0xFF808080)));
    }
    std::wstring path(const std::string& name) { return WidenString(dir.file(name)); }
    testsupport::TempDir dir;
};

TEST_F(ImageCache, SharingCountsAndPurge) {
    CountingImageManager cache;
    bool isNew = false;
    SharedItemRef<PineImage> first = cache.GetImage(path("a.png"), L"", false, &isNew, true);
    EXPECT_TRUE(isNew);
    ASSERT_NE(first.GetObject(), nullptr);
    SharedItemRef<PineImage> second = cache.GetImage(path("a.png"), L"", false, &isNew, true);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(first.GetObject(), second.GetObject());
    // The count covers the two handles only; the cache's own entry does not add to it.
    EXPECT_EQ(first.GetCount(), 2);
    EXPECT_EQ(cache.loads, 1);

    // Other variants and other letter cases are other entries.
    SharedItemRef<PineImage> variant = cache.GetImage(path("a.png"), L"red", false, &isNew, true);
    EXPECT_TRUE(isNew);
    EXPECT_NE(variant.GetObject(), first.GetObject());
    // The load counter rises for this spelling whether or not the file system finds a.png under
    // it, so the total of 4 at the end holds either way: plain, red, upper case and the reload.
    SharedItemRef<PineImage> upper = cache.GetImage(path("A.png"), L"", false, &isNew, true);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(cache.GetEntryCount(), 3u);

    {
        SharedItemRef<PineImage> copy(first);
        SharedItemRef<PineImage> assigned;
        assigned = second;
        SharedItemRef<PineImage>& alias = assigned;
        assigned = alias; // assigning a handle to itself keeps its count
        // Four handles share the image here: first, second, copy and assigned. The inner block
        // then drops two of them, which brings the count back to 2.
        EXPECT_EQ(first.GetCount(), 4);
    }
    EXPECT_EQ(first.GetCount(), 2);
    cache.DeleteUnused(false);
    EXPECT_EQ(cache.GetEntryCount(), 3u); // every entry is still held

    variant.Release();
    upper.Release();
    // Releasing a handle alone removes nothing; the entry goes at the next purge. Here variant and
    // upper go, while first and second keep theirs.
    cache.DeleteUnused(false);
    EXPECT_EQ(cache.GetEntryCount(), 1u);
    first.Release();
    second.Release();
    cache.DeleteUnused(false);
    EXPECT_EQ(cache.GetEntryCount(), 0u);

    // A new lookup after the purge loads again.
    SharedItemRef<PineImage> again = cache.GetImage(path("a.png"), L"", false, &isNew, true);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(cache.loads, 4);
}

TEST_F(ImageCache, EmptyImagesFailuresAndForcedPurge) {
    CountingImageManager cache;
    bool isNew = false;
    // A name starting with "!" gives an empty 0 x 0 image without going through LoadImageFileW.
    SharedItemRef<PineImage> empty = cache.GetImage(L"!scratch", L"", false, &isNew, true);
    ASSERT_NE(empty.GetObject(), nullptr);
    EXPECT_EQ(empty->GetWidth(), 0);
    EXPECT_EQ(empty->GetHeight(), 0);
    EXPECT_EQ(cache.loads, 0); // no file was touched

    SharedItemRef<PineImage> failed = cache.GetImage(path("missing.png"), L"", false, &isNew, true);
    EXPECT_EQ(failed.GetObject(), nullptr);
    EXPECT_FALSE(failed);
    SharedItemRef<PineImage> failedAgain = cache.GetImage(path("missing.png"), L"", false, &isNew, true);
    // The failure is remembered as an entry with no image, so asking again is not new and does not
    // try the file a second time.
    EXPECT_FALSE(isNew);
    EXPECT_EQ(cache.loads, 1);

    // A forced purge empties entries that are still held; their handles see no image instead
    // of a freed one.
    SharedItemRef<PineImage> held = cache.GetImage(path("a.png"), L"", false, &isNew, true);
    ASSERT_TRUE(held);
    cache.DeleteUnused(true);
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    EXPECT_EQ(held.GetObject(), nullptr);
}

// Fake images, counting how many the cache makes: an image read ahead and then taken is made once.
class MakingImageManager : public ImageManager {
  public:
    // Atomic because two threads make images at once in the test that reads ahead during loads.
    std::atomic<int> made{0};

  protected:
    // Replaces only the creation of the object, so the base class's own loading and read-ahead
    // code runs, which CountingImageManager bypasses.
    PineImage* MakeImage() override {
        made++;
        return new fwtest::FakeImage();
    }
};

TEST_F(ImageCache, AnImageReadAheadIsTheOneLoaded) {
    ASSERT_TRUE(fwtest::WriteImageFile(dir.file("b.png"), 3, 1, std::vector<uint32_t>(3, 0xFF102030)));
    MakingImageManager cache;
    bool isNew = false;
    cache.ReadAhead(path("a.png"), L"", false, true);
    // The image object already exists when ReadAhead returns, so the count can be checked without
    // waiting.
    EXPECT_EQ(cache.made, 1);
    cache.ReadAhead(path("a.png"), L"", false, true); // already on its way
    EXPECT_EQ(cache.made, 1);
    SharedItemRef<PineImage> a = cache.GetImage(path("a.png"), L"", false, &isNew, true);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetWidth(), 2);
    EXPECT_EQ(cache.made, 1);

    // Taken once: another variant of the file loads on its own.
    SharedItemRef<PineImage> red = cache.GetImage(path("a.png"), L"red", false, &isNew, true);
    ASSERT_TRUE(red);
    EXPECT_NE(red.GetObject(), a.GetObject());
    EXPECT_EQ(cache.made, 2);

    // Nothing is read for a made-up image or for one the cache holds.
    cache.ReadAhead(L"!scratch", L"", false, true);
    cache.ReadAhead(path("a.png"), L"red", false, true);
    EXPECT_EQ(cache.made, 2);

    // A read with other alpha or splice choices is not the one asked for; the next read ahead
    // drops it.
    cache.ReadAhead(path("b.png"), L"", false, true);
    // Only the splice flag differs from the read ahead, true there and false here. That read made
    // image 3 and cannot be used, so this lookup makes image 4.
    SharedItemRef<PineImage> spliced = cache.GetImage(path("b.png"), L"", false, &isNew, false);
    ASSERT_TRUE(spliced);
    EXPECT_EQ(spliced->GetWidth(), 3);
    EXPECT_EQ(cache.made, 4);
    cache.ReadAhead(path("a.png"), L"blue", false, true);
    EXPECT_EQ(cache.made, 5);
    SharedItemRef<PineImage> blue = cache.GetImage(path("a.png"), L"blue", false, &isNew, true);
    ASSERT_TRUE(blue);
    EXPECT_EQ(cache.made, 5);

    // A file that cannot be read ahead is read again when asked for, and fails as before.
    cache.ReadAhead(path("missing.png"), L"", false, true);
    // The failed read ahead made image 6 and this lookup makes image 7; neither leaves a usable
    // picture.
    SharedItemRef<PineImage> missing = cache.GetImage(path("missing.png"), L"", false, &isNew, true);
    EXPECT_FALSE(missing);
    EXPECT_EQ(cache.made, 7);

    // A read ahead never taken goes with the cache (the sanitizers check it).
    cache.ReadAhead(path("b.png"), L"other", false, true);
    EXPECT_EQ(cache.made, 8);
}

TEST_F(ImageCache, ReadingAheadWhileAnotherThreadLoadsTheSameFiles) {
    // File i is i + 1 pixels wide, so a width tells which file an image came from and a read ahead
    // handed to the wrong name would show up.
    constexpr int kFiles = 16;
    for (int i = 0; i < kFiles; i++)
        ASSERT_TRUE(fwtest::WriteImageFile(dir.file("f" + std::to_string(i) + ".png"), i + 1, 1,
                                           std::vector<uint32_t>(size_t(i) + 1, 0xFF405060)));
    MakingImageManager cache;
    auto name = [&](int i) { return path("f" + std::to_string(i) + ".png"); };
    std::thread loader([&] {
        for (int i = 0; i < kFiles; i++) {
            bool isNew = false;
            SharedItemRef<PineImage> image = cache.GetImage(name(i), L"", false, &isNew, true);
            EXPECT_TRUE(image && image->GetWidth() == i + 1) << i;
            // The last file has no successor, so nothing is read ahead after it.
            if (i + 1 < kFiles)
                cache.ReadAhead(name(i + 1), L"", false, true);
        }
    });
    // Runs from the last file to the first while the loader runs upwards, so the two threads meet
    // on the same names somewhere between.
    for (int i = kFiles - 1; i >= 0; i--) {
        bool isNew = false;
        SharedItemRef<PineImage> image = cache.GetImage(name(i), L"", false, &isNew, true);
        EXPECT_TRUE(image && image->GetWidth() == i + 1) << i;
    }
    loader.join();
    // The handles are gone by now but nothing was purged, so there is one entry per file, although
    // both threads asked for each.
    EXPECT_EQ(cache.GetEntryCount(), size_t(kFiles));
}

TEST(SharedItemRef, OwnObjectsAreSharedByCopies) {
    auto* image = new fwtest::FakeImage();
    SharedItemRef<PineImage> copy;
    {
        // With true the handles own the image, and the last one to go deletes it. Nothing else in
        // this test deletes it.
        SharedItemRef<PineImage> owner(image, true);
        copy = owner;
        SharedItemRef<PineImage> constructed(owner);
        EXPECT_EQ(constructed.GetObject(), image);
    }
    // The first owner is gone; the copy still holds a live image (the sanitizer checks it).
    ASSERT_EQ(copy.GetObject(), image);
    EXPECT_EQ(copy->GetWidth(), 0);

    fwtest::FakeImage outside;
    {
        // With false the handle only points at the image. This one lives on the stack, so a delete
        // by the handle would be invalid.
        SharedItemRef<PineImage> borrowed(&outside, false);
        EXPECT_EQ(borrowed.GetObject(), &outside);
    }
    EXPECT_EQ(outside.GetWidth(), 0); // not deleted by the handle
}

TEST_F(ImageCache, ThreadsShareOneLoad) {
    CountingImageManager cache;
    constexpr int kThreads = 8;
    // Sized up front, so each thread writes its own element and the vector never moves while they
    // run.
    std::vector<SharedItemRef<PineImage>> handles(kThreads);
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (int i = 0; i < kThreads; i++)
        threads.emplace_back([&, i] {
            // The threads wait here until all have been started, so that their lookups fall close
            // together, within the 20 ms the load sleeps.
            while (!go)
                std::this_thread::yield();
            handles[size_t(i)] = cache.GetImage(path("a.png"), L"", false, nullptr, true);
        });
    go = true;
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(cache.loads, 1);
    for (const SharedItemRef<PineImage>& handle : handles) {
        ASSERT_NE(handle.GetObject(), nullptr);
        EXPECT_EQ(handle.GetObject(), handles[0].GetObject());
    }
    EXPECT_EQ(handles[0].GetCount(), kThreads);
}

TEST_F(ImageCache, ThreadsLookUpWhileTheMainThreadPurges) {
    CountingImageManager cache;
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < 30; i++) {
            // Five names are used over and over, so a name the main thread has just purged is soon
            // asked for again.
            SharedItemRef<PineImage> handle =
                cache.GetImage(L"!item" + std::to_wstring(i % 5), L"", false, nullptr, true);
            SharedItemRef<PineImage> copy = handle;
            EXPECT_NE(copy.GetObject(), nullptr);
        }
        done = true;
    });
    while (!done)
        cache.DeleteUnused(false);
    loader.join();
    // The loop may have ended before the last handle's entry was purged; with the loader joined
    // nothing is held, so this purge must leave the cache empty.
    cache.DeleteUnused(false);
    EXPECT_EQ(cache.GetEntryCount(), 0u);
}

// --- Pixel tools -------------------------------------------------------------------------------

std::unique_ptr<PineImage> MakeImage(int width, int height, const std::vector<uint32_t>& pixels) {
    // The pixel vector must hold width * height values, row by row, since SetBits gets only a
    // pointer and the size.
    auto image = std::make_unique<fwtest::FakeImage>();
    image->Create(width, height);
    image->SetBits(pixels.data(), width, height);
    return image;
}

std::vector<uint32_t> Pixels(PineImage& image) {
    uint32_t* bits = image.GetBits();
    // Makes a copy, so a result taken before a tool runs stays as it was when the image changes
    // afterwards.
    return std::vector<uint32_t>(bits, bits + size_t(image.GetWidth()) * size_t(image.GetHeight()));
}

TEST(PixelTools, ColorizeMirrorFlipAndRotate) {
    auto grey = MakeImage(1, 1, {0xFF808080});
    // The plain form loses a little even with full white, as a division by 256 does: 128 * 255 /
    // 256 is 127 (0x7F), and alpha 255 * 255 / 256 is 254 (0xFE).
    ImageManager::ColorizeImage(grey.get(), Pine::Color(255, 255, 255, 255));
    EXPECT_EQ(Pixels(*grey)[0], 0xFE7F7F7Fu);
    auto bright = MakeImage(1, 1, {0xFF808080});
    // A component above 255 brightens. Red 128 * 510 / 255 is 256, clamped to 255; green 128 * 255
    // / 255 stays 128 (0x80); blue times 0 is 0.
    ImageManager::ColorizeImage(bright.get(), Pine::Color(510, 255, 0, 255)); // the clamped form
    EXPECT_EQ(Pixels(*bright)[0], 0xFFFF8000u);

    // 3 x 2, values are their own positions: 0x00yx.
    std::vector<uint32_t> grid = {0x00, 0x01, 0x02, 0x10, 0x11, 0x12};
    auto mirrored = MakeImage(3, 2, grid);
    ImageManager::MirrorImage(mirrored.get());
    EXPECT_EQ(Pixels(*mirrored), (std::vector<uint32_t>{0x02, 0x01, 0x00, 0x12, 0x11, 0x10}));
    auto flipped = MakeImage(3, 2, grid);
    ImageManager::FlipImage(flipped.get());
    EXPECT_EQ(Pixels(*flipped), (std::vector<uint32_t>{0x10, 0x11, 0x12, 0x00, 0x01, 0x02}));

    // Angles turn counterclockwise: at 90 the top right pixel 0x02 lands top left. Quarter turns
    // swap the sides, 3 x 2 becoming 2 x 3, while 180 keeps them.
    struct Case {
        int angle;
        int width, height;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {90, 2, 3, {0x02, 0x12, 0x01, 0x11, 0x00, 0x10}},
        {180, 3, 2, {0x12, 0x11, 0x10, 0x02, 0x01, 0x00}},
        {270, 2, 3, {0x10, 0x00, 0x11, 0x01, 0x12, 0x02}},
    };
    for (const Case& c : cases) {
        // The rotation changes the image in place, so each case starts from a new one.
        auto image = MakeImage(3, 2, grid);
        ASSERT_TRUE(ImageManager::CreateRotatedImage(image.get(), c.angle));
        EXPECT_EQ(image->GetWidth(), c.width) << c.angle;
        EXPECT_EQ(image->GetHeight(), c.height) << c.angle;
        EXPECT_EQ(Pixels(*image), c.pixels) << c.angle;
    }
}

TEST(PixelTools, HueAndScale) {
    auto image = MakeImage(4, 1, {0xFF808080, 0x40FF0000, 0xFF00FF00, 0xFF0000FF});
    ImageManager::AdjustHue(image.get(), 0);
    std::vector<uint32_t> same = Pixels(*image);
    EXPECT_EQ(same[0], 0xFF808080u); // grey has no hue
    EXPECT_EQ(same[1] >> 24, 0x40u); // alpha untouched
    // 85 of 256 steps is just under a third of the colour circle, so the checks compare channels
    // instead of expecting exact colours.
    ImageManager::AdjustHue(image.get(), 85);
    std::vector<uint32_t> turned = Pixels(*image);
    EXPECT_EQ(turned[0], 0xFF808080u);
    // Red turns towards green, green towards blue.
    EXPECT_GT((turned[1] >> 8) & 0xFF, (turned[1] >> 16) & 0xFF);
    EXPECT_GT(turned[2] & 0xFF, (turned[2] >> 8) & 0xFF);
    // The circle has 256 steps, so 256 - 85 gives 171. Only the grey pixel is compared, and it
    // stays put at every angle.
    ImageManager::AdjustHue(image.get(), -85); // the same as 171
    EXPECT_EQ(Pixels(*image)[0], 0xFF808080u);

    auto scaled = MakeImage(4, 2, std::vector<uint32_t>(8, 0xFF204060));
    // Width 4 * 0.5 is 2 and height 2 * 1.5 is 3, so index 5 is the last of six pixels. The source
    // has one colour, so the result does not depend on which pixels are picked or blended.
    ASSERT_TRUE(ImageManager::ScaleImage(scaled.get(), 0.5f, 1.5f));
    EXPECT_EQ(scaled->GetWidth(), 2);
    EXPECT_EQ(scaled->GetHeight(), 3);
    EXPECT_EQ(Pixels(*scaled)[5], 0xFF204060u);
}

TEST(PixelTools, ErrorsAreLogged) {
    testsupport::TempDir dir;
    KMiscTools::enableLog(dir.file("log.txt").c_str(), "test", "1", false);
    EXPECT_FALSE(ImageManager::ScaleImage(nullptr, 1, 1));
    auto image = MakeImage(2, 2, std::vector<uint32_t>(4, 0));
    EXPECT_FALSE(ImageManager::ScaleImage(image.get(), 0, 1));
    EXPECT_FALSE(ImageManager::CreateRotatedImage(nullptr, 90));
    // 45 is not a quarter turn: the call returns false and leaves the image at its old size.
    EXPECT_FALSE(ImageManager::CreateRotatedImage(image.get(), 45));
    EXPECT_EQ(image->GetWidth(), 2);
    // The log is closed before it is read back, and while its folder still exists.
    KMiscTools::closeLog();
    std::string log = testsupport::readFile(dir.file("log.txt"));
    EXPECT_NE(log.find("Pine::ImageManager::ScaleImage :ERROR: Attempting to pass NULL Pointer"),
              std::string::npos);
    // The searches match part of a line, so text around the message does not matter. This one
    // stops after "Bits " and leaves out whatever value follows.
    EXPECT_NE(
        log.find("Pine::ImageManager::ScaleImage :ERROR: ScaleX: 0.000000 ScaleY: 1.000000 ImageWidth: 2 "
                 "ImageHeight: 2 Bits "),
        std::string::npos);
    EXPECT_NE(log.find("Pine::ImageManager::RotateImage :ERROR: NULL Pointer Passed "), std::string::npos);
    EXPECT_NE(
        log.find(
            "Pine::ImageManager::CreateRotatedImage :Warning: Attempt to call  with invalid rotation: 45"),
        std::string::npos);
}

} // namespace
