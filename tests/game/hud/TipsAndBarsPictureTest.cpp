/*
 * Draws tips, bars, buttons and effects side by side in one scene and compares the captured
 * screen, halved in size, with a stored picture. DrawScene brings each part by hand to a fixed
 * moment of its animation, by a few updates or by writing its fields, so the picture does not
 * depend on a clock. It needs the demo data loaded first, because fonts, images and strings are
 * looked up by name.
 */
#include "game/effects/ClickEffect.h"
#include "game/effects/CrossEffect.h"
#include "game/effects/FloatingUpResEffect.h"
#include "game/items/ProgressButtonBar.h"
#include "game/hud/RibbonTip.h"
#include "game/items/RoundBar.h"
#include "game/creatures/SimpleProgressBar.h"
#include "game/hud/Tooltip.h"
#include "game/effects/WinEffect.h"

#include "tests/framework/graphics/GLTestWindow.h"
#include "tests/game/board/BoardTestSupport.h"
#include "tests/game/board/ReferencePicture.h"

namespace {

using namespace Pine;

const char* const kReference = "/tests/game/hud/tips_bars_reference.png";

// The parts sit at fixed places apart from each other, so moving or adding one changes the
// reference picture.
void DrawScene(Graphics& g) {
    g.SetColor(Color(46, 70, 52));
    g.FillRect(0, 0, 1024, 768);

    Tooltip tooltip;
    tooltip.font = GetFontByName("FONT_DEFAULT");
    tooltip.backgrounds[0] = GetImageByName("IMG_II_TIPS_BG", true);
    tooltip.ShowAt(170, 150, 0, L"Sawmill\\n^ff0000^Needs 5 wood");
    // The first update completes the fade-in of 100, and the next one turns the state to shown, so
    // the tip is drawn at full alpha.
    tooltip.Update(100);
    tooltip.Update(10);
    tooltip.Draw(&g);

    RibbonTip ribbon;
    ribbon.font = GetFontByName("FONT_MENU_WHITE_14");
    // A still ribbon is at full alpha and size from the moment it is shown and needs no update.
    ribbon.Show(RibbonTip::MODE_STILL, 640, 80, L"The evening is coming");
    ribbon.Draw(&g);

    RoundBar round;
    // Read in pairs with progress: state 3 is drawn at 0.3 and again when full, and state 4 at
    // 0.75. The six stand 70 pixels apart, at x 80 to 430.
    const int states[] = {1, 2, 3, 4, 5, 3};
    const float progress[] = {0, 0, 0.3f, 0.75f, 0, 1.0f};
    for (int i = 0; i < 6; i++) {
        round.state = states[i];
        round.progress = progress[i];
        round.Draw(&g, 80 + i * 70, 300);
    }

    SimpleProgressBar across;
    // One picture serves both layers: row 0 is the background and row 1 the fill.
    across.background = across.fill = GetImageByName("IMG_II_BUILDING_HOR_BAR", true);
    across.backgroundRow = 0;
    across.fillRow = 1;
    across.value = 0.6f;
    across.Draw(&g, 120, 400);
    SimpleProgressBar up;
    up.background = up.fill = GetImageByName("IMG_II_ANIMAL_VER_BAR", true);
    up.backgroundRow = 0;
    up.fillRow = 1;
    up.vertical = true;
    up.value = 0.35f;
    up.Draw(&g, 240, 400);

    ProgressButtonBar button;
    button.buttonImage = GetImageByName("IMG_II_BUILDING_BUTTONS", true);
    button.barBackground = button.barFill = GetImageByName("IMG_II_BUILDING_HOR_BAR", true);
    button.barFillRow = 1;
    button.mode = ProgressButtonBar::MODE_BUTTON;
    button.buttonRow = 1;
    for (int state = 0; state < 3; state++) {
        button.buttonState = state;
        button.Draw(&g, 80 + state * 70, 500);
    }
    button.StartPulse();
    button.Update(250);
    // The loop left the state at 2; it goes back to 0 so that the pulse is seen on the first look.
    button.buttonState = 0;
    button.Draw(&g, 290, 500);
    button.mode = ProgressButtonBar::MODE_PROGRESS;
    button.fillValue = 0.4f;
    button.Draw(&g, 400, 500);

    ClickEffect click;
    click.SetText(GetStringByName("CLICK_TO_START"));
    click.Show();
    // 510 in all, given as a long and a short step, as for the tooltip.
    click.Update(500);
    click.Update(10);
    click.Draw(g, 250, 640);

    CrossEffect cross;
    cross.crossX = 560;
    cross.crossY = 300;
    cross.Show();
    cross.Draw(g, 0, 0);

    FloatingUpResEffect gain;
    gain.Init(2, 12);
    gain.startX = 560;
    gain.startY = 420;
    gain.Show();
    // Written after Show, so that these values are the ones drawn and not the beginning of the
    // animation.
    gain.alpha = 255;
    gain.scaleX = gain.scaleY = 1;
    gain.Draw(g, 0, 0);

    WinEffect win;
    win.Show();
    // Set after Show for the same reason, here at half size.
    win.alpha = 255;
    win.scaleX = win.scaleY = 0.5f;
    win.Draw(g, 800, 520);
}

class TipsAndBarsPicture : public IsolatedGLWindow {};

// Set KELVARA_WRITE_REFERENCE=1 to write the reference picture anew after a deliberate change.
TEST_F(TipsAndBarsPicture, TheSceneLooksLikeItsReference) {
    Isolated([&] {
        boardtest::DemoApp app(window.get());
        ASSERT_TRUE(app.LoadDemoData());
        // Created before the scene is drawn and reached later through GetInstance.
        new EventsManager();
        {
            // The block ends the drawing and the context's life before the screen is captured.
            Graphics g(nullptr);
            DrawScene(g);
            Graphics::EndRenderTarget();
        }
        const std::vector<uint32_t> screen = Capture();
        referencepicture::WriteFullCaptureIfAsked(screen);
        referencepicture::ExpectLikeReference(referencepicture::Shrink(screen, 2), kReference, 12);
        EventsManager::GetInstance()->Clear();
    });
}

} // namespace
