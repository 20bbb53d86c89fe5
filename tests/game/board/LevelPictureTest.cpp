#include "engine/image/KImage.h"
#include "framework/graphics/Graphics.h"
#include "tests/game/board/LevelTestSupport.h"

#include <cstdlib>

// The demo level as the player first sees it, drawn through the real renderer: the game screen's
// widgets, the board's background, road and items.

namespace {

const char* const kReference = "/tests/game/board/level01_start_reference.png";

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // red in the low byte
};

// The screen averaged over 2 x 2 blocks: half the window's size.
Picture Halve(const std::vector<uint32_t>& screen) {
    Picture out{512, 384, {}};
    out.pixels.reserve(size_t(512) * 384);
    for (int y = 0; y < 384; y++)
        for (int x = 0; x < 512; x++) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < 2; dy++)
                for (int dx = 0; dx < 2; dx++) {
                    uint32_t p = screen[size_t(2 * y + dy) * 1024 + size_t(2 * x + dx)];
                    for (int c = 0; c < 3; c++)
                        sum[c] += int((p >> (8 * c)) & 0xFF);
                }
            uint32_t packed = 0xFF000000u;
            for (int c = 0; c < 3; c++)
                packed |= uint32_t(sum[c] / 4) << (8 * c);
            out.pixels.push_back(packed);
        }
    return out;
}

bool ReadPicture(const std::string& path, Picture* picture) {
    std::string bytes = testsupport::readFile(path);
    KImage image;
    if (bytes.empty() ||
        !image.decodeImage(KImage::kTypePng, reinterpret_cast<const unsigned char*>(bytes.data()),
                           bytes.size()))
        return false;
    picture->width = image.getWidth();
    picture->height = image.getHeight();
    picture->pixels.assign(image.getPixels(),
                           image.getPixels() + size_t(picture->width) * size_t(picture->height));
    return true;
}

bool WritePicture(const std::string& path, const Picture& picture) {
    auto* pixels = new uint32_t[picture.pixels.size()];
    std::copy(picture.pixels.begin(), picture.pixels.end(), pixels);
    KImage image;
    image.setPixels(picture.width, picture.height, true, pixels);
    unsigned char* data = nullptr;
    size_t size = 0;
    if (!image.encodeImage(KImage::kTypePng, &data, &size))
        return false;
    testsupport::writeFile(path, std::string(reinterpret_cast<char*>(data), size));
    delete[] data;
    return true;
}

class LevelPicture : public leveltest::BoardFixture {};

// Set KELVARA_WRITE_REFERENCE=1 to write the reference picture anew after a deliberate change.
TEST_F(LevelPicture, TheDemoLevelAtItsStart) {
    Start(1, "01");
    app->Ticks(clock, 3);
    {
        Pine::Graphics g(nullptr);
        g.SetColor(Pine::Color(0, 0, 0));
        g.FillRect(0, 0, 1024, 768);
        app->GetWidgetManager()->MarkAllDirty();
        ASSERT_TRUE(app->GetWidgetManager()->DrawScreen(&g));
        Pine::Graphics::EndRenderTarget();
    }
    const std::vector<uint32_t> screen = Capture();
    if (const char* full = std::getenv("KELVARA_WRITE_FULL_CAPTURE"))
        WritePicture(full, Picture{1024, 768, screen});
    Picture halved = Halve(screen);
    const std::string referencePath = testsupport::sourceDir() + kReference;
    if (std::getenv("KELVARA_WRITE_REFERENCE")) {
        ASSERT_TRUE(WritePicture(referencePath, halved));
        return;
    }
    Picture reference;
    ASSERT_TRUE(ReadPicture(referencePath, &reference)) << referencePath;
    ASSERT_EQ(reference.width, halved.width);
    ASSERT_EQ(reference.height, halved.height);
    int failures = 0;
    for (size_t i = 0; i < halved.pixels.size(); i++)
        for (int c = 0; c < 3; c++) {
            int diff = std::abs(int((halved.pixels[i] >> (8 * c)) & 0xFF) -
                                int((reference.pixels[i] >> (8 * c)) & 0xFF));
            if (diff > 12 && failures++ < 10)
                ADD_FAILURE() << "pixel " << i % 512 << "," << i / 512 << " channel " << c << " differs by "
                              << diff;
        }
}

} // namespace
