#include "tests/game/levelscreen/EndDialogsSupport.h"

#include "engine/image/KImage.h"
#include "framework/controls/NCheckbox.h"
#include "framework/controls/NSlider.h"
#include "framework/graphics/Graphics.h"
#include "game/levelscreen/Game.h"
#include "game/board/LevelBoard.h"

#include <cstdlib>

namespace {

using enddialogs::FlowApp;
using enddialogs::LogReader;
using enddialogs::RecordResult;
using enddialogs::WinLevels;

// The whole window is compared at half its size, labels included, so a label that goes missing
// or changes its words fails.
constexpr int kShrink = 2;
constexpr int kWidth = 1024 / kShrink;
constexpr int kHeight = 768 / kShrink;
// A channel may differ this much (edges of scaled pictures and text)...
constexpr int kChannelTolerance = 32;
// ...in this many pixels at most: a short word is several times more.
constexpr int kPixelsAllowed = 12;

std::vector<uint32_t> Shrink(const std::vector<uint32_t>& screen) {
    std::vector<uint32_t> out;
    out.reserve(size_t(kWidth) * kHeight);
    for (int by = 0; by < kHeight; ++by)
        for (int bx = 0; bx < kWidth; ++bx) {
            int sum[3] = {0, 0, 0};
            for (int y = 0; y < kShrink; ++y)
                for (int x = 0; x < kShrink; ++x) {
                    const uint32_t p = screen[size_t(by * kShrink + y) * 1024 + size_t(bx * kShrink + x)];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += int((p >> (8 * c)) & 0xFF);
                }
            uint32_t packed = 0xFF000000u;
            for (int c = 0; c < 3; ++c)
                packed |= uint32_t(sum[c] / (kShrink * kShrink)) << (8 * c);
            out.push_back(packed);
        }
    return out;
}

bool ReadPicture(const std::string& path, std::vector<uint32_t>* pixels) {
    const std::string bytes = testsupport::readFile(path);
    KImage image;
    if (bytes.empty() ||
        !image.decodeImage(KImage::kTypePng, reinterpret_cast<const unsigned char*>(bytes.data()),
                           bytes.size()) ||
        image.getWidth() != kWidth || image.getHeight() != kHeight)
        return false;
    pixels->assign(image.getPixels(), image.getPixels() + size_t(kWidth) * kHeight);
    return true;
}

bool WritePicture(const std::string& path, const std::vector<uint32_t>& pixels) {
    auto* copy = new uint32_t[pixels.size()];
    std::copy(pixels.begin(), pixels.end(), copy);
    KImage image;
    image.setPixels(kWidth, kHeight, true, copy);
    unsigned char* data = nullptr;
    size_t size = 0;
    if (!image.encodeImage(KImage::kTypePng, &data, &size))
        return false;
    testsupport::writeFile(path, std::string(reinterpret_cast<char*>(data), size));
    delete[] data;
    return true;
}

class EndDialogsGL : public enddialogs::EndDialogsFlow {
  protected:
    // The screen as the widget tree draws it now, against the reference picture of that name in
    // the source tree. Set KELVARA_WRITE_REFERENCE=1 to write the picture anew after a deliberate
    // change (and look at it).
    void CompareWithReference(FlowApp& app, const std::string& name) {
        app.Widgets().MarkAllDirty();
        {
            Pine::Graphics g(nullptr);
            app.Widgets().DrawScreen(&g);
            Pine::Graphics::EndRenderTarget();
        }
        const std::vector<uint32_t> shrunk = Shrink(Capture());
        const std::string path = testsupport::sourceDir() + "/tests/game/levelscreen/" + name + "_reference.png";
        if (std::getenv("KELVARA_WRITE_REFERENCE")) {
            ASSERT_TRUE(WritePicture(path, shrunk));
            return;
        }
        std::vector<uint32_t> reference;
        ASSERT_TRUE(ReadPicture(path, &reference)) << path;
        int differing = 0;
        for (size_t i = 0; i < shrunk.size(); ++i) {
            for (int c = 0; c < 3; ++c) {
                const int diff =
                    std::abs(int((shrunk[i] >> (8 * c)) & 0xFF) - int((reference[i] >> (8 * c)) & 0xFF));
                if (diff > kChannelTolerance) {
                    if (differing < 10)
                        ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth << " channel " << c
                                      << " differs by " << diff;
                    ++differing;
                    break;
                }
            }
        }
        EXPECT_LE(differing, kPixelsAllowed) << name;
    }
};

// A level won before the evening, after the tally: every label and value, the bonus text and
// the stamp, over the dimmed screen.
TEST_F(EndDialogsGL, TheStatisticsLookLikeTheirReference) {
    RunAtHome([&](FlowApp& app, LogReader&) {
        WinLevels(app, 1, 2, 1, 3000);
        app.Dialogs().StartLevel(3);
        app.Settle();
        // The picture is of the dialog: the level behind it is hidden, since its animations and
        // effects run by the real clock, which the picture cannot follow.
        ASSERT_NE(app.Level(), nullptr);
        Pine::LevelBoard& board = *app.Level()->GetBoard();
        board.SetPaused(true);
        board.visible = false;
        RecordResult(app, 3, 2, 12480, 86, 5, 125400);
        app.Dialogs().OpenStatistics(3);
        ASSERT_NE(app.Named("StatisticsMenu"), nullptr);
        app.Ticks(300); // the tally, the stamp and the bursts are over
        CompareWithReference(app, "statistics");
    });
}

// The options over the main menu's place, with a box ticked and the sliders where the volumes
// put them.
TEST_F(EndDialogsGL, TheOptionsLookLikeTheirReference) {
    RunAtHome([&](FlowApp& app, LogReader&) {
        app.SetWindowed(true);
        app.SetSfxVolume(95);
        app.SetMusicVolume(47);
        app.Mute(false);
        app.Dialogs().OpenOptions();
        ASSERT_NE(app.Named("OptionsDlg"), nullptr);
        app.Ticks(5);
        CompareWithReference(app, "options");
    });
}

} // namespace
