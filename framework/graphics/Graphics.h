#pragma once

#include "engine/graphics/KMatrix.h"
#include "framework/graphics/PineTriVertex.h"
#include "framework/graphics/Transform.h"
#include "framework/util/Color.h"
#include "framework/widgets/Rect.h"

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <vector>

class KBatch;
class KGraphic;

namespace Pine {

class PineFont;
class PineImage;

// A float rectangle: x, y, width, height.
struct RectF {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// Anything that can bring a 4x4 world matrix (row-major, the engine's layout) up to date.
class IWorldTransform {
  public:
    virtual ~IWorldTransform() = default;
    virtual void Refresh() = 0;
    virtual const KMatrix& GetWorldMatrix() const = 0;
};

// The state that PushState saves and PopState restores.
class GraphicsState {
  public:
    // Drawn into; null means the screen.
    PineImage* destination = nullptr;
    // Whose engine picture draws fills and lines: the destination, or the screen context's own
    // empty image.
    PineImage* target = nullptr;
    float translateX = 0.0f;
    float translateY = 0.0f;
    // In target pixels, translation already applied.
    Rect clip;
    Color color{0, 0, 0, 255};
    PineFont* font = nullptr;
    // The engine's blend-mode number: 1 normal alpha blending, 0 additive.
    uint32_t drawMode = 1;
    bool colorizeImages = false;
    bool colorCodes = false;
    bool linearFilter = true;
    // The last matrix is the engine world matrix while drawing; empty means identity.
    std::deque<KMatrix> matrices;
};

// The drawing context: every Draw of a widget, item or effect receives one. It draws into the
// screen or into an image used as a render target, and turns framework draws into engine calls.
class Graphics : public GraphicsState {
  public:
    // On the image, or on the screen when it is null or has no engine picture.
    explicit Graphics(PineImage* image);
    // Makes the image a render target of its own size (cleared when asked) and draws into it.
    Graphics(PineImage* image, bool hasAlpha, bool clear);
    // Shares the screen context's own image rather than borrowing it, so a copy may outlive
    // the original.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    // Ends the open render-to-image pass, if any; every such pass ends with this call.
    static void EndRenderTarget();
    // The image whose pass is open, or null while drawing goes to the screen.
    static PineImage* GetCurrentRenderTarget() { return currentRenderTarget; }
    // Images call this as they die, so the pass tracking never points at a deleted image.
    static void ForgetImage(PineImage* image);

    virtual void PushState();
    virtual void PopState();
    virtual void SetFont(PineFont* newFont) { font = newFont; }
    virtual PineFont* GetFont() { return font; }
    virtual void SetColor(const Color& newColor) { color = newColor; }
    virtual Color& GetColor() { return color; }
    virtual void SetAlpha(int alpha) { color.alpha = alpha; }
    virtual int GetAlpha() { return color.alpha; }
    virtual void SetDrawMode(uint32_t mode) { drawMode = mode; }
    virtual uint32_t GetDrawMode() { return drawMode; }
    virtual void SetColorizeImages(bool on) { colorizeImages = on; }
    virtual bool GetColorizeImages() { return colorizeImages; }
    virtual void SetColorCodesEnabled(bool on) { colorCodes = on; }
    virtual bool GetColorCodesEnabled() { return colorCodes; }
    virtual void SetLinearFilter(bool on) { linearFilter = on; }
    virtual bool GetLinearFilter() { return linearFilter; }

    virtual void SetTransform(IWorldTransform& transform);
    virtual void ClearTransforms();
    // The pushed transform applies before those already on the stack.
    virtual void PushTransform(IWorldTransform& transform);
    virtual void PopTransform();
    virtual void Translate(int x, int y);
    virtual void TranslateF(float x, float y);

    virtual void ClearClipRect();
    virtual void SetClipRectR(const Rect& rect);
    virtual void SetClipRect(int x, int y, int width, int height);
    virtual void ClipRectR(const Rect& rect);
    virtual void ClipRect(int x, int y, int width, int height);

    // Shapes: the current colour as it is (not the colorize flag); nothing while its alpha is 0.
    virtual void DrawLine(int x1, int y1, int x2, int y2);
    virtual void DrawRectR(const Rect& rect);
    virtual void DrawRect(int x, int y, int width, int height);
    virtual void FillRectR(const Rect& rect);
    virtual void FillRect(int x, int y, int width, int height);
    virtual void ClearRectR(const Rect& rect);
    virtual void ClearRect(int x, int y, int width, int height);
    // Scanline fill; regions inside an odd number of edges are filled.
    virtual void PolyFill(const Point* points, int count);

    // Text: wide strings in the context's font, colour and draw mode. '|id|' embeds the image of
    // that resource id (an unknown id is logged and skipped), "^RRGGBB^" sets the colour where
    // colour codes are honoured, '\n' breaks a line. Justification: -1 left, 0 centre, 1 right.
    virtual int DrawString(const std::wstring& text, int x, int y);
    virtual void DrawStringWithImages(const std::wstring& text, int x, int y);
    // Old colour: packed 0xAARRGGBB for the "oldclr" code; -1 means the colour at the start.
    virtual int DrawColorCodedString(const std::wstring& text, int x, int y, int oldColor = -1);
    virtual void DrawStringBoxed(const std::wstring& text, int x, int y);
    virtual int DrawStringWrappedAt(const std::wstring& text, int x, int y, int width, int lineSpacing = -1,
                                    int justification = -1);
    // The colour is left at the last code drawn.
    virtual int DrawStringJustified(const std::wstring& text, int x, int y, int width, int justification,
                                    bool draw = true, int first = 0, int length = -1, int oldColor = -1);
    virtual int DrawStringMultiline(const std::wstring& text, int x, int y, int width, int lineSpacing = -1,
                                    int justification = -1, bool draw = true);
    // The rectangle's height is not read; returns the height used.
    virtual int DrawStringWordWrapped(const Rect& rect, const std::wstring& text, int lineSpacing = -1,
                                      int justification = -1, bool draw = true);
    virtual int GetMultilineHeight(const std::wstring& text, int width, int lineSpacing = -1,
                                   int justification = -1);
    virtual int GetMultilineHeightR(const std::wstring& text, const Rect& rect, int lineSpacing = -1,
                                    int justification = -1);

    virtual void DrawImageStretched(PineImage* image, int x, int y, int width, int height);
    virtual void DrawImageStretchedSrc(PineImage* image, const Rect& dest, const Rect& src);
    virtual void DrawImageSrc(PineImage* image, int x, int y, const Rect& src);
    virtual void DrawImage(PineImage* image, int x, int y);
    virtual void DrawImageFSrcF(PineImage* image, float x, float y, const RectF& src);
    virtual void DrawImageFSrc(PineImage* image, float x, float y, const Rect& src);
    virtual void DrawImageF(PineImage* image, float x, float y);
    virtual void DrawImageBoxSrc(const Rect& src, const Rect& dest, PineImage* image);
    virtual void DrawImageBox(const Rect& dest, PineImage* image);
    virtual void DrawImageCelStretched(PineImage* image, const Rect& dest, int cel);
    virtual void DrawImageCelSrc(PineImage* image, const Rect& dest, const Rect& src, int column, int row);
    virtual void DrawImageCel(PineImage* image, int x, int y, int cel);
    virtual void DrawImageCelStretchedColRow(PineImage* image, const Rect& dest, int column, int row);
    virtual void DrawImageCelColRow(PineImage* image, int x, int y, int column, int row);
    virtual void DrawImageCelF(PineImage* image, float x, float y, int cel);
    virtual void DrawImageAnim(PineImage* image, int x, int y, int timeMs);
    virtual void DrawImageCelTransform(PineImage* image, const Transform& transform, float x, float y,
                                       int timeMs);
    virtual void DrawImageMirrorStretched(PineImage* image, const Rect& dest, const Rect& src, bool mirror);
    virtual void DrawImageMirrorSrc(PineImage* image, int x, int y, const Rect& src, bool mirror);
    virtual void DrawImageMirror(PineImage* image, int x, int y, bool mirror);
    // Angles in degrees, counter-clockwise on the screen.
    virtual void DrawImageRotatedCenter(PineImage* image, int x, int y, float angle, int centerX, int centerY,
                                        const Rect* src = nullptr);
    virtual void DrawImageRotated(PineImage* image, int x, int y, float angle, const Rect* src = nullptr);
    virtual void DrawImageRotatedCenterF(PineImage* image, float x, float y, float angle, float centerX,
                                         float centerY, const Rect* src = nullptr);
    virtual void DrawImageRotatedF(PineImage* image, float x, float y, float angle,
                                   const Rect* src = nullptr);
    virtual void DrawImageTransformSrc(PineImage* image, const Transform& transform, const Rect& src, float x,
                                       float y);
    virtual void DrawImageTransform(PineImage* image, const Transform& transform, float x, float y);
    virtual void DrawTriangleTex(PineImage* image, const PineTriVertex& v1, const PineTriVertex& v2,
                                 const PineTriVertex& v3);
    // Three vertices per triangle.
    virtual void DrawTrianglesTex(PineImage* image, const PineTriVertex* triangles, int count);
    virtual void DrawImageMatrixSrcF(PineImage* image, const Matrix3& matrix, const RectF& src, float x,
                                     float y);
    // The destination rectangle is accepted and not used.
    virtual void DrawImageMatrixRect(PineImage* image, const Matrix3& matrix, const Rect& src,
                                     const Rect& dest, float x, float y);
    virtual void DrawImageMatrixSrc(PineImage* image, const Matrix3& matrix, const Rect& src, float x,
                                    float y);
    virtual void DrawImageMatrix(PineImage* image, const Matrix3& matrix, float x, float y);
    virtual void DrawImageMatrixRectF(PineImage* image, const Matrix3& matrix, const RectF& src,
                                      const RectF& dest, float x, float y);
    virtual void DrawImageWithMask(PineImage* image, PineImage* mask, int x, int y);
    // Selects the render target and sends the world matrix and clip; every draw runs it first.
    virtual void PrepareForDraw();

    // The first cel as a parallelogram whose row pivot below the top keeps its place.
    void DrawImageSkewed(PineImage* image, float x, float y, float shift, float pivot);
    void DrawImageCelTransformRowCol(PineImage* image, const Transform& transform, int row, int column,
                                     float x, float y);

    // False when nothing of the line is left inside the clip rectangle.
    bool ClipLine(float& x1, float& y1, float& x2, float& y2) const;

    // The colour of the 8-character code starting at the '^' at pos; keeps the current alpha.
    Color ColorCode(const std::wstring& text, size_t pos, int oldColor) const;

  protected:
    // A horizontal run of pixels that PolyFill fills, in target coordinates.
    struct Span {
        int y = 0;
        int x = 0;
        int length = 0;
    };
    static constexpr int kMaxSpans = 8192;
    // The spans PolyFill draws for these points with the current translation and clip.
    std::vector<Span> ComputePolySpans(const Point* points, int count) const;

    // The width and height the clip is confined to: the destination's picture or the screen.
    Rect TargetBounds();
    KGraphic* TargetPicture();
    void ApplyImageState(KGraphic* picture);
    void BlitMatrix(KGraphic* picture, const Matrix3& matrix, float sx, float sy, float w, float h, float x,
                    float y);
    void TriangleToEngine(KGraphic* picture, const PineTriVertex* v, const float* rgb);
    void DrawClippedLine(KGraphic* picture, float x1, float y1, float x2, float y2);
    void ApplyFaceState();

    std::list<GraphicsState> savedStates;
    // Nodes of states popped, kept for the pushes to come.
    std::list<GraphicsState> spareStates;
    KBatch* batch = nullptr;
    // The screen context's own image, shared with its copies.
    std::shared_ptr<PineImage> ownedTarget;

  private:
    void InitCommon();
    void MakeScreenContext();

    static PineImage* currentRenderTarget;
};

} // namespace Pine
