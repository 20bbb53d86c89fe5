/*
 * Replaces the engine's picture and batch with versions that append the recorded calls, as lines
 * of text, to a list supplied by the caller, so drawing code can be checked without a renderer. A
 * RecordingImage carries a RecordingPicture and a RecordingGraphics swaps in a RecordingBatch;
 * given the same list, they show the order of calls across both. Numbers pass through Num so that
 * expected lines stay short and stable. Overrides with an empty body or a bare return leave no
 * trace, so a call missing from the list may still have been made. TestApp lends the application
 * object its window and managers.
 */
#pragma once

#include "engine/graphics/KBatch.h"
#include "engine/graphics/KGraphic.h"
#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"

#include <cstdio>
#include <string>
#include <vector>

namespace drawtest {

using Calls = std::vector<std::string>;

// Numbers as the tests write them: at most two decimals, no trailing zeros.
inline std::string Num(float v) {
    char text[32];
    // For finite values this format writes a decimal point, so the trimming below stops there and
    // leaves whole digits alone: 100 goes from "100.00" over "100." to "100", and 1.5 from "1.50"
    // to "1.5".
    std::snprintf(text, sizeof(text), "%.2f", double(v));
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    // Small negatives such as -0.001 print as "-0.00" and are trimmed to "-0"; folding them into
    // "0" keeps a meaningless sign out of the comparisons.
    return s == "-0" ? "0" : s;
}

// Joins the values with single spaces. Num returns at least one character, so s is empty only
// before the first value: {1, 2.5} gives "1 2.5".
inline std::string Nums(std::initializer_list<float> values) {
    std::string s;
    for (float v : values)
        s += (s.empty() ? "" : " ") + Num(v);
    return s;
}

// An engine picture that writes every drawing call into a shared call list.
class RecordingPicture : public KGraphic {
  public:
    // Keeps the list by pointer, so the list has to outlive the picture. The size goes straight
    // into the base's width and height, since no load here sets them.
    RecordingPicture(Calls* calls, const std::string& name, float w, float h) : calls(calls), name(name) {
        width = w;
        height = h;
    }
    // The name leads the line, which tells several pictures apart in one list: "page clear".
    void Add(const std::string& call) { calls->push_back(name + " " + call); }

    bool loadPicture(const char*, bool, bool, bool, int32_t, const KSplice*) override { return false; }
    bool loadPictureFromMemory(const char*, const uint8_t*, size_t, bool, bool, bool, int32_t,
                               const KSplice*) override {
        return false;
    }
    bool loadPictureWithMask(const char*, const char*, bool, bool, int32_t, const KSplice*) override {
        return false;
    }
    bool loadPictureWithMaskFromMemory(const char*, const uint8_t*, size_t, const char*, const uint8_t*,
                                       size_t, bool, bool, int32_t, const KSplice*) override {
        return false;
    }
    bool makePictureFromArray(const uint32_t*, int32_t, int32_t, bool, bool, bool, const KSplice*) override {
        return false;
    }
    void refreshPictureFromArray() override {}
    void freePicture() override {}
    bool makeRenderTarget(int32_t w, int32_t h, bool, bool alpha, bool) override {
        // The request is recorded before the answer, so a refused target still shows in the list,
        // for example as "page make 64x32 alpha".
        Add("make " + std::to_string(w) + "x" + std::to_string(h) + (alpha ? " alpha" : ""));
        return canMakeTarget;
    }
    void clearRenderTarget() override { Add("clear"); }
    void beginRenderToTarget() override { Add("begin"); }
    void endRenderToTarget() override { Add("end"); }
    bool isRenderTargetLost() override {
        // A set lost flag is reported once and cleared by the asking, so a test sets it again for
        // each loss it wants to play.
        bool was = lost;
        lost = false;
        return was;
    }
    bool grabBackBuffer(KGraphicPixelCallback, bool, const KSplice*) override { return false; }
    float getTextureWidth() override { return width; }
    float getTextureHeight() override { return height; }
    void setBlitColor(float r, float g, float b, float a) override { Add("color " + Nums({r, g, b, a})); }
    void setBlendMode(int32_t mode) override { Add("blend " + std::to_string(mode)); }
    void setTextureFiltering(bool linear) override { Add(linear ? "linear" : "nearest"); }
    void plotPixel(float, float, float, float, float, float) override {}
    void drawLine(float x1, float y1, float x2, float y2, float r, float g, float b, float a) override {
        Add("line " + Nums({x1, y1, x2, y2}) + " rgba " + Nums({r, g, b, a}));
    }
    void fillRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) override {
        Add("fill " + Nums({x1, y1, x2, y2}) + " rgba " + Nums({r, g, b, a}));
    }
    void fillQuad(float, float, float, float, float, float, float, float, float, float, float,
                  float) override {}
    void blitQuadToQuad(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4,
                        float sy4, float dx1, float dy1, float dx2, float dy2, float dx3, float dy3,
                        float dx4, float dy4) override {
        Add("quad " + Nums({sx1, sy1, sx2, sy2, sx3, sy3, sx4, sy4}) + " -> " +
            Nums({dx1, dy1, dx2, dy2, dx3, dy3, dx4, dy4}));
    }
    void stretchAlphaRect(float, float, float, float, float, float, float, float, float, float, bool, bool,
                          float, float) override {}
    void stretchRectWithMask(float x1, float y1, float x2, float y2, KGraphic*, float mx1, float my1,
                             float mx2, float my2, float dx1, float dy1, float dx2, float dy2, bool,
                             bool) override {
        // The mask picture itself is left out of the line; the source, mask and destination
        // rectangles follow in that order, as two corners each.
        Add("mask " + Nums({x1, y1, x2, y2}) + " / " + Nums({mx1, my1, mx2, my2}) + " -> " +
            Nums({dx1, dy1, dx2, dy2}));
    }
    bool savePicture(const char*, int32_t) override { return false; }
    float getTexCoordWidth() override { return 1; }
    float getTexCoordHeight() override { return 1; }
    void blitSplicedRectTransformedF(float, float, float, float, float, float, float, float, bool, bool,
                                     float, float) override {}
    void blitSplicedAlphaRectTransformedF(float, float, float, float, float, float, float, float, float, bool,
                                          bool, float, float) override {}

    // Set to false to have makeRenderTarget fail.
    bool canMakeTarget = true;
    bool lost = false;
    // Lays the picture out in pieces, as a spliced load does.
    void SetSplices(std::initializer_list<KSplice> table) {
        // Starting again from zero makes a second call replace the first table. splices needs room
        // for the whole table.
        spliceCount = 0;
        for (const KSplice& s : table)
            splices[spliceCount++] = s;
    }

  protected:
    void drawBlit(float, float, float, float, float, float, bool, bool, bool) override {}
    void drawBlitTransformed(float, float, float, float, float, float, float, float, float, bool, bool, float,
                             float, bool) override {}

  private:
    Calls* calls;
    std::string name;
};

// A batch that records its triangles.
class RecordingBatch : public KBatch {
  public:
    explicit RecordingBatch(Calls* calls) : calls(calls) {}
    bool allocateVertexBuffer(int32_t count, int32_t kind) override {
        calls->push_back("batch allocate " + std::to_string(count) + " " + std::to_string(kind));
        return true;
    }
    void freeBuffer() override {}
    void beginBatch(KGraphic*) override { calls->push_back("batch begin"); }
    void endBatch() override { calls->push_back("batch end"); }
    void fillTriangle(float, float, float, float, float, float, float, float, float, float) override {}
    void fillRect(float, float, float, float, float, float, float, float) override {}
    void blitRect(float, float, float, float, float, float, bool, bool) override {}
    void blitAlphaRectTransformed(float, float, float, float, float, float, float, float, float, bool, bool,
                                  float, float) override {}
    void blitAlphaRectZoomed(float, float, float, float, float, float, float, float, float, float) override {}
    void blitQuadToQuad(float, float, float, float, float, float, float, float, float, float, float, float,
                        float, float, float, float) override {}
    void blitPerspectiveTriangle(float, float, float, float, float, float, float, float, float, float, float,
                                 float, float, float, float, float, float, float) override {}
    void blitPerspectiveTriangleShaded(float, float, float, float, float, float, float, float, float, float,
                                       float, float, float, float, float, float, float, float, float, float,
                                       float) override {}
    // Each corner passes x, y, two further values and a colour. The two further values stay
    // unnamed and out of the line, so a test cannot see them change.
    void blitPerspectiveTriangleColored(float tu1, float tv1, float tu2, float tv2, float tu3, float tv3,
                                        float x1, float y1, float, float, float r1, float g1, float b1,
                                        float x2, float y2, float, float, float r2, float g2, float b2,
                                        float x3, float y3, float, float, float r3, float g3,
                                        float b3) override {
        // By default just the first corner's colour is written, under "rgb1"; with allCorners nine
        // numbers follow "rgb", so the two forms cannot be mistaken for each other.
        const std::string colours =
            allCorners ? " rgb " + Nums({r1, g1, b1, r2, g2, b2, r3, g3, b3}) : " rgb1 " + Nums({r1, g1, b1});
        calls->push_back("triangle " + Nums({tu1, tv1, tu2, tv2, tu3, tv3}) + " -> " +
                         Nums({x1, y1, x2, y2, x3, y3}) + colours);
    }
    void lockVertexBuffer() override {}
    void setVertex(int32_t, float, float, float, float, float, float, float, float) override {}
    void unlockVertexBuffer() override {}
    void drawVertices(int32_t, int32_t, KGraphic*) override {}
    bool isBufferLost() override { return false; }

    // Triangles record the colours of all three corners, not only the first's.
    bool allCorners = false;

  private:
    Calls* calls;
};

// An image of a given size and cel grid over a recording picture.
class RecordingImage : public Pine::PineImage {
  public:
    // Delegates to the private constructor so that the new picture can be handed to the base and
    // also kept here under its own type.
    RecordingImage(Calls* calls, const std::string& name, int w, int h, int columns = 1, int rows = 1)
        : RecordingImage(new RecordingPicture(calls, name, float(w), float(h)), w, h, columns, rows) {}
    RecordingPicture* picture() { return recording; }

  private:
    RecordingImage(RecordingPicture* made, int w, int h, int columns, int rows)
        : Pine::PineImage(true, made), recording(made) {
        Create(w, h);
        SetNumCols(columns);
        SetNumRows(rows);
        // A grid of 4 columns and 2 rows has 8 cels; the default of 1 by 1 makes the whole picture
        // one cel.
        SetNumCels(columns * rows);
        GetKGraphic();
    }
    RecordingPicture* recording;
};

// A context whose batch records into the same list, with its protected helpers reachable.
class RecordingGraphics : public Pine::Graphics {
  public:
    // The base constructor runs first, so batch calls made there do not reach the list; batch
    // recording starts with UseBatch.
    RecordingGraphics(Calls* calls, Pine::PineImage* image) : Pine::Graphics(image) { UseBatch(calls); }
    RecordingGraphics(Calls* calls, Pine::PineImage* image, bool alpha, bool clear)
        : Pine::Graphics(image, alpha, clear) {
        UseBatch(calls);
    }
    using Pine::Graphics::ComputePolySpans;
    using Pine::Graphics::Span;
    // The cast holds because both constructors end by putting a RecordingBatch in place; through
    // it a test can set allCorners.
    RecordingBatch* recorder() { return static_cast<RecordingBatch*>(batch); }

  private:
    void UseBatch(Calls* calls) {
        // A batch made by the base is released before its pointer is overwritten; a null one is
        // skipped.
        if (batch) {
            batch->freeBuffer();
            delete batch;
        }
        batch = new RecordingBatch(calls);
    }
};

// An application object for the screen size (no window: draws stop before the world matrix).
class TestApp : public Pine::PineAppBase {
  public:
    // The destructor below does not clear the window; DemoSceneD3D9 does so itself with
    // SetWindow(nullptr).
    void SetWindow(KWindow* w) { window = w; }
    void SetResourceManager(Pine::ResourceManager* manager) { resourceManager = manager; }
    void SetImageManager(Pine::ImageManager* manager) { imageManager = manager; }
    ~TestApp() override {
        // The managers are borrowed. Clearing them here, before the base destructor runs, keeps
        // that destructor from reaching objects that belong to the test.
        resourceManager = nullptr;
        imageManager = nullptr;
    }
};

} // namespace drawtest
