#include "game/scenery/Fog.h"
#include "game/scenery/WaterBG.h"
#include "game/scenery/Weather.h"

#include "tests/framework/graphics/GLTestWindow.h"
#include "tests/game/board/ReferencePicture.h"
#include "tests/game/scenery/VisualsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using visualstest::VisualsApp;

// Level visuals through the real renderer, compared with their reference pictures at half the
// window's size. Each case runs with its own window. Set KELVARA_WRITE_REFERENCE=1 to write the
// pictures anew after a deliberate change.
class VisualsGL : public IsolatedGLWindow {
  protected:
    void Run(const std::function<void(VisualsApp&)>& body) {
        Isolated([&] {
            VisualsApp app(window.get());
            if (!app.LoadLevelPictures())
                return;
            body(app);
        });
    }
    void ExpectLikeReference(const char* name) {
        referencepicture::ExpectLikeReference(referencepicture::Shrink(Capture(), 2),
                                              std::string("/tests/game/scenery/") + name);
    }
};

// The first episode's background with water drifting over its lake (where its alpha picture is
// white), under a rain shower in full swing with its dark veil.
TEST_F(VisualsGL, WaterUnderARainShowerDrawsLikeItsReference) {
    Run([&](VisualsApp&) {
        Pine::WaterBG water;
        water.Init(GetImageByName("IMG_EP01_BG_ALPHA", false), GetImageByName("IMG_SH_WATER", true),
                   GetImageByName("IMG_EP01_BG", true));
        ASSERT_NE(water.mask, nullptr);
        water.meshAlpha = 128; // strong enough to be seen at half size
        water.Update(1000);
        Pine::Weather weather;
        weather.Init({Pine::WEATHER_RAIN}, 5000, 1000, 1000, 0);
        for (int i = 0; i < 80; i++)
            weather.Update(10);
        ASSERT_TRUE(weather.active);
        {
            Pine::Graphics g(nullptr);
            water.Draw(&g);
            weather.Draw(&g);
            Pine::Graphics::EndRenderTarget();
        }
        ExpectLikeReference("visuals_water_rain_reference.png");
    });
}

// Clouds of fog over a block of the third episode's cells, swaying at full density.
TEST_F(VisualsGL, FogCloudsDrawLikeTheirReference) {
    Run([&](VisualsApp&) {
        std::vector<int> grid(size_t(Pine::Fog::kColumns) * Pine::Fog::kRows, 0);
        for (int row = 8; row < 30; row++)
            for (int column = 6; column < 40; column++)
                grid[size_t(row) * Pine::Fog::kColumns + size_t(column)] = (row + column) % 3 == 0 ? 2 : 1;
        Pine::Fog fog;
        fog.episode = "EP03";
        fog.Init(grid, nullptr);
        for (int i = 0; i < 50; i++)
            fog.Update(10);
        {
            Pine::Graphics g(nullptr);
            g.DrawImage(GetImageByName("IMG_EP01_BG", true), 0, 10);
            fog.Draw(&g);
            Pine::Graphics::EndRenderTarget();
        }
        ExpectLikeReference("visuals_fog_reference.png");
    });
}

} // namespace
