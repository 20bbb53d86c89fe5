/*
 * Checks PineImage and AnimInfo against a fake engine picture that records each load, mask and
 * array call as a string, so decoding, uploading and purging can be followed without a GPU. The
 * file tests write tiny pictures into a temporary folder, load them, and then trigger the upload
 * with GetKGraphic or the pixels with GetBits. The remaining tests fill pictures from memory or
 * work on cel and frame arithmetic alone. Order matters within a test, because the recorded calls
 * accumulate and questions such as TakeDecodeReleased and NeedsReload clear what they report.
 */
#include "framework/graphics/PineImage.h"

#include "engine/resource/KResource.h"
#include "framework/app/PineAppBase.h"
#include "framework/util/Utils.h"
#include "tests/framework/graphics/FakePicture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

using fwtest::FakeImage;
using fwtest::WriteImageFile;
using Pine::AnimInfo;
using Pine::Rect;

// Colours have alpha in the high byte, then red, green and blue. The count has to be the width
// times the height of the picture it fills.
std::vector<uint32_t> Solid(int count, uint32_t argb) {
    return std::vector<uint32_t>(size_t(count), argb);
}

// Each test gets its own folder, so files written by one test cannot be found by the search of
// another.
class PineImageFiles : public ::testing::Test {
  protected:
    void SetUp() override { KResource::setUserFolder(dir.path().c_str()); }
    std::string at(const std::string& name) { return dir.file(name); }
    std::wstring wide(const std::string& name) { return WidenString(at(name)); }
    testsupport::TempDir dir;
};

// The files pile up as the test goes on, and each new one changes what the same search finds, so
// the writes cannot be reordered.
TEST_F(PineImageFiles, SearchOrderAndAlphaCompanions) {
    ASSERT_TRUE(WriteImageFile(at("foo.png"), 2, 1, Solid(2, 0xFF0000FF)));
    FakeImage onlyPng;
    // The second argument asks for an alpha companion; the name has no extension, so the load has
    // to find one.
    ASSERT_TRUE(onlyPng.LoadFromFile(wide("foo"), false, true));
    EXPECT_EQ(onlyPng.GetPath(), wide("foo.png"));
    EXPECT_EQ(onlyPng.GetWidth(), 2);

    // The two files differ in width, 3 against 2, so the width proves which one was really decoded
    // and not just which path was stored.
    ASSERT_TRUE(WriteImageFile(at("foo.jpg"), 3, 1, Solid(3, 0xFF00FF00)));
    FakeImage both;
    ASSERT_TRUE(both.LoadFromFile(wide("foo"), false, false));
    EXPECT_EQ(both.GetPath(), wide("foo.jpg")); // ".jpg" comes before ".png"
    EXPECT_EQ(both.GetWidth(), 3);
    EXPECT_FALSE(both.GetSplice());

    // A name that already has its extension is taken as it is, even though foo.jpg would win the
    // search.
    FakeImage exact;
    ASSERT_TRUE(exact.LoadFromFile(wide("foo.png"), false, true));
    EXPECT_EQ(exact.GetPath(), wide("foo.png"));

    // A failed search leaves the path empty and never reaches the engine picture.
    FakeImage missing;
    EXPECT_FALSE(missing.LoadFromFile(wide("nothing"), true, true));
    EXPECT_EQ(missing.GetPath(), L"");
    EXPECT_TRUE(missing.fake()->calls.empty());

    // The leading "_" companion wins over the trailing one, whatever the extension.
    ASSERT_TRUE(WriteImageFile(at("foo_.png"), 3, 1, Solid(3, 0xFF000080)));
    // No file with a leading underscore exists yet, so the trailing one is found here, and a
    // ".png" mask may serve a ".jpg" picture.
    FakeImage trailing;
    ASSERT_TRUE(trailing.LoadFromFile(wide("foo.jpg"), true, true));
    EXPECT_EQ(trailing.GetAlphaPath(), wide("foo_.png"));
    ASSERT_TRUE(WriteImageFile(at("_foo.bmp"), 3, 1, Solid(3, 0xFF000040)));
    FakeImage leading;
    ASSERT_TRUE(leading.LoadFromFile(wide("foo.jpg"), true, true));
    EXPECT_EQ(leading.GetAlphaPath(), wide("_foo.bmp"));
    ASSERT_EQ(leading.fake()->calls.size(), 1u);
    // Colour and mask go to the engine in one call. The final number is 1 for the decode at load
    // and 2 for the upload at first use.
    EXPECT_EQ(leading.fake()->calls[0], "mask " + at("foo.jpg") + " " + at("_foo.bmp") + " 1");

    // Both companions are still on disk; the false argument alone keeps them out.
    FakeImage withoutAlpha;
    ASSERT_TRUE(withoutAlpha.LoadFromFile(wide("foo.jpg"), false, true));
    EXPECT_EQ(withoutAlpha.GetAlphaPath(), L"");
    EXPECT_FALSE(withoutAlpha.HasAlphaData());

    // A file that is there but does not decode fails the load.
    testsupport::writeFile(at("broken.png"), "not a picture");
    FakeImage broken;
    EXPECT_FALSE(broken.LoadFromFile(wide("broken.png"), false, true));
}

TEST_F(PineImageFiles, DecodeAtLoadUploadAtFirstUseThenPurge) {
    ASSERT_TRUE(WriteImageFile(at("pic.png"), 4, 2, Solid(8, 0xFF112233)));
    FakeImage image;
    ASSERT_TRUE(image.LoadFromFile(wide("pic"), false, true));
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetHeight(), 2);
    ASSERT_EQ(image.fake()->calls.size(), 1u);
    EXPECT_EQ(image.fake()->calls[0], "load " + at("pic.png") + " 1");
    EXPECT_TRUE(image.fake()->getLinearFiltering());
    EXPECT_FALSE(image.HasFileData()); // the engine picture holds the decoded pixels alone
    EXPECT_FALSE(image.IsUploaded());
    // The flag belongs to all pictures together, not to this one. It must still be down here,
    // since a load on its own releases nothing.
    EXPECT_FALSE(Pine::PineImage::TakeDecodeReleased());

    // The first use lets the decoded pixels go, which the frame's end is told once.
    EXPECT_EQ(image.GetKGraphic(), image.fake());
    ASSERT_EQ(image.fake()->calls.size(), 2u);
    EXPECT_EQ(image.fake()->calls[1], "load " + at("pic.png") + " 2");
    EXPECT_TRUE(image.IsUploaded());
    EXPECT_FALSE(image.HasFileData()); // purged once on the GPU
    EXPECT_TRUE(Pine::PineImage::TakeDecodeReleased());
    EXPECT_FALSE(Pine::PineImage::TakeDecodeReleased());
    // A picture already uploaded must not be loaded again or raise the flag a second time.
    image.GetKGraphic();
    EXPECT_EQ(image.fake()->calls.size(), 2u);
    EXPECT_FALSE(Pine::PineImage::TakeDecodeReleased());

    // Asking for the pixels reads the file again and keeps them from then on.
    uint32_t* bits = image.GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], 0xFF112233u);
    // GetBits turned purging off by itself; otherwise the next upload would throw away the pixels
    // the caller is about to edit.
    EXPECT_FALSE(image.GetPurgeBits());
    bits[0] = 0xFF0000FFu;
    // Without this call the picture counts as uploaded and the edited pixel would not reach the
    // engine. The next use then hands over the array instead of the file.
    image.BitsChanged();
    image.GetKGraphic();
    EXPECT_EQ(image.fake()->calls.back(), "array 4x2");
    EXPECT_EQ(image.fake()->lastArray[0], 0xFFFF0000u); // handed over with red in the low byte
    EXPECT_TRUE(image.HasBits());

    // Purging has to be turned off before the load, because the load itself already drops the
    // file's bytes.
    FakeImage kept;
    kept.SetPurgeBits(false);
    ASSERT_TRUE(kept.LoadFromFile(wide("pic.png"), false, true));
    EXPECT_TRUE(kept.HasFileData());
    kept.GetKGraphic();
    EXPECT_TRUE(kept.HasFileData());
}

// A picture with an alpha companion keeps neither file's bytes after the decode; its first use
// uploads what the engine decoded with the mask, and its pixels come from both files read again.
TEST_F(PineImageFiles, MaskedPictureUploadsWithoutItsFilesBytes) {
    ASSERT_TRUE(WriteImageFile(at("m.png"), 2, 1, {0xFF102030, 0xFF405060}));
    // The second mask pixel has full red and green but no blue, so its alpha must come out 0.
    // Taking the mask from another channel would give 0xFF.
    ASSERT_TRUE(WriteImageFile(at("_m.png"), 2, 1, {0xFF000080, 0xFFFFFF00}));
    FakeImage image;
    ASSERT_TRUE(image.LoadFromFile(wide("m.png"), true, true));
    EXPECT_FALSE(image.HasFileData());
    EXPECT_FALSE(image.HasAlphaData());
    EXPECT_EQ(image.GetKGraphic(), image.fake());
    EXPECT_TRUE(image.IsUploaded());
    // Both files are named in both calls, as the upload cannot rely on bytes kept from the load.
    EXPECT_EQ(image.fake()->calls, (std::vector<std::string>{"mask " + at("m.png") + " " + at("_m.png") + " 1",
                                                             "mask " + at("m.png") + " " + at("_m.png") + " 2"}));
    uint32_t* bits = image.GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], 0x80102030u);
    EXPECT_EQ(bits[1], 0x00405060u);
}

TEST_F(PineImageFiles, PixelsFromColourAndAlphaFiles) {
    ASSERT_TRUE(WriteImageFile(at("c.png"), 2, 1, {0xFF102030, 0xFF405060}));
    ASSERT_TRUE(WriteImageFile(at("_c.png"), 2, 1, {0xFF000080, 0xFFFFFF00}));
    FakeImage image;
    ASSERT_TRUE(image.LoadFromFile(wide("c.png"), true, true));
    // The pixels are asked for before any upload here, so they must not depend on GetKGraphic
    // having run.
    uint32_t* bits = image.GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], 0x80102030u); // the alpha file's blue becomes the alpha
    EXPECT_EQ(bits[1], 0x00405060u);
    EXPECT_FALSE(image.HasFileData());

    ASSERT_TRUE(WriteImageFile(at("d.png"), 2, 1, {0xFF102030, 0xFF405060}));
    // The mask is 3 pixels wide and the picture 2. The load still succeeds; the mismatch shows
    // only when the pixels are combined, and GetBits then returns null.
    ASSERT_TRUE(WriteImageFile(at("d_.png"), 3, 1, Solid(3, 0xFFFFFFFF)));
    FakeImage mismatched;
    ASSERT_TRUE(mismatched.LoadFromFile(wide("d.png"), true, true));
    EXPECT_EQ(mismatched.GetBits(), nullptr);
}

TEST(PineImage, BitsUploadAndPurge) {
    FakeImage image;
    image.Create(2, 2);
    std::vector<uint32_t> pixels = {0xFF0000FF, 0x80FF0000, 0, 0xFFFFFFFF};
    image.SetBits(pixels.data(), 2, 2);
    EXPECT_TRUE(image.HasBits());
    image.GetKGraphic();
    ASSERT_EQ(image.fake()->calls.size(), 1u);
    EXPECT_EQ(image.fake()->calls[0], "array 2x2");
    EXPECT_EQ(image.fake()->lastArray[0], 0xFFFF0000u);
    // Red and blue change places while alpha stays: 0x80FF0000 becomes 0x800000FF.
    EXPECT_EQ(image.fake()->lastArray[1], 0x800000FFu);
    EXPECT_FALSE(image.HasBits()); // purged after the upload
    image.GetKGraphic();
    // With its pixels purged there is nothing left to send, so the second use must settle for the
    // texture it has.
    EXPECT_EQ(image.fake()->calls.size(), 1u);

    FakeImage empty;
    ASSERT_TRUE(empty.CreateEmpty(3, 2));
    EXPECT_TRUE(empty.HasBits());
    // Index 5 is the last pixel of 3 x 2, so the whole buffer is shown to be cleared up to its
    // end.
    EXPECT_EQ(empty.GetBits()[5], 0u);
    EXPECT_TRUE(empty.fake()->getLinearFiltering());

    empty.SetWrapMode(2);
    // A mode out of range is ignored and leaves the earlier one, 2, in force.
    empty.SetWrapMode(7);
    EXPECT_EQ(empty.GetWrapMode(), 2);
    EXPECT_EQ(empty.fake()->getTextureWrap(), KTextureWrap::Mirror);

    // Byte counts beyond 32 bits are refused instead of wrapping round to a small buffer.
    EXPECT_EQ(Pine::PineImage::AllocatePixels(70000, 70000, false), nullptr);
    EXPECT_EQ(Pine::PineImage::AllocatePixels(0, 5, false), nullptr);
    FakeImage huge;
    // 40000 x 40000 is 1.6 billion pixels, which fits in 32 bits, but 6.4 billion bytes, which
    // does not. The limit therefore has to be tested on bytes, not on pixels.
    EXPECT_FALSE(huge.CreateEmpty(40000, 40000));
    EXPECT_FALSE(huge.HasBits());
}

TEST(PineImage, CelsAndAnimationRectangles) {
    FakeImage image;
    image.Create(64, 48);
    image.SetNumCols(4);
    EXPECT_EQ(image.GetCelRect(5, 0).x, 16); // column 5 wraps to 1
    image.SetNumCols(2);
    image.SetNumRows(3);
    // Two columns and three rows of a 64 x 48 picture give cels of 32 x 16.
    image.SetNumCels(6);
    Rect seven = image.GetCelRectByIndex(7); // wraps to cel 1
    EXPECT_EQ(seven.x, 32);
    EXPECT_EQ(seven.y, 0);
    EXPECT_EQ(seven.width, 32);
    EXPECT_EQ(seven.height, 16);
    // Negative indices wrap from the end: -1 becomes cel 5, in row 2 and column 1, at (32, 32).
    Rect negative = image.GetCelRectByIndex(-1);
    EXPECT_EQ(negative.x, 32);
    EXPECT_EQ(negative.y, 32);

    // Rows, columns and cels from data that are not positive are refused.
    image.SetNumRows(0);
    image.SetNumCols(-3);
    image.SetNumCels(0);
    EXPECT_EQ(image.GetNumRows(), 3);
    EXPECT_EQ(image.GetNumCols(), 2);
    EXPECT_EQ(image.GetNumCels(), 6);

    AnimInfo anim;
    anim.type = Pine::ANIM_LOOP;
    anim.frameDelay = 100;
    anim.Setup(6, 0, 0);
    image.SetAnimInfo(anim);
    // At 100 per frame, time 350 falls in frame 3. Counting along rows of two gives 3 / 2 = row 1
    // and 3 % 2 = column 1.
    Rect rowMajor = image.GetAnimCelRect(350); // cel 3: row 1, column 1
    EXPECT_EQ(rowMajor.x, 32);
    EXPECT_EQ(rowMajor.y, 16);
    image.SetRowMajor(false); // cel 3: row 0, column 1
    // Counting down columns of three, the same cel 3 is 3 / 3 = column 1 and 3 % 3 = row 0.
    Rect columnMajor = image.GetAnimCelRect(350);
    EXPECT_EQ(columnMajor.x, 32);
    EXPECT_EQ(columnMajor.y, 0);

    // With neither animation nor size set, both questions answer 0 instead of dividing by an empty
    // duration.
    FakeImage still;
    EXPECT_EQ(still.GetAnimCel(12345), 0);
    EXPECT_EQ(still.GetCelWidth(), 0);
}

TEST(AnimInfo, SetupAndCels) {
    AnimInfo pingpong;
    pingpong.type = Pine::ANIM_PINGPONG;
    pingpong.frameDelay = 10;
    pingpong.Setup(4, 0, 0);
    // The end cels appear once per round, so the repeat from 1 back to 0 does not hold either of
    // them for two frames. Six frames of 10 last 60, and time 45 is in slot 4, cel 2.
    EXPECT_EQ(pingpong.frameMap, (std::vector<int32_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(pingpong.frameCount, 6);
    EXPECT_EQ(pingpong.totalDuration, 60);
    EXPECT_EQ(pingpong.GetCel(45), 2);

    AnimInfo delays;
    delays.type = Pine::ANIM_LOOP;
    delays.frameDelay = 50;
    delays.perFrameDelays = {100, 0, 300};
    delays.Setup(3, 0, 0);
    // A delay of 0 is replaced by frameDelay, giving 100 + 50 + 300 = 450.
    EXPECT_EQ(delays.perFrameDelays, (std::vector<int32_t>{100, 50, 300}));
    EXPECT_EQ(delays.totalDuration, 450);

    AnimInfo ends;
    ends.type = Pine::ANIM_LOOP;
    ends.frameDelay = 20;
    // The last two arguments set the delays of the first and last frame; the one between keeps
    // frameDelay.
    ends.Setup(3, 70, 90);
    EXPECT_EQ(ends.perFrameDelays, (std::vector<int32_t>{70, 20, 90}));

    AnimInfo once;
    once.type = Pine::ANIM_ONCE;
    once.frameDelay = 100;
    once.Setup(4, 0, 0);
    // The type is changed after Setup, so GetCel has to read it at the time of the question.
    AnimInfo loop = once;
    loop.type = Pine::ANIM_LOOP;
    AnimInfo sequence;
    // Six frames in sequences of two: time 300 is step 3, and 3 % 2 shows cel 1 of the first
    // sequence, where a plain loop would show cel 3.
    sequence.type = Pine::ANIM_SEQUENCE;
    sequence.frameDelay = 100;
    sequence.framesPerSequence = 2;
    sequence.Setup(6, 0, 0);
    AnimInfo unset; // never set up: no total duration
    unset.type = Pine::ANIM_LOOP;

    // The times sit close to the edges: 120 is past the first delay of 100, 449 is the last moment
    // of 450, and 460 wraps to 10.
    struct Case {
        const char* name;
        const AnimInfo* anim;
        int32_t time;
        int32_t cel;
    } cases[] = {
        {"once before its end", &once, 250, 2}, {"once past its end", &once, 5000, 3},
        {"loop wraps", &loop, 450, 0},          {"per-frame delays", &delays, 120, 1},
        {"last delay", &delays, 449, 2},        {"per-frame wrap", &delays, 460, 0},
        {"sequence frames", &sequence, 300, 1}, {"not set up", &unset, 999, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.anim->GetCel(c.time), c.cel) << c.name;

    FakeImage image;
    image.SetAnimInfo(sequence);
    // Sequence 2 covers frames 4 and 5, the last there are, so it is the highest index accepted. A
    // refused one resets to 0 and does not keep 2.
    image.SetAnimSequence(2);
    EXPECT_EQ(image.GetAnimInfo().sequenceIndex, 2);
    image.SetAnimSequence(3); // 3 x 2 frames reach past the 6 frames
    EXPECT_EQ(image.GetAnimInfo().sequenceIndex, 0);
}

TEST(PineImage, Copies) {
    FakeImage wide;
    wide.Create(600, 100);
    std::vector<uint32_t> pixels(600 * 100, 0xFF000000);
    pixels[0] = 0xFF123456;
    wide.SetBits(pixels.data(), 600, 100);
    // The caller owns the returned picture.
    std::unique_ptr<Pine::PineImage> doubled(wide.CreateDoubleHeightCopy());
    EXPECT_EQ(doubled->GetWidth(), 600);
    EXPECT_EQ(doubled->GetHeight(), 200);
    EXPECT_TRUE(doubled->GetSplice());
    ASSERT_NE(doubled->GetBits(), nullptr);
    EXPECT_EQ(doubled->GetBits()[0], 0xFF123456u);
    // The picture is stacked twice, so its first pixel returns at the start of row 100.
    EXPECT_EQ(doubled->GetBits()[600 * 100], 0xFF123456u);

    FakeImage square;
    square.Create(100, 100);
    std::vector<uint32_t> small(100 * 100, 0xFF00FF00);
    square.SetBits(small.data(), 100, 100);
    std::unique_ptr<Pine::PineImage> squareDoubled(square.CreateDoubleHeightCopy());
    EXPECT_FALSE(squareDoubled->GetSplice());

    // The argument becomes the copy's purge setting.
    std::unique_ptr<Pine::PineImage> copy(square.CreateCopy(false));
    EXPECT_FALSE(copy->GetPurgeBits());
    ASSERT_NE(copy->GetBits(), nullptr);
    EXPECT_NE(copy->GetBits(), square.GetBits());
    EXPECT_EQ(copy->GetBits()[9999], 0xFF00FF00u);
    // Clearing the source must leave the copy's last pixel alone, which proves that the two share
    // no buffer.
    square.Clear();
    EXPECT_EQ(square.GetBits()[9999], 0u);
    EXPECT_EQ(copy->GetBits()[9999], 0xFF00FF00u);
}

// Raises the app's count of screen mode changes without a real window changing mode.
class ScreenModeApp : public Pine::PineAppBase {
  public:
    void SwitchScreenMode() { screenModeChanges++; }
};

TEST(PineImage, NeedsReloadAfterScreenModeChangeOrLostTarget) {
    ScreenModeApp app;
    FakeImage image;
    image.Create(4, 4);
    EXPECT_FALSE(image.NeedsReload());
    image.fake()->renderTargetLost = true;
    EXPECT_TRUE(image.NeedsReload());
    EXPECT_FALSE(image.NeedsReload()); // the question cleared the flag
    // The picture compares the app's count with the one it remembers, so a single switch makes it
    // ask for a reload.
    app.SwitchScreenMode();
    EXPECT_TRUE(image.NeedsReload());
    // A picture made after the switch starts from the new count and has nothing to reload.
    FakeImage later;
    later.Create(4, 4);
    EXPECT_FALSE(later.NeedsReload());
}

} // namespace
