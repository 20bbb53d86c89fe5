/*
 * Sits between a test and the engine's drawing code: each overridden draw first appends an entry
 * to a public list, then runs the base class's version so the picture is still produced. A scope
 * object built at the top of each override does the recording, sharing one depth counter with the
 * others so that an entry is added only when no other override is running. Entries therefore stand
 * in the order the outer draws began, and a test can compare that order, the images and the
 * places. The image overrides come from one macro, while shapes, lines and text are written by
 * hand.
 */
#pragma once

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"

#include <string>
#include <vector>

namespace leveltest {

// The real graphics of the test window that also writes down each draw the caller asks for: its
// kind, image and place. Draws made inside another draw (a cel through its source rectangle, a
// string through its glyphs) count once, as the outer one.
class DrawOrderRecorder : public Pine::Graphics {
  public:
    // One recorded draw. It is filled by position in the scope object's constructor, so the order
    // of the fields must match that initializer.
    struct Call {
        // The name of the overridden method, such as "DrawImageCel", which also tells the integer
        // form of a draw from its float form, "DrawImageCelF".
        std::string what;
        // Null for fills, lines and text. The pointer serves to identify the image and does not
        // keep it alive, so it should be followed only while the image still exists.
        Pine::PineImage* image = nullptr;
        // The size is filled in by FillRect alone; for the other draws it stays 0, even when they
        // stretch to a destination rectangle.
        int x = 0, y = 0, width = 0, height = 0;
        // The colour and the draw mode are copied as the draw starts, so later changes to the
        // graphics state do not alter entries already made.
        Pine::Color color;
        uint32_t drawMode = 0;
    };

    DrawOrderRecorder() : Pine::Graphics(nullptr) {}

// Builds one override. Params and Args come in their own parentheses so that their commas do not
// split the macro's arguments, and each Params list must name its picture "image", because the
// body uses that name. X and Y are cut to whole pixels for the entry only: a draw at 10.7 is
// recorded at 10, while the base still receives 10.7. The qualified base call matters, since a
// plain call would come back to this override without end.
#define KELVARA_RECORD_IMAGE_DRAW(Name, Params, Args, X, Y)                                                  \
    void Name Params override {                                                                              \
        Nested nested(this, #Name, image, int(X), int(Y));                                                   \
        Pine::Graphics::Name Args;                                                                           \
    }
    // Where a draw has both a source and a destination rectangle, the destination's corner is
    // recorded. Triangles give their first vertex, and an empty triangle list gives 0, 0 without
    // reading the array.
    KELVARA_RECORD_IMAGE_DRAW(DrawImageStretched, (Pine::PineImage * image, int x, int y, int w, int h),
                              (image, x, y, w, h), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageStretchedSrc,
                              (Pine::PineImage * image, const Pine::Rect& d, const Pine::Rect& s),
                              (image, d, s), d.x, d.y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageSrc, (Pine::PineImage * image, int x, int y, const Pine::Rect& s),
                              (image, x, y, s), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImage, (Pine::PineImage * image, int x, int y), (image, x, y), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageFSrcF,
                              (Pine::PineImage * image, float x, float y, const Pine::RectF& s),
                              (image, x, y, s), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageFSrc, (Pine::PineImage * image, float x, float y, const Pine::Rect& s),
                              (image, x, y, s), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageF, (Pine::PineImage * image, float x, float y), (image, x, y), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageBoxSrc,
                              (const Pine::Rect& s, const Pine::Rect& d, Pine::PineImage* image),
                              (s, d, image), d.x, d.y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageBox, (const Pine::Rect& d, Pine::PineImage* image), (d, image), d.x,
                              d.y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageCelStretched, (Pine::PineImage * image, const Pine::Rect& d, int cel),
                              (image, d, cel), d.x, d.y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageCelSrc,
                              (Pine::PineImage * image, const Pine::Rect& d, const Pine::Rect& s, int c,
                               int r),
                              (image, d, s, c, r), d.x, d.y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageCel, (Pine::PineImage * image, int x, int y, int cel),
                              (image, x, y, cel), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageCelStretchedColRow,
                              (Pine::PineImage * image, const Pine::Rect& d, int c, int r), (image, d, c, r),
                              d.x, d.y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageCelColRow, (Pine::PineImage * image, int x, int y, int c, int r),
                              (image, x, y, c, r), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageCelF, (Pine::PineImage * image, float x, float y, int cel),
                              (image, x, y, cel), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageAnim, (Pine::PineImage * image, int x, int y, int t), (image, x, y, t),
                              x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageCelTransform,
                              (Pine::PineImage * image, const Pine::Transform& m, float x, float y, int t),
                              (image, m, x, y, t), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageMirrorStretched,
                              (Pine::PineImage * image, const Pine::Rect& d, const Pine::Rect& s,
                               bool mirror),
                              (image, d, s, mirror), d.x, d.y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageMirrorSrc,
                              (Pine::PineImage * image, int x, int y, const Pine::Rect& s, bool m),
                              (image, x, y, s, m), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageMirror, (Pine::PineImage * image, int x, int y, bool m),
                              (image, x, y, m), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageRotatedCenter,
                              (Pine::PineImage * image, int x, int y, float a, int cx, int cy,
                               const Pine::Rect* s),
                              (image, x, y, a, cx, cy, s), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageRotated,
                              (Pine::PineImage * image, int x, int y, float a, const Pine::Rect* s),
                              (image, x, y, a, s), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageRotatedCenterF,
                              (Pine::PineImage * image, float x, float y, float a, float cx, float cy,
                               const Pine::Rect* s),
                              (image, x, y, a, cx, cy, s), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageRotatedF,
                              (Pine::PineImage * image, float x, float y, float a, const Pine::Rect* s),
                              (image, x, y, a, s), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageTransformSrc,
                              (Pine::PineImage * image, const Pine::Transform& m, const Pine::Rect& s,
                               float x, float y),
                              (image, m, s, x, y), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageTransform,
                              (Pine::PineImage * image, const Pine::Transform& m, float x, float y),
                              (image, m, x, y), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawTriangleTex,
                              (Pine::PineImage * image, const Pine::PineTriVertex& a,
                               const Pine::PineTriVertex& b, const Pine::PineTriVertex& c),
                              (image, a, b, c), a.x, a.y)
    KELVARA_RECORD_IMAGE_DRAW(DrawTrianglesTex,
                              (Pine::PineImage * image, const Pine::PineTriVertex* v, int count),
                              (image, v, count), count > 0 ? v[0].x : 0, count > 0 ? v[0].y : 0)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageMatrixSrcF,
                              (Pine::PineImage * image, const ::Matrix3& m, const Pine::RectF& s, float x,
                               float y),
                              (image, m, s, x, y), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageMatrixRect,
                              (Pine::PineImage * image, const ::Matrix3& m, const Pine::Rect& s,
                               const Pine::Rect& d, float x, float y),
                              (image, m, s, d, x, y), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageMatrixSrc,
                              (Pine::PineImage * image, const ::Matrix3& m, const Pine::Rect& s, float x,
                               float y),
                              (image, m, s, x, y), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageMatrix,
                              (Pine::PineImage * image, const ::Matrix3& m, float x, float y),
                              (image, m, x, y), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageMatrixRectF,
                              (Pine::PineImage * image, const ::Matrix3& m, const Pine::RectF& s,
                               const Pine::RectF& d, float x, float y),
                              (image, m, s, d, x, y), x, y)
    KELVARA_RECORD_IMAGE_DRAW(DrawImageWithMask,
                              (Pine::PineImage * image, Pine::PineImage* mask, int x, int y),
                              (image, mask, x, y), x, y)
#undef KELVARA_RECORD_IMAGE_DRAW

    void FillRect(int x, int y, int w, int h) override {
        Nested nested(this, "FillRect", nullptr, x, y, w, h);
        Pine::Graphics::FillRect(x, y, w, h);
    }
    void PolyFill(const Pine::Point* points, int count) override {
        // The points are not kept: an entry at 0, 0 says only that a polygon was filled at this
        // position in the order.
        Nested nested(this, "PolyFill", nullptr, 0, 0);
        Pine::Graphics::PolyFill(points, count);
    }
    void DrawLine(int x1, int y1, int x2, int y2) override {
        // Only the line's starting point is recorded, not its end.
        Nested nested(this, "DrawLine", nullptr, x1, y1);
        Pine::Graphics::DrawLine(x1, y1, x2, y2);
    }
    int DrawString(const std::wstring& text, int x, int y) override {
        // The text itself is not recorded, so two strings drawn at one place differ only by colour
        // or draw mode.
        Nested nested(this, "DrawString", nullptr, x, y);
        // The scope object lives until the base has returned, so draws the base makes through the
        // overrides find the depth above 0 and add nothing.
        return Pine::Graphics::DrawString(text, x, y);
    }

    // Grows for the recorder's whole life; a test that wants a single frame has to clear it before
    // drawing that frame.
    std::vector<Call> calls;

  private:
    // Writes the outermost draw down as it starts.
    class Nested {
      public:
        Nested(DrawOrderRecorder* owner, const char* what, Pine::PineImage* image, int x, int y, int w = 0,
               int h = 0)
            : owner(owner) {
            // The counter is raised for inner draws too, though only the one that finds 0 is
            // written down. With a cel draw that calls a source rectangle draw, the outer one sees
            // 0 and is recorded, the inner one sees 1 and is skipped, and the two destructors
            // bring the count back to 0.
            if (owner->depth++ == 0)
                owner->calls.push_back(
                    Call{what, image, x, y, w, h, owner->GetColor(), owner->GetDrawMode()});
        }
        // Undoes the constructor's increment however the override is left; without it, every draw
        // after the first would count as an inner one.
        ~Nested() { owner->depth--; }

      private:
        DrawOrderRecorder* owner;
    };
    // The number of overrides now running on this recorder, 0 between draws.
    int depth = 0;
};

} // namespace leveltest
