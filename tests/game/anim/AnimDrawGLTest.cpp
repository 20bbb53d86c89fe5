// What the animation players put on screen through the OpenGL renderer: the cel of the current
// frame, the colour and the alpha of fading parts.
#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageManager.h"
#include "game/anim/AnimObject.h"
#include "game/anim/AnimOncePart.h"
#include "game/anim/AnimOnceToFadePart.h"
#include "game/anim/MultiAnimObject.h"
#include "game/anim/OneFramePart.h"
#include "tests/framework/graphics/GLTestWindow.h"
#include "tests/game/anim/AnimTestSupport.h"

#include <cstdlib>
#include <memory>
#include <vector>

using namespace Pine;
using animtest::MakeCelImage;
using animtest::RunTicks;

namespace {

constexpr int kCel = 32;
constexpr uint32_t kCelColours[8] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u,
                                     0xFFFF00FFu, 0xFF00FFFFu, 0xFF808080u, 0xFFFFFFFFu};

// The application's window and image cache, as the drawing context and the images reach them.
class Scene : public PineAppBase {
  public:
    explicit Scene(KWindow* w) {
        window = w;
        imageManager = &images;
    }
    ~Scene() override {
        Graphics::EndRenderTarget();
        images.DeleteUnused(true);
        imageManager = nullptr;
        window = nullptr;
    }
    ImageManager images;
};

class AnimDrawGL : public IsolatedGLWindow {
  protected:
    // The red, green and blue of the pixel inside the cel drawn at (x, y).
    static ::testing::AssertionResult Shows(const std::vector<uint32_t>& screen, int x, int y, uint32_t rgb,
                                            int tolerance = 3) {
        uint32_t got = At(screen, x + 4, y + 4); // red in the low byte
        int channels[3] = {int(got & 0xFF), int((got >> 8) & 0xFF), int((got >> 16) & 0xFF)};
        int want[3] = {int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)};
        for (int i = 0; i < 3; i++)
            if (std::abs(channels[i] - want[i]) > tolerance)
                return ::testing::AssertionFailure() << "at " << x << "," << y << " (" << channels[0] << ", "
                                                     << channels[1] << ", " << channels[2] << "), expected ("
                                                     << want[0] << ", " << want[1] << ", " << want[2] << ")";
        return ::testing::AssertionSuccess();
    }
};

std::unique_ptr<PineImage> Colours(int cols, int rows, int framesPerSequence = 0) {
    return MakeCelImage(
        cols, rows, 10, framesPerSequence, true, [](int cel) { return kCelColours[cel % 8]; }, kCel);
}

std::unique_ptr<PineImage> White() {
    return MakeCelImage(
        1, 1, 0, 0, true, [](int) { return 0xFFFFFFFFu; }, kCel);
}

TEST_F(AnimDrawGL, EachFrameDrawsItsOwnCel) {
    Isolated([&] {
        Scene scene(window.get());
        auto image = Colours(4, 1);
        // The second line of a 4 x 2 grid played as sequences of four.
        auto lines = Colours(4, 2, 4);
        Graphics g(nullptr);
        g.SetLinearFilter(false);

        MultiAnimObject sequence;
        sequence.AddPart(MultiAnimObject::PartPointer(new AnimOncePart(image.get(), 0)));
        sequence.SetLoop(false);
        sequence.Start();
        AnimObject object;
        object.SetImage(lines.get(), 1);
        object.SetPlaying(true);
        for (int frame = 0; frame < 4; frame++) {
            sequence.SetPosition(100.0f + 50 * frame, 100);
            sequence.Draw(&g);
            RunTicks(sequence, 10);
            object.SetPosition(100.0f + 50 * frame, 200);
            object.Draw(&g);
            RunTicks(object, 10);
        }

        auto screen = Capture();
        for (int frame = 0; frame < 4; frame++) {
            EXPECT_TRUE(Shows(screen, 100 + 50 * frame, 100, kCelColours[frame] & 0xFFFFFF)) << frame;
            EXPECT_TRUE(Shows(screen, 100 + 50 * frame, 200, kCelColours[4 + frame] & 0xFFFFFF)) << frame;
        }
    });
}

TEST_F(AnimDrawGL, PartsBlendWithTheirAlphaInTheSequencesColour) {
    Isolated([&] {
        Scene scene(window.get());
        auto white = White();
        auto colours = Colours(4, 1);
        Graphics g(nullptr);
        g.SetLinearFilter(false);

        auto fading = [&](bool out) {
            auto* part = new OneFramePart(white.get(), 1000, 1000);
            part->SetFade(200, out);
            return MultiAnimObject::PartPointer(part);
        };
        struct Case {
            MultiAnimObject::PartPointer part;
            Color color;
            int ticks;
            uint32_t shown;
        };
        // Over the black screen, so each pixel is the cel's colour times the colour and alpha.
        const Case cases[] = {
            {fading(false), Color(255, 255, 255), 10, 0x7F7F7F},
            {fading(true), Color(255, 255, 255), 10, 0x808080},
            {fading(false), Color(255, 0, 0), 10, 0x7F0000},
            // Frame 2 (blue) of a four-frame fading pass is half gone.
            {MultiAnimObject::PartPointer(new AnimOnceToFadePart(colours.get(), 0)), Color(255, 255, 255), 20,
             0x000080},
            // The sequence's own alpha is not used: a plain part draws opaque.
            {MultiAnimObject::PartPointer(new AnimOncePart(white.get(), 0)), Color(0, 255, 0, 10), 0,
             0x00FF00},
        };
        int x = 100;
        for (const Case& c : cases) {
            MultiAnimObject sequence;
            sequence.AddPart(c.part);
            sequence.SetColor(c.color);
            sequence.SetPosition(float(x), 300);
            sequence.Start();
            RunTicks(sequence, c.ticks);
            sequence.Draw(&g);
            x += 50;
        }

        auto screen = Capture();
        x = 100;
        for (const Case& c : cases) {
            EXPECT_TRUE(Shows(screen, x, 300, c.shown)) << "case at " << x;
            x += 50;
        }
    });
}

} // namespace
