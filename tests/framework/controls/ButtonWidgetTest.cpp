/*
 * Drives a button through a widget manager with simulated mouse input and checks what comes out:
 * listener calls, drawing operations recorded as text, and sounds. The fixture's button lies at
 * (100, 100), so a position in the window becomes one in the button by subtracting 100. Hover,
 * press and fade state stay in the button between inputs, which makes the order of the steps in a
 * test matter. The sound and font tests build their own application objects, because there the
 * button depends on a manager held by the application.
 */
#include "framework/controls/ButtonWidget.h"

#include "framework/graphics/FontManager.h"
#include "framework/sound/SoundManager.h"
#include "tests/framework/controls/ControlProbes.h"

using namespace controltest;
using Pine::ButtonWidget;

namespace {

class ButtonWidgetTest : public ManagerFixture {
  protected:
    // The fixed font makes label positions predictable: a character is 10 wide, so "OK" takes 20
    // and "ABCD" 40.
    ButtonWidgetTest() : button("idOk", &listener) {
        button.Resize(100, 100, 100, 40);
        button.SetFont(&font);
        manager.AddWidget(&button);
    }

    // Uses a fresh recorder each time, so the result holds the operations of one draw only. The
    // images are told apart by address, since all four have the same size.
    Strings Drawn() {
        RecordingGraphics g;
        g.names = {{normal.get(), "normal"},
                   {over.get(), "over"},
                   {down.get(), "down"},
                   {disabledImg.get(), "disabled"}};
        button.Draw(&g);
        return g.Draws();
    }

    ButtonWidget button;
    std::unique_ptr<Pine::PineImage> normal = MakeImage(100, 40);
    std::unique_ptr<Pine::PineImage> over = MakeImage(100, 40);
    std::unique_ptr<Pine::PineImage> down = MakeImage(100, 40);
    std::unique_ptr<Pine::PineImage> disabledImg = MakeImage(100, 40);
};

TEST_F(ButtonWidgetTest, ReportsPressReleaseAndHoverOnlyForReleasesOverTheButton) {
    struct Step {
        std::function<void()> input;
        Strings expected;
    };
    // The steps build on each other, and each expects only the calls added since the one before.
    // Two updates with the pointer over the button give two ticks; once it has left, an update
    // gives none.
    const std::vector<Step> steps = {
        {[&] { Move(110, 110); }, {"enter", "move 10,10"}},
        {[&] { Press(110, 110); }, {"press 1"}},
        {[&] { Updates(2); }, {"tick", "tick"}},
        {[&] { Move(300, 300); }, {"leave"}},
        {[&] { Updates(1); }, {}},
        // Released away from the button: pressed, never released.
        {[&] { Release(300, 300); }, {}},
        {[&] { Move(150, 120); }, {"enter", "move 50,20"}},
        {[&] { Press(150, 120, 2); }, {"press 2"}},
        {[&] { Release(150, 120); }, {"depress"}},
        {[&] { Move(500, 120); }, {"leave"}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].input();
        EXPECT_EQ(listener.Take(), steps[i].expected) << "step " << i;
    }
}

TEST_F(ButtonWidgetTest, OverAlphaFadesInWhileOverAndOutAfterLeaving) {
    button.overImage = over.get();
    button.overAlphaFadeInSpeed = 0.25;
    button.overAlphaFadeOutSpeed = 0.125;
    Move(110, 110);
    std::vector<double> seen;
    for (int i = 0; i < 5; ++i) {
        Updates(1);
        seen.push_back(button.overAlpha);
    }
    // The fourth update reaches 1.0 and the fifth stays there, so the value is capped. Quarters
    // and eighths are exact in binary, which is why plain equality works.
    EXPECT_EQ(seen, (std::vector<double>{0.25, 0.5, 0.75, 1.0, 1.0}));

    button.overAlpha = 0.5;
    Move(400, 400);
    int updates = 0;
    // From 0.5 in steps of 0.125 the fade takes 4 updates. The limit of 20 ends the loop if the
    // value never falls.
    while (button.overAlpha > 0 && updates < 20) {
        Updates(1);
        ++updates;
    }
    EXPECT_EQ(updates, 4);

    // With no fade speeds the look switches at once.
    button.overAlphaFadeInSpeed = 0;
    button.overAlphaFadeOutSpeed = 0;
    // A value left over from a broken-off fade is reset on entry. At 0 the over image is drawn
    // whole, while 0.7 would blend it with the normal one.
    button.overAlpha = 0.7;
    Move(110, 110);
    EXPECT_EQ(button.overAlpha, 0);
}

TEST_F(ButtonWidgetTest, DrawsTheStateImageOfEachState) {
    button.label = L"OK";
    button.buttonImage = normal.get();
    // Label "OK" is 20 wide: centred at (100 - 20) / 2 = 40, y = 20 - 8 = 12.
    EXPECT_EQ(Drawn(), (Strings{"cel normal:0 at 0,0", "text 'OK' at 40,12 0,0,0,255"}));

    // Pressed with only a normal image: the normal image one pixel right and down.
    Move(110, 110);
    Press(110, 110);
    EXPECT_EQ(Drawn(), (Strings{"cel normal:0 at 1,1", "text 'OK' at 41,13 0,0,0,255"}));

    // The over image now replaces the normal one but keeps the one-pixel shift, as there is still
    // no down image.
    button.overImage = over.get();
    button.overCel = 1;
    EXPECT_EQ(Drawn(), (Strings{"cel over:1 at 1,1", "text 'OK' at 41,13 0,0,0,255"}));
    // A down image is drawn unshifted; only the label still moves by one pixel. The label takes
    // the highlight colour while the pointer is over the button.
    button.downImage = down.get();
    button.SetColor(ButtonWidget::COLOR_LABEL_HILITE, Pine::Color(255, 0, 0));
    EXPECT_EQ(Drawn(), (Strings{"cel down:0 at 0,0", "text 'OK' at 41,13 255,0,0,255"}));
    Release(110, 110);

    // Fading over the normal image.
    button.overAlpha = 0.5;
    // The normal image goes first and the over image is blended on top. Its alpha is 0.5 * 255 =
    // 127.5, cut to 127.
    EXPECT_EQ(Drawn(), (Strings{"cel normal:0 at 0,0", "cel over:1 at 0,0 colorized 255,255,255,127",
                                "text 'OK' at 40,12 255,0,0,255"}));
    button.overAlpha = 0;
    EXPECT_EQ(Drawn(), (Strings{"cel over:1 at 0,0", "text 'OK' at 40,12 255,0,0,255"}));

    // The pointer leaves first, so the label is back in its plain colour when the disabled image
    // is checked.
    Move(500, 500);
    button.disabledImage = disabledImg.get();
    button.SetDisabled(true);
    EXPECT_EQ(Drawn(), (Strings{"cel disabled:0 at 0,0", "text 'OK' at 40,12 0,0,0,255"}));
}

TEST_F(ButtonWidgetTest, PlacesTheLabelByJustificationAndOffsets) {
    button.label = L"ABCD"; // 40 wide in a 100-wide button
    button.buttonImage = normal.get();
    struct Case {
        int justify;
        int expectedX;
    };
    // Justify 0 centres at (100 - 40) / 2 = 30, 1 puts the label at the right edge at 100 - 40 =
    // 60, and 2 and -1 both start at 0. The two offsets add up to 5, so the first case is drawn at
    // x 35.
    for (const Case& c : {Case{0, 30}, Case{1, 60}, Case{2, 0}, Case{-1, 0}}) {
        button.labelJustify = c.justify;
        button.textOffsetX = 3;
        button.labelOffsetX = 2;
        const Strings drawn = Drawn();
        // Stops here if the label was not drawn, since the next line reads the second entry.
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[1], "text 'ABCD' at " + std::to_string(c.expectedX + 5) + ",12 0,0,0,255")
            << "justify " << c.justify;
    }
}

TEST_F(ButtonWidgetTest, DrawsABevelledFrameWithoutImages) {
    button.Resize(100, 100, 20, 10);
    button.label = L"";
    // White edges at the top and left with dark ones at the bottom and right make the frame look
    // raised. An empty label still gives a text call, at x = 20 / 2 = 10 and y = 5 - 8 = -3.
    EXPECT_EQ(Drawn(), (Strings{"fill 0,0 20x10 212,212,212,255", "fill 0,0 19x1 255,255,255,255",
                                "fill 0,0 1x9 255,255,255,255", "fill 0,9 20x1 0,0,0,255",
                                "fill 19,0 1x10 0,0,0,255", "fill 1,8 18x1 132,132,132,255",
                                "fill 18,1 1x8 132,132,132,255", "text '' at 10,-3 0,0,0,255"}));
    Move(105, 105);
    Press(105, 105);
    // Pressed, the outer colours change places and the grey inner lines move to the top and left;
    // the label shifts by one to 11,-2.
    EXPECT_EQ(Drawn(), (Strings{"fill 0,0 20x10 212,212,212,255", "fill 0,0 19x1 0,0,0,255",
                                "fill 0,0 1x9 0,0,0,255", "fill 0,9 20x1 255,255,255,255",
                                "fill 19,0 1x10 255,255,255,255", "fill 1,1 17x1 132,132,132,255",
                                "fill 1,1 1x7 132,132,132,255", "text '' at 11,-2 0,0,0,255"}));
    Release(105, 105);
    // This drops the frame but keeps the label, while noDraw below suppresses both.
    button.frameNoDraw = true;
    EXPECT_EQ(Drawn(), (Strings{"text '' at 10,-3 0,0,0,255"}));
    button.noDraw = true;
    EXPECT_EQ(Drawn(), Strings{});
}

// Records the samples played instead of playing them.
class RecordingSounds : public Pine::SoundManager {
  public:
    void PlaySample(int id) override { played.push_back(id); }
    std::vector<int> played;
};

class SoundApp : public Pine::PineAppBase {
  public:
    SoundApp() { soundManager = &sounds; }
    // The pointer refers to a member, which is destroyed before the base class. Clearing it here
    // keeps the base destructor from reaching a dead object.
    ~SoundApp() override { soundManager = nullptr; }
    RecordingSounds sounds;
};

TEST(ButtonWidgetSounds, OverSoundOnEnterAndClickSoundOnPress) {
    SoundApp app;
    Pine::WidgetManager manager(&app);
    manager.Resize(Pine::Rect(0, 0, 1024, 768), Pine::Rect(0, 0, 1024, 768));
    ButtonWidget button("idOk", nullptr, 7, 9);
    button.Resize(0, 0, 50, 20);
    manager.AddWidget(&button);
    manager.MouseMove(10, 10);
    EXPECT_EQ(app.sounds.played, (std::vector<int>{7}));
    // Of these four inputs only the press adds a sound, the 9; moving inside the button, releasing
    // and leaving are silent.
    manager.MouseMove(12, 10);
    manager.MouseDown(12, 10, 1);
    manager.MouseUp(12, 10, 1);
    manager.MouseMove(200, 200);
    EXPECT_EQ(app.sounds.played, (std::vector<int>{7, 9}));

    // Built without sound numbers, this button must leave the list as it was.
    ButtonWidget silent("idSilent", nullptr);
    silent.Resize(100, 0, 50, 20);
    manager.AddWidget(&silent);
    manager.MouseMove(110, 10);
    manager.MouseDown(110, 10, 1);
    manager.MouseUp(110, 10, 1);
    EXPECT_EQ(app.sounds.played, (std::vector<int>{7, 9}));
    // The buttons are locals declared after the manager, so they are destroyed before it; it must
    // let go of them first.
    manager.RemoveAllWidgets(false, true);
}

TEST(ButtonWidgetFont, WithoutAFontTheButtonTakesTheSystemFontAtSize12) {
    struct FontApp : Pine::PineAppBase {
        FontApp() { fontManager = new Pine::FontManager(); }
        ~FontApp() override {
            delete fontManager;
            fontManager = nullptr;
        }
    } app;
    // The application has to exist by now, because the button already has its font when the
    // constructor returns.
    ButtonWidget button("idOk", nullptr);
    ASSERT_NE(button.font, nullptr);
    EXPECT_EQ(button.font->GetSize(), 12);
    const std::wstring& path = button.font->GetPath();
    // Either path passes, so the result does not depend on the fonts installed on the machine.
    EXPECT_TRUE(path.ends_with(L"/arial.ttf") || path == L"res/fonts/DejaVuSans.ttf") << Narrow(path);
    FixedFont own;
    // The button keeps the very pointer it is given, so the font must outlive its use there.
    button.SetFont(&own);
    EXPECT_EQ(button.font, &own);
}

} // namespace
