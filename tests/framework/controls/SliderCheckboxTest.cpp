/*
 * Sends mouse input to a slider and a checkbox through a widget manager and checks the values,
 * listener messages, cursor and recorded draw calls. Both fixtures place their widget at 100, 100,
 * so a mouse position is 100 more than the widget's own coordinate. Messages are collected by the
 * listener and emptied by Take, which makes each check cover one step.
 */
#include "framework/controls/Checkbox.h"
#include "framework/controls/Slider.h"

#include "tests/framework/controls/ControlProbes.h"

using namespace controltest;
using Pine::Checkbox;
using Pine::Slider;

namespace {

class SliderTest : public ManagerFixture {
  protected:
    SliderTest() : slider(track.get(), thumb.get(), "idSound", &listener) {
        slider.Resize(100, 100, 200, 30);
        manager.AddWidget(&slider);
    }

    // Both images are declared before the slider, because members are initialised in declaration
    // order and the slider's constructor is given their raw pointers.
    std::unique_ptr<Pine::PineImage> track = MakeImage(30, 10);
    std::unique_ptr<Pine::PineImage> thumb = MakeImage(20, 24);
    Slider slider;
};

TEST_F(SliderTest, AClickBesideTheThumbJumpsAndTellsTheListenerOnRelease) {
    slider.SetValue(0.5);
    // The thumb travels over the width left beside it: (200 - 20) * 0.5 = 90. Across the slider it
    // is centred: (30 - 24) / 2 = 3.
    EXPECT_EQ(slider.GetThumbPosition().x, 90);
    EXPECT_EQ(slider.GetThumbPosition().y, 3);
    Move(250, 110);
    EXPECT_EQ(app.GetCursorKind(), 0);
    Press(250, 110);
    // Beside the thumb the value is the plain position over the width, 150 / 200, without the
    // thumb's size. The listener hears of it on release.
    EXPECT_DOUBLE_EQ(slider.value, 0.75);
    EXPECT_EQ(listener.Take(), Strings{});
    Release(250, 110);
    EXPECT_EQ(listener.Take(), (Strings{"value 0.75"}));
    EXPECT_FALSE(slider.dragging);
}

TEST_F(SliderTest, DraggingTheThumbReportsEachChangeAndStopsAtTheEnds) {
    slider.SetValue(0.5);
    // The 5 pixels between the thumb's edge and the mouse are kept during the drag, so the thumb
    // does not jump when it is grabbed.
    Move(195, 110); // 5 pixels into the thumb at x 90
    EXPECT_EQ(app.GetCursorKind(), 2);
    Press(195, 110);
    EXPECT_TRUE(slider.dragging);
    struct Step {
        int x;
        Strings expected;
    };
    // value = (x - 5) / (200 - 20)
    const Step steps[] = {
        {100 + 95, {}},
        {100 + 131, {"value 0.70"}},
        {100 + 400, {"value 1.00"}},
        {100 + 500, {}},
        {100 - 50, {"value 0.00"}},
        {100 - 80, {}},
        {100 + 23, {"value 0.10"}},
    };
    // At 95 the value is still 90 / 180 = 0.5, so nothing is reported. At 131 it is 126 / 180 =
    // 0.70, and at 23 it is 18 / 180 = 0.10. Positions past an end are held at 1 or 0, and moving
    // further out is silent.
    for (const Step& step : steps) {
        Move(step.x, 110);
        EXPECT_EQ(listener.Take(), step.expected) << "x " << step.x;
    }
    Release(123, 110);
    // The release reports the final value once more, even though the last move already did.
    EXPECT_EQ(listener.Take(), (Strings{"value 0.10"}));
    EXPECT_EQ(app.GetCursorKind(), 0);
    Move(600, 110);
    EXPECT_EQ(app.GetCursorKind(), 0);
}

TEST_F(SliderTest, AThumbThatFillsTheTrackKeepsTheValueAtZero) {
    auto wide = MakeImage(200, 24);
    // The thumb is as wide as the slider, so its travel is 200 - 200 = 0 and a position cannot be
    // divided by it. The value becomes 0, reported once by the drag and once by the release.
    slider.thumbImage = wide.get();
    slider.SetValue(0.3);
    Move(150, 110);
    Press(150, 110);
    Move(180, 110);
    Release(180, 110);
    EXPECT_EQ(slider.value, 0.0);
    EXPECT_EQ(listener.Take(), (Strings{"value 0.00", "value 0.00"}));
}

TEST_F(SliderTest, VerticalSlidersUseTheInsetTrack) {
    slider.horizontal = false;
    slider.Resize(100, 100, 30, 110);
    slider.SetValue(0.5);
    // y = 5 + (110 - 10 - 24) * 0.5
    EXPECT_EQ(slider.GetThumbPosition().y, 43);
    // Centred across the width: (30 - 20) / 2 = 5.
    EXPECT_EQ(slider.GetThumbPosition().x, 5);
    Move(110, 100 + 45);
    Press(110, 100 + 45); // 2 pixels into the thumb
    // Own y is 83. Less the grab offset 2 and the inset 5 that is 76, the whole travel of 110 - 10
    // - 24, so the value is 1.
    Move(110, 100 + 2 + 5 + 76);
    EXPECT_EQ(listener.Take(), (Strings{"value 1.00"}));
    Release(110, 100 + 2 + 5 + 76);
    // Drops the message of the release, which is not checked here.
    listener.Take();
    // The thumb now sits at y 81, so this press misses it: 11 / 110 = 0.1, with no inset taken
    // off.
    Press(110, 100 + 11); // outside the thumb: y / height
    EXPECT_DOUBLE_EQ(slider.value, 0.1);
    Release(110, 111);
}

TEST_F(SliderTest, DrawsTheTrackInThirdsAndTheThumb) {
    slider.SetValue(0.5);
    RecordingGraphics g;
    g.names = {{track.get(), "track"}, {thumb.get(), "thumb"}};
    slider.Draw(&g);
    // The track is centred in the height, (30 - 10) / 2 = 10, and stretched over the full width.
    EXPECT_EQ(g.Draws(), (Strings{"box track 0,10 200x10 from 0,0 9x9", "cel thumb:0 at 90,3"}));

    auto vertical = MakeImage(12, 30);
    slider.trackImage = vertical.get();
    slider.horizontal = false;
    slider.Resize(100, 100, 24, 45);
    g.names.push_back({vertical.get(), "vtrack"});
    // The recorder is used a second time, so the calls of the horizontal slider have to go first.
    g.calls.clear();
    // The three copies would reach y 40, but the clip ends the middle at 35, where the bottom
    // third begins. The thumb's y is 5 + (45 - 10 - 24) * 0.5 = 10.5, drawn at 10.
    slider.Draw(&g);
    // Top third, (45 - 10 - 1) / 10 = 3 middle copies clipped to the middle, bottom third.
    EXPECT_EQ(g.calls,
              (Strings{"image vtrack at 0,0 from 0,0 12x10", "push", "clip 0,10 12x25",
                       "image vtrack at 0,10 from 0,10 12x10", "image vtrack at 0,20 from 0,10 12x10",
                       "image vtrack at 0,30 from 0,10 12x10", "pop", "image vtrack at 0,35 from 0,20 12x10",
                       "cel thumb:0 at 2,10"}));
}

class CheckboxTest : public ManagerFixture {
  protected:
    CheckboxTest() : box(nullptr, nullptr, "idMute", &listener) {
        box.Resize(100, 100, 20, 20);
        manager.AddWidget(&box);
    }

    // Uses a new recorder for each call, so the result holds one drawing only. Both images get
    // names, whether or not the box uses them at the time.
    Strings Drawn() {
        RecordingGraphics g;
        g.names = {{checkedImage.get(), "checked"}, {uncheckedImage.get(), "unchecked"}};
        box.Draw(&g);
        return g.Draws();
    }

    std::unique_ptr<Pine::PineImage> checkedImage = MakeImage(20, 20);
    std::unique_ptr<Pine::PineImage> uncheckedImage = MakeImage(20, 80, 4);
    Checkbox box;
};

TEST_F(CheckboxTest, EachClickFlipsItAndTheSecondPressOfADoubleClickIsIgnored) {
    // The press code, the messages expected after press and release, and the state the box is left
    // in.
    struct Step {
        int code;
        Strings expected;
        bool checked;
    };
    const Step steps[] = {
        {1, {"checked"}, true},  {2, {}, true},  {1, {"unchecked"}, false},
        {-1, {"checked"}, true}, {-2, {}, true}, {3, {"unchecked"}, false},
    };
    Move(110, 110);
    // The state carries over from step to step. Codes 2 and -2 are the second press of a double
    // click and change nothing, while 1, -1 and 3 each flip the box.
    for (const Step& step : steps) {
        Press(110, 110, step.code);
        // The release carries a single click of the same button: 2 is released as 1 and -2 as -1,
        // while 3 stays 3.
        Release(110, 110, step.code == 3 ? 3 : (step.code < 0 ? -1 : 1));
        EXPECT_EQ(listener.Take(), step.expected) << "code " << step.code;
        EXPECT_EQ(box.IsChecked(), step.checked) << "code " << step.code;
    }
    // The second argument decides whether the listener is told: false changes the state silently.
    box.SetChecked(true, false);
    EXPECT_EQ(listener.Take(), Strings{});
    box.SetChecked(false, true);
    EXPECT_EQ(listener.Take(), (Strings{"unchecked"}));
}

TEST_F(CheckboxTest, DrawsAFrameImagesOrCelsOfOneImage) {
    // Without images the box draws itself: a white square with a smaller one inside it, which
    // leaves a border one pixel wide.
    EXPECT_EQ(Drawn(), (Strings{"fill 0,0 20x20 255,255,255,255", "fill 1,1 18x18 80,80,80,255"}));
    box.SetChecked(true, false);
    EXPECT_EQ(Drawn(), (Strings{"fill 0,0 20x20 255,255,255,255", "fill 1,1 18x18 80,80,80,255",
                                "line 1,1 18x18 255,255,0,255", "line 19,1 1x18 255,255,0,255"}));

    // Only one image and no rectangles: nothing.
    box.checkedImage = checkedImage.get();
    EXPECT_EQ(Drawn(), Strings{});

    // With two images and no rectangles, each state draws cel 0 of its own image at its natural
    // size.
    box.uncheckedImage = uncheckedImage.get();
    EXPECT_EQ(Drawn(), (Strings{"cel checked:0 at 0,0"}));
    box.SetChecked(false, false);
    EXPECT_EQ(Drawn(), (Strings{"cel unchecked:0 at 0,0"}));

    // One image of four rows: checked cel 0, unchecked cel 2, stretched into the rectangles.
    box.checkedImage = uncheckedImage.get();
    box.uncheckedCel = 2;
    // Setting the rectangles switches to the drawing that stretches a cel into them, and then
    // checkedCel and uncheckedCel choose the row.
    box.checkedRect = Pine::Rect(0, 0, 20, 20);
    box.uncheckedRect = Pine::Rect(0, 0, 20, 20);
    EXPECT_EQ(Drawn(), (Strings{"cel unchecked:2 into 0,0 20x20"}));
    box.SetChecked(true, false);
    EXPECT_EQ(Drawn(), (Strings{"cel unchecked:0 into 0,0 20x20"}));
}

} // namespace
