/*
 * Replaces what a control talks to with parts a test can read back: a font with round metrics, a
 * graphics object that turns draws into strings, and a listener that logs its callbacks. The
 * fixture feeds mouse, key and tick input to a real WidgetManager, which passes it on to the
 * widgets a test has added. A test then compares the widget's fields, the listener's log or the
 * recorded draws with literal strings. Log and draw list grow until the test empties them or takes
 * a new object, so what happened earlier in a test still counts.
 */
#pragma once

#include "framework/app/PineAppBase.h"
#include "framework/dialogs/ButtonListener.h"
#include "framework/dialogs/CheckboxListener.h"
#include "framework/dialogs/EditListener.h"
#include "framework/dialogs/ListListener.h"
#include "framework/dialogs/SliderListener.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineFont.h"
#include "framework/graphics/PineImage.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace controltest {

using Strings = std::vector<std::string>;

// Each wide character is cast to one char, so only ASCII text comes through unchanged; keep
// expected texts within it.
inline std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// Every character is 10 pixels wide and the font 16 high, so positions can be worked out by hand;
// control characters have no width.
class FixedFont : public Pine::PineFont {
  public:
    int GetHeight() override { return 16; }
    int GetLineHeight() override { return 16; }
    // Sums through the virtual CharWidth, so a derived font that overrides CharWidth alone changes
    // string widths as well. Here L"ab\t" gives 10 + 10 + 0 = 20.
    int StringWidth(const std::wstring& text) override {
        int sum = 0;
        for (wchar_t c : text)
            sum += CharWidth(c);
        return sum;
    }
    // The border is 32: a space is 10 wide, a tab 0. Character 0x7F lies above the border and so
    // does get a width.
    int CharWidth(wchar_t c) override { return c < 32 ? 0 : 10; }
};

// An image with a size and a grid of cels and no pixels: enough for layout and recorded draws.
inline std::unique_ptr<Pine::PineImage> MakeImage(int width, int height, int rows = 1) {
    auto image = std::make_unique<Pine::PineImage>();
    image->Create(width, height);
    // The one argument serves as both the row count and the cel count; it does not change the
    // image's size.
    image->SetNumRows(rows);
    image->SetNumCels(rows);
    return image;
}

// Order is red, green, blue, alpha, so opaque black reads "0,0,0,255" in expected strings.
inline std::string ColorText(const Pine::Color& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha);
}

// Records the draws the controls make, in the widget's own coordinates.
class RecordingGraphics : public Pine::Graphics {
  public:
    RecordingGraphics() : Pine::Graphics(nullptr) {}

    // Push and pop leave only a marker. The recorder's color and colorize are not put back by a
    // pop, so a draw after it shows the color set last, even if that was inside the pushed part.
    void PushState() override { calls.push_back("push"); }
    void PopState() override { calls.push_back("pop"); }
    void ClipRect(int x, int y, int w, int h) override { calls.push_back("clip " + Box(x, y, w, h)); }
    // Makes no entry of its own; the color appears in the text of later draws, as it was at the
    // moment of each draw. A color that is set and never drawn with leaves no trace.
    void SetColor(const Pine::Color& c) override { color = c; }
    void SetColorizeImages(bool on) override { colorize = on; }
    void FillRect(int x, int y, int w, int h) override {
        calls.push_back("fill " + Box(x, y, w, h) + " " + ColorText(color));
    }
    void DrawRect(int x, int y, int w, int h) override {
        calls.push_back("rect " + Box(x, y, w, h) + " " + ColorText(color));
    }
    void DrawLine(int x1, int y1, int x2, int y2) override {
        calls.push_back("line " + Box(x1, y1, x2, y2) + " " + ColorText(color));
    }
    int DrawString(const std::wstring& text, int x, int y) override {
        calls.push_back("text '" + Narrow(text) + "' at " + std::to_string(x) + "," + std::to_string(y) +
                        " " + ColorText(color));
        return 0;
    }
    // The color is added only while colorizing is on, so expectations for plain images need not
    // know which color was set last.
    void DrawImageCel(Pine::PineImage* image, int x, int y, int cel) override {
        calls.push_back("cel " + Name(image) + ":" + std::to_string(cel) + " at " + std::to_string(x) + "," +
                        std::to_string(y) + (colorize ? " colorized " + ColorText(color) : ""));
    }
    void DrawImageCelStretched(Pine::PineImage* image, const Pine::Rect& dest, int cel) override {
        calls.push_back("cel " + Name(image) + ":" + std::to_string(cel) + " into " +
                        Box(dest.x, dest.y, dest.width, dest.height));
    }
    void DrawImage(Pine::PineImage* image, int x, int y) override {
        calls.push_back("image " + Name(image) + " at " + std::to_string(x) + "," + std::to_string(y));
    }
    void DrawImageSrc(Pine::PineImage* image, int x, int y, const Pine::Rect& src) override {
        calls.push_back("image " + Name(image) + " at " + std::to_string(x) + "," + std::to_string(y) +
                        " from " + Box(src.x, src.y, src.width, src.height));
    }
    // Writes the destination before the source, the reverse of the parameter order; expected
    // strings must follow the text.
    void DrawImageBoxSrc(const Pine::Rect& src, const Pine::Rect& dest, Pine::PineImage* image) override {
        calls.push_back("box " + Name(image) + " " + Box(dest.x, dest.y, dest.width, dest.height) + " from " +
                        Box(src.x, src.y, src.width, src.height));
    }

    // Only the calls that draw something.
    Strings Draws() const {
        Strings draws;
        // rfind with position 0 can match only at the start, so this drops entries that begin with
        // "clip" and keeps one that has the word further in, such as an image label.
        for (const std::string& call : calls)
            if (call != "push" && call != "pop" && call.rfind("clip", 0) != 0)
                draws.push_back(call);
        return draws;
    }

    static std::string Box(int x, int y, int w, int h) {
        return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
               std::to_string(h);
    }

    // Looks the image up by address when the draw is recorded, so names must be filled before the
    // control draws; an image that is not listed reads "?". With the same image listed twice the
    // first label wins.
    std::string Name(Pine::PineImage* image) {
        for (const auto& [known, label] : names)
            if (known == image)
                return label;
        return "?";
    }

    // Borrowed pointers: the images stay owned by the test.
    std::vector<std::pair<Pine::PineImage*, std::string>> names;
    Strings calls;
    Pine::Color color;
    bool colorize = false;
};

// One listener for every control kind, writing each call into a log.
class RecordingListener : public Pine::ButtonListener,
                          public Pine::CheckboxListener,
                          public Pine::SliderListener,
                          public Pine::EditListener,
                          public Pine::ListListener {
  public:
    void ButtonPress(Pine::ButtonWidget*, int clickCount) override {
        log.push_back("press " + std::to_string(clickCount));
    }
    // Left silent so that a press reported through both overloads is logged once, by the one that
    // carries the click count.
    void ButtonPress(Pine::ButtonWidget*) override {}
    void ButtonDepress(Pine::ButtonWidget*) override { log.push_back("depress"); }
    void ButtonHeldTick(Pine::ButtonWidget*) override { log.push_back("tick"); }
    void ButtonMouseEnter(Pine::ButtonWidget*) override { log.push_back("enter"); }
    void ButtonMouseLeave(Pine::ButtonWidget*) override { log.push_back("leave"); }
    void ButtonMouseMove(Pine::ButtonWidget*, int x, int y) override {
        log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void CheckboxChecked(Pine::Checkbox*, bool checked) override {
        log.push_back(checked ? "checked" : "unchecked");
    }
    void SliderVal(Pine::Slider*, double value) override {
        // Keeps the first four characters of the six-decimal text, which cuts and does not round:
        // 0.5 gives "0.50" and 0.999 gives "0.99".
        log.push_back("value " + std::to_string(value).substr(0, 4));
    }
    void EditWidgetText(const std::string& id, const std::wstring& text) override {
        log.push_back("text " + id + " '" + Narrow(text) + "'");
    }
    // The predicates say what to refuse, the listener interface asks what to allow, hence the
    // negation. An empty predicate allows everything.
    bool AllowKey(const std::string&, int key) override { return !refuseKey || !refuseKey(key); }
    bool AllowChar(const std::string&, wchar_t c) override { return !refuseChar || !refuseChar(c); }
    bool AllowText(const std::string&, const std::wstring& text) override {
        return !refuseText || !refuseText(text);
    }
    void ListClicked(const std::string& id, int index, int clickCount) override {
        log.push_back("clicked " + id + " " + std::to_string(index) + " " + std::to_string(clickCount));
    }
    void ListClosed(const std::string& id) override { log.push_back("closed " + id); }
    void ListHiliteChanged(const std::string& id, int oldIndex, int newIndex) override {
        log.push_back("hilite " + id + " " + std::to_string(oldIndex) + "->" + std::to_string(newIndex));
    }

    Strings Take() {
        // Swapping leaves the log empty, so the next Take returns only what was logged in between.
        Strings taken;
        taken.swap(log);
        return taken;
    }

    Strings log;
    std::function<bool(int)> refuseKey;
    std::function<bool(wchar_t)> refuseChar;
    std::function<bool(const std::wstring&)> refuseText;
};

// A widget manager on a 1024 x 768 screen and the input records the application would queue.
class ManagerFixture : public ::testing::Test {
  protected:
    ManagerFixture() : manager(&app) {
        manager.Resize(Pine::Rect(0, 0, 1024, 768), Pine::Rect(0, 0, 1024, 768));
    }
    // Before the derived fixtures' widgets die.
    void TearDown() override { manager.RemoveAllWidgets(false, true); }

    void Move(int x, int y) { manager.MouseMove(x, y); }
    // The code is handed to the manager as it is; the edit tests pass 2 for a double click.
    void Press(int x, int y, int code = 1) { manager.MouseDown(x, y, code); }
    void Release(int x, int y, int code = 1) { manager.MouseUp(x, y, code); }
    void Key(int key) {
        // Down and up follow each other with no tick between them, so a test that needs a held key
        // must call the manager itself.
        manager.KeyDown(key);
        manager.KeyUp(key);
    }
    void Char(wchar_t c) { manager.KeyChar(c); }
    void Updates(int count) {
        for (int i = 0; i < count; ++i)
            manager.UpdateTick();
    }

    // Must stay above manager, which is built with its address: members are built in this order
    // and destroyed in reverse, so the app outlives the manager.
    Pine::PineAppBase app;
    Pine::WidgetManager manager;
    RecordingListener listener;
    FixedFont font;
};

} // namespace controltest
