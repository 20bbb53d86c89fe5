/*
 * Draws shapes, images and text onto the screen or a render-target image, using a colour, clip,
 * translation and matrix stack that can be pushed and popped. PrepareForDraw comes before the
 * engine calls: it switches the render pass, which all contexts share, then sends the matrix and
 * clip to the window. Image calls reduce to a source rectangle and a matrix that end in
 * BlitMatrix, or to triangles that go through the batch. Text is taken apart in layers: wrapped
 * text into lines, lines into colour runs, runs into embedded images and plain strings.
 */
#include "framework/graphics/Graphics.h"

#include "engine/graphics/KBatch.h"
#include "engine/graphics/KGraphic.h"
#include "engine/system/KMiscTools.h"
#include "engine/system/KRendererFactory.h"
#include "engine/window/KWindow.h"
#include "framework/app/PineAppBase.h"
#include "framework/graphics/PineFont.h"
#include "framework/graphics/PineImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/Utils.h"
#include "engine/text/KTextFace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace Pine {

// The image whose render pass is open now, shared by all contexts; null means that none is. A
// context's destination says where it wants to draw, and PrepareForDraw brings the two into line.
PineImage* Graphics::currentRenderTarget = nullptr;

namespace {

const KMatrix& IdentityMatrix() {
    static const KMatrix identity;
    return identity;
}

KWindow* AppWindow() {
    return gApp ? gApp->GetWindow() : nullptr;
}

KGraphic* PictureOf(PineImage* image) {
    return image ? image->GetKGraphic() : nullptr;
}

Rect WholeImage(PineImage* image) {
    return Rect(0, 0, image->GetWidth(), image->GetHeight());
}

// At least 1, so an image without a grid counts as one column and the cel arithmetic can divide by
// the result.
int Columns(PineImage* image) {
    return std::max(image->GetNumCols(), 1);
}

int Rows(PineImage* image) {
    return std::max(image->GetNumRows(), 1);
}

// Adds the image's current sequence to a cel index and splits it in the image's cel order.
void SplitCel(PineImage* image, int index, int* column, int* row) {
    AnimInfo anim = image->GetAnimInfo();
    // With 4 frames per sequence and sequence 2 current, cel 1 becomes 2 * 4 + 1 = 9.
    if (anim.framesPerSequence > 0)
        index += anim.framesPerSequence * anim.sequenceIndex;
    // Cel 9 of a row-major image with 4 columns is column 1, row 2. In a column-major image with 3
    // rows it is column 3, row 0.
    if (image->GetRowMajor()) {
        *column = index % Columns(image);
        *row = index / Columns(image);
    } else {
        *column = index / Rows(image);
        *row = index % Rows(image);
    }
}

} // namespace

// --- Lifecycle -------------------------------------------------------------------------------

void Graphics::InitCommon() {
    // Each context has a batch of its own. The draws check for null, so a context whose batch
    // could not be made still works for whatever does not need one.
    batch = KRendererFactory::createBatch();
    if (batch)
        batch->allocateVertexBuffer(500, K_BATCH_DYNTL);
}

// A null destination is what PrepareForDraw and TargetBounds read as the screen. The shape calls
// still need a picture to draw through, so target points at a fresh image that ownedTarget keeps
// alive.
void Graphics::MakeScreenContext() {
    destination = nullptr;
    ownedTarget = std::make_shared<PineImage>();
    target = ownedTarget.get();
    clip = Rect(0, 0, gApp ? gApp->GetScreenWidth() : 0, gApp ? gApp->GetScreenHeight() : 0);
}

// Draws onto the image if it has a picture, otherwise onto the screen. The clip starts at the
// screen's size in both cases; ClearClipRect is what sets it to the image's own bounds.
Graphics::Graphics(PineImage* image) {
    InitCommon();
    KGraphic* picture = PictureOf(image);
    if (!picture) {
        MakeScreenContext();
        return;
    }
    destination = target = image;
    clip = Rect(0, 0, gApp ? gApp->GetScreenWidth() : 0, gApp ? gApp->GetScreenHeight() : 0);
    // Only a lost target is made again and cleared. One that is still there keeps its pixels, so a
    // context can be opened to add to an earlier drawing.
    if (picture->isRenderTargetLost()) {
        picture->makeRenderTarget(image->GetWidth(), image->GetHeight(), true, false, false);
        picture->clearRenderTarget();
    }
}

// Unlike the constructor above, this one makes the render target again each time, sets the clip to
// the image's size and turns colour codes on.
Graphics::Graphics(PineImage* image, bool hasAlpha, bool clear) {
    InitCommon();
    colorCodes = true;
    KGraphic* picture = PictureOf(image);
    if (!picture) {
        MakeScreenContext();
        return;
    }
    destination = target = image;
    int width = image->GetWidth(), height = image->GetHeight();
    clip = Rect(0, 0, width, height);
    // Only this image's own open pass is ended (ending a pass that is not open would close
    // another image's); the next draw opens it again.
    if (currentRenderTarget == image) {
        picture->endRenderToTarget();
        currentRenderTarget = nullptr;
    }
    if (!picture->makeRenderTarget(width, height, true, hasAlpha, false))
        KMiscTools::logMessage("Unable create render target (w:%d, h:%d, has_alpha:%d)", width, height,
                               hasAlpha ? 1 : 0);
    if (clear)
        picture->clearRenderTarget();
}

// The copy takes over the drawing state and shares the owned target, but needs its own batch
// because each destructor deletes one. Pushed states stay behind, so the copy starts with nothing
// to pop.
Graphics::Graphics(const Graphics& other) : GraphicsState(other), ownedTarget(other.ownedTarget) {
    InitCommon();
}

Graphics::~Graphics() {
    if (batch) {
        batch->freeBuffer();
        delete batch;
    }
    savedStates.clear();
    spareStates.clear();
    matrices.clear();
}

// The pointer is cleared even if the image no longer has a picture to end the pass on, so the next
// draw to any image begins a new pass.
void Graphics::EndRenderTarget() {
    if (!currentRenderTarget)
        return;
    if (KGraphic* picture = currentRenderTarget->GetKGraphic())
        picture->endRenderToTarget();
    currentRenderTarget = nullptr;
}

// Call this before an image goes away: it keeps currentRenderTarget from pointing at a dead image.
// A pass that belongs to another image stays open.
void Graphics::ForgetImage(PineImage* image) {
    if (image && image == currentRenderTarget)
        EndRenderTarget();
}

// --- State -----------------------------------------------------------------------------------

// Items push and pop a state around each draw, hundreds of times a frame. A popped state's list
// node, and the matrix stack's memory in it, are kept for the next push, which copies over them:
// a fresh node and a fresh copy of the stack cost three allocations and three frees each time.
void Graphics::PushState() {
    if (spareStates.empty()) {
        savedStates.push_back(static_cast<const GraphicsState&>(*this));
        return;
    }
    savedStates.splice(savedStates.end(), spareStates, spareStates.begin());
    savedStates.back() = static_cast<const GraphicsState&>(*this);
}

// A pop without a matching push changes nothing. Only the fields are restored here; the window
// gets the old matrix and clip at the next PrepareForDraw.
void Graphics::PopState() {
    if (savedStates.empty())
        return;
    static_cast<GraphicsState&>(*this) = savedStates.back();
    // Splicing moves the list node itself, so the state in it is neither copied nor freed. It has
    // to come after the restore above, which still reads from the back of savedStates.
    spareStates.splice(spareStates.begin(), savedStates, std::prev(savedStates.end()));
}

// Resets the window's matrix at once, where PopTransform leaves the window alone until the next
// PrepareForDraw.
void Graphics::ClearTransforms() {
    matrices.clear();
    if (KWindow* window = AppWindow())
        window->setWorldMatrix(IdentityMatrix());
}

void Graphics::PopTransform() {
    if (!matrices.empty())
        matrices.pop_back();
}

// Each entry holds the full product with the one below it, so the top alone is the matrix to draw
// with and a pop needs no inverse. Refresh comes first so that the transform can update before its
// matrix is read.
void Graphics::PushTransform(IWorldTransform& transform) {
    transform.Refresh();
    const KMatrix& top = matrices.empty() ? IdentityMatrix() : matrices.back();
    matrices.push_back(transform.GetWorldMatrix() * top);
}

// Replaces the whole stack, not just its top: earlier pushes are gone, and pops meant for them
// then do nothing.
void Graphics::SetTransform(IWorldTransform& transform) {
    ClearTransforms();
    transform.Refresh();
    matrices.push_back(transform.GetWorldMatrix());
}

void Graphics::Translate(int x, int y) {
    translateX += float(x);
    translateY += float(y);
}

void Graphics::TranslateF(float x, float y) {
    translateX += x;
    translateY += y;
}

// The area that can be drawn on. A destination without a picture gives an empty rectangle instead
// of falling back to the screen's size.
Rect Graphics::TargetBounds() {
    if (destination) {
        if (KGraphic* picture = destination->GetKGraphic())
            return Rect(0, 0, int(picture->getWidth()), int(picture->getHeight()));
        return Rect();
    }
    return Rect(0, 0, gApp ? gApp->GetScreenWidth() : 0, gApp ? gApp->GetScreenHeight() : 0);
}

void Graphics::ClearClipRect() {
    clip = TargetBounds();
}

// Starts a new clip in target coordinates, ignoring the current one. The translation is cut to
// whole pixels: with translateX 10.7, an x of 5 becomes 15.
void Graphics::SetClipRect(int x, int y, int width, int height) {
    clip = Rect(x + int(translateX), y + int(translateY), width, height).Intersection(TargetBounds());
}

void Graphics::SetClipRectR(const Rect& rect) {
    SetClipRect(rect.x, rect.y, rect.width, rect.height);
}

// Narrows the current clip, so nested calls can only shrink it. To widen it again, use
// SetClipRect, ClearClipRect or a popped state.
void Graphics::ClipRect(int x, int y, int width, int height) {
    clip = clip.Intersection(Rect(x + int(translateX), y + int(translateY), width, height));
}

void Graphics::ClipRectR(const Rect& rect) {
    ClipRect(rect.x, rect.y, rect.width, rect.height);
}

// Brings the engine in line with this context. It must run before each draw, since another context
// may have drawn in between and left its own pass, matrix and clip behind.
void Graphics::PrepareForDraw() {
    if (destination) {
        KGraphic* picture = destination->GetKGraphic();
        // The pass is already open, so it is begun again only if the target was lost; otherwise
        // consecutive draws to one image share a single pass.
        if (destination == currentRenderTarget) {
            if (picture && picture->isRenderTargetLost())
                picture->beginRenderToTarget();
        } else {
            // The other image's pass has to end before this one begins, as only one is tracked as
            // open.
            if (currentRenderTarget)
                if (KGraphic* open = currentRenderTarget->GetKGraphic())
                    open->endRenderToTarget();
            currentRenderTarget = destination;
            if (picture)
                picture->beginRenderToTarget();
        }
    } else if (currentRenderTarget) {
        // This context draws to the screen, so an open image pass would otherwise catch its
        // output.
        EndRenderTarget();
    }
    KWindow* window = AppWindow();
    if (!window)
        return;
    window->setWorldMatrix(matrices.empty() ? IdentityMatrix() : matrices.back());
    // The window takes edges rather than a size: the right and bottom values are one past the last
    // pixel of the clip.
    window->setClipRect(true, float(clip.x), float(clip.y), float(clip.x + clip.width),
                        float(clip.y + clip.height));
}

// --- Shapes ----------------------------------------------------------------------------------

KGraphic* Graphics::TargetPicture() {
    return PictureOf(target);
}

// Cuts the line to the clip in place and returns false if nothing is left. The ends are ordered
// left to right for the side cuts, then top to bottom for the others, so the caller may get them
// back swapped.
bool Graphics::ClipLine(float& x1, float& y1, float& x2, float& y2) const {
    const float left = float(clip.x), top = float(clip.y);
    const float right = float(clip.x + clip.width), bottom = float(clip.y + clip.height);
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x1 < left) {
        if (x2 < left)
            return false;
        // The line (0,0) to (10,20) with left at 4 has slope 2, so y1 becomes 8. There is no
        // division by zero, because x1 lies left of the edge and x2 does not.
        y1 += (y2 - y1) / (x2 - x1) * (left - x1);
        x1 = left;
    }
    if (x2 >= right) {
        if (x1 >= right)
            return false;
        // The last column inside is right - 1. The line (4,8) to (10,20) with right at 8 gets y2 =
        // 20 + 2 * (7 - 10) = 14 at x 7. y2 is worked out first because it needs the old x2.
        y2 += (y2 - y1) / (x2 - x1) * (right - 1 - x2);
        x2 = right - 1;
    }
    // The cuts below assume that y1 is the upper end, which the ordering by x did not ensure.
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y1 < top) {
        if (y2 < top)
            return false;
        x1 += (x2 - x1) / (y2 - y1) * (top - y1);
        y1 = top;
    }
    if (y2 >= bottom) {
        // Rounding up also rejects a start within the last fraction of a row: with bottom at 100,
        // a y1 of 99.3 is out. The cut would otherwise put y2 at 99, above y1.
        if (std::ceil(y1) >= bottom)
            return false;
        x2 += (x2 - x1) / (y2 - y1) * (bottom - 1 - y2);
        y2 = bottom - 1;
    }
    return true;
}

// Takes target coordinates: the translation must already be in them, as it is in the spans of
// PolyFill and in what DrawLine passes.
void Graphics::DrawClippedLine(KGraphic* picture, float x1, float y1, float x2, float y2) {
    if (!ClipLine(x1, y1, x2, y2))
        return;
    picture->setTextureFiltering(false);
    picture->drawLine(x1, y1, x2, y2, color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f,
                      color.alpha / 255.0f);
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
    KGraphic* picture = TargetPicture();
    if (!picture || color.alpha <= 0)
        return;
    PrepareForDraw();
    DrawClippedLine(picture, float(x1) + translateX, float(y1) + translateY, float(x2) + translateX,
                    float(y2) + translateY);
}

// The right and bottom lines lie at x + width and y + height themselves: a rectangle of 10 by 5 at
// the origin has them at x 10 and y 5.
void Graphics::DrawRect(int x, int y, int width, int height) {
    if (!TargetPicture() || color.alpha <= 0)
        return;
    PrepareForDraw();
    DrawLine(x, y, x + width, y);
    DrawLine(x + width, y, x + width, y + height);
    DrawLine(x + width, y + height, x, y + height);
    DrawLine(x, y + height, x, y);
}

void Graphics::DrawRectR(const Rect& rect) {
    DrawRect(rect.x, rect.y, rect.width, rect.height);
}

void Graphics::FillRect(int x, int y, int width, int height) {
    KGraphic* picture = TargetPicture();
    if (!picture || color.alpha <= 0)
        return;
    PrepareForDraw();
    // The translation is cut to whole pixels here, while DrawLine keeps its fraction. The
    // rectangle is reduced to the clip before its edges are handed on.
    Rect r = Rect(x + int(translateX), y + int(translateY), width, height).Intersection(clip);
    picture->fillRect(float(r.x), float(r.y), float(r.x + r.width), float(r.y + r.height), color.red / 255.0f,
                      color.green / 255.0f, color.blue / 255.0f, color.alpha / 255.0f);
}

void Graphics::FillRectR(const Rect& rect) {
    FillRect(rect.x, rect.y, rect.width, rect.height);
}

// Clearing means filling with opaque black, not making transparent. It goes through FillRect, so
// the translation and the clip apply; the current colour is put back afterwards.
void Graphics::ClearRect(int x, int y, int width, int height) {
    Color saved = color;
    color = Color(0, 0, 0, 255);
    FillRect(x, y, width, height);
    color = saved;
}

void Graphics::ClearRectR(const Rect& rect) {
    ClearRect(rect.x, rect.y, rect.width, rect.height);
}

// Fills the polygon row by row, sampling each row at its pixel centre, y + 0.5. The edges crossing
// that line are kept in a list sorted by x, and the pixels between the first and second, third and
// fourth and so on are inside. The spans come out translated and clipped.
std::vector<Graphics::Span> Graphics::ComputePolySpans(const Point* points, int count) const {
    std::vector<Span> spans;
    if (!points || count < 3)
        return spans;
    struct Edge {
        double x;
        double step;
        int index;
    };
    const double tx = translateX, ty = translateY;
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; i++)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return points[a].y < points[b].y; });
    const double lowest = points[order.front()].y, highest = points[order.back()].y;
    // The first and last rows whose centres lie within the polygon: heights from 10 to 20 give
    // rows 10 to 19. Limiting them to the clip saves walking rows that would not show.
    int y0 = std::max(clip.y, int(std::ceil(lowest - 0.5 + ty)));
    int y1 = std::min(clip.y + clip.height - 1, int(std::floor(highest - 0.5 + ty)));

    std::vector<Edge> active;
    // Edges are known by the index of their first point. Asking for one that is not in the list is
    // allowed: above the clip, edges can end without ever having been added.
    auto removeEdge = [&](int index) {
        auto it = std::find_if(active.begin(), active.end(), [&](const Edge& e) { return e.index == index; });
        if (it != active.end())
            active.erase(it);
    };
    // Edge i runs from point i to the next, the last one back to point 0. Callers add it only when
    // its ends lie on different sides of the row's centre, so the heights differ and the division
    // is valid.
    auto insertEdge = [&](int i, int y) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % count];
        const Point& upper = a.y < b.y ? a : b;
        const Point& lower = a.y < b.y ? b : a;
        double step = double(lower.x - upper.x) / double(lower.y - upper.y);
        // The x where the edge meets this row's centre, not the x of its vertex. An edge from
        // (0,10) to (20,20) has step 2 and starts at x 1 on row 10; one that begins above the clip
        // is entered at the right place too.
        double x = step * (y + 0.5 - upper.y - ty) + upper.x + tx;
        active.push_back(Edge{x, step, i});
    };

    size_t next = 0;
    for (int y = y0; y <= y1; y++) {
        // Takes each vertex once, on the first row whose centre it does not lie below, and looks
        // at the edges to its two neighbours.
        while (next < order.size() && points[order[next]].y + ty <= y + 0.5) {
            int k = order[next++];
            int p = (k + count - 1) % count;
            int n = (k + 1) % count;
            // A neighbour at or above the previous row's centre means that the edge ends here; one
            // below this centre means that it begins. A neighbour between the two centres needs
            // nothing, as that edge crosses no centre.
            if (points[p].y + ty <= y - 0.5)
                removeEdge(p);
            else if (points[p].y + ty > y + 0.5)
                insertEdge(p, y);
            if (points[n].y + ty <= y - 0.5)
                removeEdge(k);
            else if (points[n].y + ty > y + 0.5)
                insertEdge(k, y);
        }
        // Sorted again on each row, because new edges are added at the end and edges of a
        // self-crossing polygon can change places.
        std::sort(active.begin(), active.end(), [](const Edge& a, const Edge& b) { return a.x < b.x; });
        for (size_t j = 0; j + 1 < active.size(); j += 2) {
            // A pixel counts when its centre lies between the edges: from x 1 to x 5 gives pixels
            // 1 to 4, a span of length 4.
            int start = int(std::ceil(active[j].x - 0.5));
            int end = int(std::floor(active[j + 1].x - 0.5));
            start = std::max(start, clip.x);
            end = std::min(end, clip.x + clip.width - 1);
            // Beyond kMaxSpans further spans are dropped, so a very tall or complex shape loses
            // its lower rows.
            if (end >= start && spans.size() < size_t(kMaxSpans))
                spans.push_back(Span{y, start, end - start + 1});
        }
        // Moves each edge to where it meets the next row's centre; adding the step replaces a new
        // intersection for every row.
        for (Edge& e : active)
            e.x += e.step;
    }
    return spans;
}

void Graphics::PolyFill(const Point* points, int count) {
    KGraphic* picture = TargetPicture();
    if (!picture)
        return;
    PrepareForDraw();
    std::vector<Span> spans = ComputePolySpans(points, count);
    ApplyImageState(picture);
    if (color.alpha <= 0)
        return;
    // The spans already contain the translation, so they go to DrawClippedLine as they are. Adding
    // it again would move the fill away from its outline.
    for (const Span& span : spans)
        DrawClippedLine(picture, float(span.x), float(span.y), float(span.x + span.length), float(span.y));
}

// --- Image draws -----------------------------------------------------------------------------

void Graphics::ApplyImageState(KGraphic* picture) {
    if (colorizeImages)
        picture->setBlitColor(color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f,
                              color.alpha / 255.0f);
    else
        picture->setBlitColor(1, 1, 1, 1);
    picture->setBlendMode(int32_t(drawMode));
    picture->setTextureFiltering(linearFilter);
}

// Builds the quad around (0, 0), puts its corners through the matrix and then adds the position. A
// matrix that only moves by half the size therefore places the top left corner at x, y; an
// identity matrix places the centre there.
void Graphics::BlitMatrix(KGraphic* picture, const Matrix3& matrix, float sx, float sy, float w, float h,
                          float x, float y) {
    x += translateX;
    y += translateY;
    ApplyImageState(picture);
    const float* m = matrix.m;
    const float hw = w / 2, hh = h / 2;
    // The corners go clockwise from the top left, the same order in which the source corners are
    // passed below. For a 20 by 10 source moved by (10, 5) and drawn at (100, 50), they run from
    // (100, 50) to (120, 60).
    const float cx[4] = {-hw, hw, hw, -hw};
    const float cy[4] = {-hh, -hh, hh, hh};
    float d[8];
    for (int i = 0; i < 4; i++) {
        d[2 * i] = m[0] * cx[i] + m[1] * cy[i] + m[2] + x;
        d[2 * i + 1] = m[3] * cx[i] + m[4] * cy[i] + m[5] + y;
    }
    picture->blitQuadToQuad(sx, sy, sx + w, sy, sx + w, sy + h, sx, sy + h, d[0], d[1], d[2], d[3], d[4],
                            d[5], d[6], d[7]);
}

void Graphics::DrawImageMatrixRect(PineImage* image, const Matrix3& matrix, const Rect& src, const Rect&,
                                   float x, float y) {
    KGraphic* picture = PictureOf(image);
    if (!picture)
        return;
    PrepareForDraw();
    Rect s = src;
    // In wrap mode 0 the source must not run past the image's right or bottom edge: with x 90 and
    // width 20 in a 100 wide image, 10 columns remain. Other modes keep the full size.
    if (image->GetWrapMode() == 0) {
        if (s.x + s.width > image->GetWidth())
            s.width = image->GetWidth() - s.x;
        if (s.y + s.height > image->GetHeight())
            s.height = image->GetHeight() - s.y;
    }
    if (s.width < 1 || s.height < 1)
        return;
    BlitMatrix(picture, matrix, float(s.x), float(s.y), float(s.width), float(s.height), x, y);
}

void Graphics::DrawImageMatrixRectF(PineImage* image, const Matrix3& matrix, const RectF& src, const RectF&,
                                    float x, float y) {
    KGraphic* picture = PictureOf(image);
    if (!picture)
        return;
    PrepareForDraw();
    RectF s = src;
    if (image->GetWrapMode() == 0) {
        if (s.x + s.width > float(image->GetWidth()))
            s.width = float(image->GetWidth()) - s.x;
        if (s.y + s.height > float(image->GetHeight()))
            s.height = float(image->GetHeight()) - s.y;
    }
    // Written as a negation so that a NaN size is rejected as well. A source smaller than one
    // pixel still draws here, where the whole-pixel variant asks for at least 1.
    if (!(s.width > 0) || !(s.height > 0))
        return;
    BlitMatrix(picture, matrix, s.x, s.y, s.width, s.height, x, y);
}

void Graphics::DrawImageMatrixSrc(PineImage* image, const Matrix3& matrix, const Rect& src, float x,
                                  float y) {
    DrawImageMatrixRect(image, matrix, src, src, x, y);
}

void Graphics::DrawImageMatrix(PineImage* image, const Matrix3& matrix, float x, float y) {
    if (!image)
        return;
    Rect whole = WholeImage(image);
    DrawImageMatrixRect(image, matrix, whole, whole, x, y);
}

void Graphics::DrawImageMatrixSrcF(PineImage* image, const Matrix3& matrix, const RectF& src, float x,
                                   float y) {
    DrawImageMatrixRectF(image, matrix, src, src, x, y);
}

void Graphics::DrawImageFSrc(PineImage* image, float x, float y, const Rect& src) {
    if (!image)
        return;
    Transform t;
    // Makes up for BlitMatrix centring the quad, so that x, y is the top left corner. The half is
    // kept as a fraction: a 15 wide source moves by 7.5.
    t.Translate(float(src.width) * 0.5f, float(src.height) * 0.5f);
    DrawImageMatrixSrc(image, t.GetMatrix(), src, x, y);
}

void Graphics::DrawImageSrc(PineImage* image, int x, int y, const Rect& src) {
    DrawImageFSrc(image, float(x), float(y), src);
}

void Graphics::DrawImage(PineImage* image, int x, int y) {
    if (!image)
        return;
    DrawImageFSrc(image, float(x), float(y), WholeImage(image));
}

void Graphics::DrawImageF(PineImage* image, float x, float y) {
    if (!image)
        return;
    DrawImageFSrc(image, x, y, WholeImage(image));
}

void Graphics::DrawImageFSrcF(PineImage* image, float x, float y, const RectF& src) {
    if (!image)
        return;
    Transform t;
    t.Translate(src.width * 0.5f, src.height * 0.5f);
    DrawImageMatrixSrcF(image, t.GetMatrix(), src, x, y);
}

void Graphics::DrawImageStretchedSrc(PineImage* image, const Rect& dest, const Rect& src) {
    if (!image)
        return;
    Transform t;
    // A 50 wide source in a 100 wide destination gives the factor 2. The move below uses half the
    // destination, not half the source, because that is the size that ends up on the target.
    if (dest.width != src.width || dest.height != src.height)
        t.Scale(float(dest.width) / float(src.width), float(dest.height) / float(src.height));
    t.Translate(float(dest.width) * 0.5f, float(dest.height) * 0.5f);
    DrawImageMatrixRect(image, t.GetMatrix(), src, dest, float(dest.x), float(dest.y));
}

void Graphics::DrawImageStretched(PineImage* image, int x, int y, int width, int height) {
    if (!image)
        return;
    DrawImageStretchedSrc(image, Rect(x, y, width, height), WholeImage(image));
}

void Graphics::DrawImageMirrorStretched(PineImage* image, const Rect& dest, const Rect& src, bool mirror) {
    if (!mirror) {
        DrawImageStretchedSrc(image, dest, src);
        return;
    }
    if (!image)
        return;
    Transform t;
    // The quad is centred on zero, so turning x round swaps left and right without moving it off
    // its place.
    t.Scale(-1, 1);
    if (dest.width != src.width || dest.height != src.height)
        t.Scale(float(dest.width) / float(src.width), float(dest.height) / float(src.height));
    // Halves are whole numbers here: a destination 15 wide moves by 7, where the unmirrored draw
    // moves by 7.5.
    t.Translate(float(dest.width / 2), float(dest.height / 2));
    DrawImageMatrixRect(image, t.GetMatrix(), src, dest, float(dest.x), float(dest.y));
}

void Graphics::DrawImageMirror(PineImage* image, int x, int y, bool mirror) {
    if (!image)
        return;
    DrawImageMirrorStretched(image, Rect(x, y, image->GetWidth(), image->GetHeight()), WholeImage(image),
                             mirror);
}

void Graphics::DrawImageMirrorSrc(PineImage* image, int x, int y, const Rect& src, bool mirror) {
    if (!image)
        return;
    DrawImageMirrorStretched(image, Rect(x, y, image->GetWidth(), image->GetHeight()), src, mirror);
}

void Graphics::DrawImageRotatedCenterF(PineImage* image, float x, float y, float angle, float centerX,
                                       float centerY, const Rect* src) {
    if (!image)
        return;
    // A null src stands for the whole image. The half sizes below are whole numbers, so an odd
    // source 15 wide moves by 7.
    Rect s = src ? *src : WholeImage(image);
    Transform t;
    t.Translate(centerX, centerY);
    t.RotateDeg(angle);
    t.Translate(-centerX, -centerY);
    t.Translate(float(s.width / 2), float(s.height / 2));
    DrawImageMatrixSrc(image, t.GetMatrix(), s, x, y);
}

void Graphics::DrawImageRotatedCenter(PineImage* image, int x, int y, float angle, int centerX, int centerY,
                                      const Rect* src) {
    DrawImageRotatedCenterF(image, float(x), float(y), angle, float(centerX), float(centerY), src);
}

void Graphics::DrawImageRotatedF(PineImage* image, float x, float y, float angle, const Rect* src) {
    if (!image)
        return;
    Rect s = src ? *src : WholeImage(image);
    // The centre is the middle of the source with its fraction kept, 7.5 for a width of 15. The
    // rectangle already chosen is passed on, so both methods work from the same one.
    DrawImageRotatedCenterF(image, x, y, angle, float(s.width) * 0.5f, float(s.height) * 0.5f, &s);
}

void Graphics::DrawImageRotated(PineImage* image, int x, int y, float angle, const Rect* src) {
    DrawImageRotatedF(image, float(x), float(y), angle, src);
}

// The transform acts on a quad centred on zero and no half size is added, so x, y is where the
// middle of the source goes under an identity transform, not its top left corner.
void Graphics::DrawImageTransformSrc(PineImage* image, const Transform& transform, const Rect& src, float x,
                                     float y) {
    Transform copy = transform;
    DrawImageMatrixSrc(image, copy.GetMatrix(), src, x, y);
}

void Graphics::DrawImageTransform(PineImage* image, const Transform& transform, float x, float y) {
    if (!image)
        return;
    DrawImageTransformSrc(image, transform, WholeImage(image), x, y);
}

// --- Cels --------------------------------------------------------------------------------------

void Graphics::DrawImageCel(PineImage* image, int x, int y, int cel) {
    DrawImageCelF(image, float(x), float(y), cel);
}

void Graphics::DrawImageCelF(PineImage* image, float x, float y, int cel) {
    if (!image || cel < 0)
        return;
    int column, row;
    // SplitCel adds the image's current sequence, so cel counts from the start of that sequence
    // and not from the start of the sheet.
    SplitCel(image, cel, &column, &row);
    DrawImageFSrc(image, x, y, image->GetCelRect(column, row));
}

void Graphics::DrawImageCelColRow(PineImage* image, int x, int y, int column, int row) {
    if (!image)
        return;
    DrawImageFSrc(image, float(x), float(y), image->GetCelRect(column, row));
}

void Graphics::DrawImageCelStretchedColRow(PineImage* image, const Rect& dest, int column, int row) {
    if (!image)
        return;
    DrawImageStretchedSrc(image, dest, image->GetCelRect(column, row));
}

void Graphics::DrawImageCelStretched(PineImage* image, const Rect& dest, int cel) {
    if (!image || cel < 0)
        return;
    // Counts along the rows and adds no sequence, unlike DrawImageCelF: cel 5 of an image with 4
    // columns is column 1, row 1.
    DrawImageCelStretchedColRow(image, dest, cel % Columns(image), cel / Columns(image));
}

// src is measured from the corner of the cel. In a 100 by 60 image with 4 columns and 3 rows,
// column 2, row 1 and a src at (3, 2) start at (53, 22). A cel outside the grid draws nothing.
void Graphics::DrawImageCelSrc(PineImage* image, const Rect& dest, const Rect& src, int column, int row) {
    if (!image || column < 0 || row < 0 || column >= Columns(image) || row >= Rows(image))
        return;
    Rect s(column * (image->GetWidth() / Columns(image)) + src.x,
           row * (image->GetHeight() / Rows(image)) + src.y, src.width, src.height);
    DrawImageStretchedSrc(image, dest, s);
}

void Graphics::DrawImageAnim(PineImage* image, int x, int y, int timeMs) {
    if (!image)
        return;
    DrawImageFSrc(image, float(x), float(y), image->GetAnimCelRect(timeMs));
}

void Graphics::DrawImageCelTransform(PineImage* image, const Transform& transform, float x, float y,
                                     int timeMs) {
    if (!image)
        return;
    int column, row;
    SplitCel(image, image->GetAnimCel(timeMs), &column, &row);
    // Mind the order: this method takes the row before the column, while SplitCel gives the column
    // first.
    DrawImageCelTransformRowCol(image, transform, row, column, x, y);
}

void Graphics::DrawImageCelTransformRowCol(PineImage* image, const Transform& transform, int row, int column,
                                           float x, float y) {
    if (!image || row < 0 || column < 0 || row >= Rows(image) || column >= Columns(image))
        return;
    int celWidth = image->GetWidth() / Columns(image);
    int celHeight = image->GetHeight() / Rows(image);
    // An odd cel centred on a whole position would have its edges on half pixels: 15 wide runs
    // from -7.5 to 7.5. The extra half moves them to -7 and 8 when the transform is an identity.
    if (celWidth % 2 != 0)
        x += 0.5f;
    if (celHeight % 2 != 0)
        y += 0.5f;
    DrawImageTransformSrc(image, transform, Rect(column * celWidth, row * celHeight, celWidth, celHeight), x,
                          y);
}

// --- Boxes and triangles ---------------------------------------------------------------------

void Graphics::DrawImageBoxSrc(const Rect& src, const Rect& dest, PineImage* image) {
    // Cuts the source into three by three equal parts and lays them out so that the corners keep
    // their size while the middle parts stretch to fill the destination.
    if (src.width <= 0 || src.height <= 0 || !image)
        return;
    PrepareForDraw();
    const float cw = float(src.width) / 3, ch = float(src.height) / 3;
    // A source 30 wide in a destination 100 wide at 0 gives the columns 0, 10, 90 and 100: the
    // outer ones stay 10 wide and the middle one grows from 10 to 80.
    const float dx[4] = {float(dest.x), dest.x + cw, dest.x + dest.width - cw, float(dest.x + dest.width)};
    const float dy[4] = {float(dest.y), dest.y + ch, dest.y + dest.height - ch, float(dest.y + dest.height)};
    // Texture coordinates over the whole image, as the triangle draw reads them, so a box from
    // any cel of a grid shows that cel.
    const float iw = float(std::max(image->GetWidth(), 1)), ih = float(std::max(image->GetHeight(), 1));
    const float su[4] = {src.x / iw, (src.x + cw) / iw, (src.x + src.width - cw) / iw,
                         (src.x + src.width) / iw};
    const float sv[4] = {src.y / ih, (src.y + ch) / ih, (src.y + src.height - ch) / ih,
                         (src.y + src.height) / ih};
    // Nine cells of two triangles with three corners each make 54 vertices; DrawTrianglesTex
    // counts triangles, so it is told 18.
    PineTriVertex triangles[54];
    int n = 0;
    // Opaque white corners leave the colouring to DrawTrianglesTex, which applies the current
    // colour when colorizeImages is on.
    auto vertex = [](float x, float y, float u, float v) { return PineTriVertex{x, y, u, v, 0xFFFFFFFF}; };
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            PineTriVertex tl = vertex(dx[c], dy[r], su[c], sv[r]);
            PineTriVertex tr = vertex(dx[c + 1], dy[r], su[c + 1], sv[r]);
            PineTriVertex bl = vertex(dx[c], dy[r + 1], su[c], sv[r + 1]);
            PineTriVertex br = vertex(dx[c + 1], dy[r + 1], su[c + 1], sv[r + 1]);
            // The two triangles of a cell share the diagonal from its top right to its bottom left
            // corner.
            triangles[n++] = tl, triangles[n++] = tr, triangles[n++] = bl;
            triangles[n++] = bl, triangles[n++] = tr, triangles[n++] = br;
        }
    DrawTrianglesTex(image, triangles, 18);
}

void Graphics::DrawImageBox(const Rect& dest, PineImage* image) {
    if (!image)
        return;
    DrawImageBoxSrc(Rect(0, 0, image->GetCelWidth(), image->GetCelHeight()), dest, image);
}

namespace {

// Where a spliced picture's triangle lies in its first texture: a picture loaded spliced keeps
// its pixels in pieces, each at its own place in a texture (the whole picture usually in one
// piece moved by a border texel, plus thin copies of its edges). A triangle inside one piece of
// the first texture is that piece's offset away from its place in the picture.
bool OffsetInFirstTexture(KGraphic* picture, const float* tu, const float* tv, float* dx, float* dy) {
    // Texture coordinates come in as picture pixels, not as fractions. The pieces are rectangles,
    // so a triangle lies inside one when its smallest and largest coordinates do.
    const float minU = std::min({tu[0], tu[1], tu[2]}), maxU = std::max({tu[0], tu[1], tu[2]});
    const float minV = std::min({tv[0], tv[1], tv[2]}), maxV = std::max({tv[0], tv[1], tv[2]});
    const KSplice* splices = picture->getSplices();
    for (int32_t i = 0; i < picture->getSpliceCount(); i++) {
        const KSplice& s = splices[i];
        // The first matching piece wins. One that starts at 0 in the picture and at 1 in the
        // texture gives an offset of 1, which the caller adds to each coordinate.
        if (s.texture == 0 && minU >= s.srcX1 && maxU <= s.srcX2 && minV >= s.srcY1 && maxV <= s.srcY2) {
            *dx = s.texX - s.srcX1;
            *dy = s.texY - s.srcY1;
            return true;
        }
    }
    return false;
}

} // namespace

// Sends one triangle on its way. If there is a batch, it must be open on this picture when this is
// called, and it is open again on return, whichever way the triangle was drawn.
void Graphics::TriangleToEngine(KGraphic* picture, const PineTriVertex* v, const float* rgb) {
    const float w = picture->getWidth(), h = picture->getHeight();
    // Fractions of the picture become pixels: u 0.5 in a 200 wide picture is 100.
    float tu[3] = {v[0].u * w, v[1].u * w, v[2].u * w};
    float tv[3] = {v[0].v * h, v[1].v * h, v[2].v * h};
    const float x[3] = {v[0].x + translateX, v[1].x + translateX, v[2].x + translateX};
    const float y[3] = {v[0].y + translateY, v[1].y + translateY, v[2].y + translateY};
    if (picture->isSpliced()) {
        float dx = 0, dy = 0;
        if (!batch || !OffsetInFirstTexture(picture, tu, tv, &dx, &dy)) {
            // Across pieces or textures: the picture draws it piece by piece at once, so what
            // the batch holds goes first to keep the order.
            if (batch)
                batch->endBatch();
            // The last corner is given twice, which makes a quad that covers just the triangle.
            // The corner colours in rgb are not used this way; the picture's blit colour tints it.
            picture->blitQuadToQuad(tu[0], tv[0], tu[1], tv[1], tu[2], tv[2], tu[2], tv[2], x[0], y[0], x[1],
                                    y[1], x[2], y[2], x[2], y[2]);
            // Opened again so that later triangles can be added and the caller's endBatch finds a
            // batch to end.
            if (batch)
                batch->beginBatch(picture);
            return;
        }
        for (int i = 0; i < 3; i++)
            tu[i] += dx, tv[i] += dy;
    }
    if (!batch)
        return;
    batch->blitPerspectiveTriangleColored(tu[0], tv[0], tu[1], tv[1], tu[2], tv[2], x[0], y[0], 0, 1, rgb[0],
                                          rgb[1], rgb[2], x[1], y[1], 0, 1, rgb[3], rgb[4], rgb[5], x[2],
                                          y[2], 0, 1, rgb[6], rgb[7], rgb[8]);
}

namespace {

// A colour byte as a fraction of 255, worked out once for every byte: the same quotients as
// dividing each time, without a division for each channel of each vertex.
struct ByteFractions {
    float of[256];
    ByteFractions() {
        for (int i = 0; i < 256; i++)
            of[i] = float(i) / 255.0f;
    }
};

const ByteFractions byteFractions;

float ByteFraction(uint32_t byte) {
    // The mask lets callers pass a colour that is only shifted: 0x80FF4000 >> 16 is 0x80FF, and
    // its low byte FF gives 1.
    return byteFractions.of[byte & 0xFF];
}

// Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; rgb gets nine values, three for
// each corner. Alpha is left out, so callers that need it must pass it separately.
void VertexRgb(const PineTriVertex* v, float* rgb) {
    for (int i = 0; i < 3; i++) {
        rgb[3 * i] = ByteFraction(v[i].color >> 16);
        rgb[3 * i + 1] = ByteFraction(v[i].color >> 8);
        rgb[3 * i + 2] = ByteFraction(v[i].color);
    }
}

} // namespace

void Graphics::DrawTriangleTex(PineImage* image, const PineTriVertex& v1, const PineTriVertex& v2,
                               const PineTriVertex& v3) {
    if (!image)
        return;
    PrepareForDraw();
    KGraphic* picture = image->GetKGraphic();
    if (!picture)
        return;
    // The transparency of this draw comes from the blit colour set here. The alpha of the three
    // corners plays no part, unlike in DrawTrianglesTex.
    ApplyImageState(picture);
    const PineTriVertex v[3] = {v1, v2, v3};
    float rgb[9];
    VertexRgb(v, rgb);
    if (batch)
        batch->beginBatch(picture);
    TriangleToEngine(picture, v, rgb);
    if (batch)
        batch->endBatch();
}

// count is in triangles, so the array must hold three times as many vertices. Each triangle gets a
// tint from its first corner and the current colour, and the batch takes them in runs, in the
// order given.
void Graphics::DrawTrianglesTex(PineImage* image, const PineTriVertex* triangles, int count) {
    if (!image || !triangles)
        return;
    PrepareForDraw();
    KGraphic* picture = image->GetKGraphic();
    if (!picture)
        return;
    // The factor for each vertex colour: the current colour when colorizing, otherwise white,
    // which leaves the vertex colours as they are.
    float base[4] = {1, 1, 1, 1};
    if (colorizeImages) {
        base[0] = color.red / 255.0f, base[1] = color.green / 255.0f;
        base[2] = color.blue / 255.0f, base[3] = color.alpha / 255.0f;
    }
    picture->setBlendMode(int32_t(drawMode));
    picture->setTextureFiltering(linearFilter);
    if (batch) {
        batch->beginBatch(picture);
        // Handed over in runs: one call for a run, where each triangle took a chain of calls.
        const float w = picture->getWidth(), h = picture->getHeight();
        const bool spliced = picture->isSpliced();
        constexpr int kRun = 64;
        KBatchTriangle run[kRun];
        int held = 0;
        // Particles hand over two triangles a quad, all six corners of one colour: a triangle of
        // the last one's colour takes its tint and corner colours as they are.
        float tint[4] = {}, rgb[9] = {};
        bool known = false;
        uint32_t last = 0;
        for (int i = 0; i < count; i++) {
            const PineTriVertex* v = triangles + 3 * i;
            // A triangle with three fully transparent corners is skipped before any work is spent
            // on it. One visible corner is enough to keep it.
            if ((v[0].color >> 24) == 0 && (v[1].color >> 24) == 0 && (v[2].color >> 24) == 0)
                continue;
            // Filled in place. The slot counts only once held is raised, so leaving the loop body
            // early simply lets the next triangle overwrite it.
            KBatchTriangle& t = run[held];
            const uint32_t c = v[0].color;
            if (!known || c != last || v[1].color != c || v[2].color != c) {
                tint[0] = ByteFraction(c >> 16) * base[0];
                tint[1] = ByteFraction(c >> 8) * base[1];
                tint[2] = ByteFraction(c) * base[2];
                // The tint's alpha is that of the first corner times the current one: 0x80 with a
                // current alpha of 0.5 gives about 0.25.
                tint[3] = ByteFraction(c >> 24) * base[3];
                VertexRgb(v, rgb);
                // Known only while all three corners share it.
                known = v[1].color == c && v[2].color == c;
                last = c;
            }
            std::memcpy(t.tint, tint, sizeof tint);
            std::memcpy(t.rgb, rgb, sizeof rgb);
            for (int k = 0; k < 3; k++) {
                // The same scaling and translation as in TriangleToEngine; a change to one must be
                // made to the other, or the two paths draw in different places.
                t.u[k] = v[k].u * w;
                t.v[k] = v[k].v * h;
                t.x[k] = v[k].x + translateX;
                t.y[k] = v[k].y + translateY;
            }
            if (spliced) {
                float dx = 0, dy = 0;
                if (!OffsetInFirstTexture(picture, t.u, t.v, &dx, &dy)) {
                    // Across pieces: drawn on its own, after the run before it.
                    if (held)
                        batch->addTintedTriangles(picture, run, held);
                    held = 0;
                    // Triangles in a run carry their tint with them, but this path draws with the
                    // picture's own colour, so the tint is set there first.
                    picture->setBlitColor(t.tint[0], t.tint[1], t.tint[2], t.tint[3]);
                    // The untouched vertices go in, because TriangleToEngine scales and translates
                    // them itself; those in t have been through that already.
                    TriangleToEngine(picture, v, t.rgb);
                    continue;
                }
                for (int k = 0; k < 3; k++)
                    t.u[k] += dx, t.v[k] += dy;
            }
            // Handed over when full: 150 visible triangles go out as 64, 64 and, after the loop,
            // 22.
            if (++held == kRun) {
                batch->addTintedTriangles(picture, run, held);
                held = 0;
            }
        }
        if (held)
            batch->addTintedTriangles(picture, run, held);
        batch->endBatch();
        return;
    }
    // Without a batch only the pieces of a spliced picture draw, each at once.
    for (int i = 0; i < count; i++) {
        const PineTriVertex* v = triangles + 3 * i;
        if ((v[0].color >> 24) == 0 && (v[1].color >> 24) == 0 && (v[2].color >> 24) == 0)
            continue;
        const uint32_t c = v[0].color;
        picture->setBlitColor(ByteFraction(c >> 16) * base[0], ByteFraction(c >> 8) * base[1],
                              ByteFraction(c) * base[2], ByteFraction(c >> 24) * base[3]);
        float rgb[9];
        VertexRgb(v, rgb);
        // With no batch, TriangleToEngine sends a spliced picture straight to the quad blit and
        // returns without drawing for other pictures.
        TriangleToEngine(picture, v, rgb);
    }
}

// Slants the image: the top edge moves by shift, and the line at height pivot stays where it is.
// With shift 6, pivot 20 and a cel 30 high, the top moves 6 right and the bottom 3 left.
void Graphics::DrawImageSkewed(PineImage* image, float x, float y, float shift, float pivot) {
    if (!image)
        return;
    const float cw = float(image->GetCelWidth()), ch = float(image->GetCelHeight());
    float top = shift, bottom;
    // At pivot 0 the formula below would divide by zero. The top then stays fixed and shift is the
    // slant per pixel of height: 0.5 over 30 rows moves the bottom 15 left.
    if (pivot == 0) {
        top = 0;
        bottom = -shift * ch;
    } else {
        bottom = -shift * (ch - pivot) / pivot;
    }
    // The share of the image's height that one cel takes, so only the first row of cels shows: 30
    // of 120 gives 0.25.
    const float v1 = ch / float(std::max(image->GetHeight(), 1));
    const PineTriVertex tl{x + top, y, 0, 0, 0xFFFFFFFF};
    const PineTriVertex tr{x + cw + top, y, 1, 0, 0xFFFFFFFF};
    const PineTriVertex bl{x + bottom, y + ch, 0, v1, 0xFFFFFFFF};
    const PineTriVertex br{x + cw + bottom, y + ch, 1, v1, 0xFFFFFFFF};
    const PineTriVertex triangles[6] = {tl, tr, bl, bl, br, tr};
    DrawTrianglesTex(image, triangles, 2);
}

void Graphics::DrawImageWithMask(PineImage* image, PineImage* mask, int x, int y) {
    KGraphic* picture = PictureOf(image);
    KGraphic* maskPicture = PictureOf(mask);
    if (!picture || !maskPicture)
        return;
    PrepareForDraw();
    const int width = image->GetWidth(), height = image->GetHeight();
    if (width <= 0 || height <= 0)
        return;
    // Set here instead of through ApplyImageState because the picture keeps its own colours even
    // when colorizeImages is on. The mask needs the same filtering for its edges to match the
    // picture's.
    picture->setBlitColor(1, 1, 1, 1);
    picture->setBlendMode(int32_t(drawMode));
    picture->setTextureFiltering(linearFilter);
    maskPicture->setTextureFiltering(linearFilter);
    const float left = float(x) + translateX, top = float(y) + translateY;
    picture->stretchRectWithMask(0, 0, float(width), float(height), maskPicture, 0, 0,
                                 float(mask->GetWidth()), float(mask->GetHeight()), left, top,
                                 left + float(width), top + float(height), false, false);
}

// --- Text --------------------------------------------------------------------------------------

namespace {

// An embedded image by resource id; an unknown id is logged and gives none.
SharedItemRef<PineImage> EmbeddedImage(const std::wstring& id) {
    ResourceManager* resources = gApp ? gApp->GetResourceManager() : nullptr;
    if (!resources)
        return SharedItemRef<PineImage>();
    // The exception stops here, so a wrong id inside a text costs only its image and the rest of
    // the text still draws.
    try {
        return resources->GetImageThrow(id);
    } catch (const ResourceManagerException& error) {
        KMiscTools::logMessage("Pine::Graphics::DrawStringWithImages: WARNING : %s", error.what());
        return SharedItemRef<PineImage>();
    }
}

// The text in the encoding the face lays out multi-line text in, terminated.
std::string EncodeForFace(KTextFace* face, const std::wstring& text) {
    std::string bytes;
    switch (face->getEncoding()) {
    case K_UTF16: {
        std::u16string units = PineFont::ToUtf16(text);
        // The size is in bytes and takes in the terminating unit: two characters give 6 bytes.
        bytes.assign(reinterpret_cast<const char*>(units.c_str()), (units.size() + 1) * sizeof(char16_t));
        break;
    }
    case K_UTF8:
        bytes = NarrowString(text);
        break;
    default:
        // The other encodings get one byte per character, and anything above 255 becomes a
        // question mark.
        for (wchar_t c : text)
            bytes.push_back(c < 256 ? char(c) : '?');
        break;
    }
    // Ends the one-byte and UTF-8 texts; the UTF-16 text already has its own terminator and just
    // gets a spare byte.
    bytes.push_back('\0');
    return bytes;
}

// The width of plain text as the face measures it.
int FaceWidth(PineFont* font, const std::wstring& text) {
    KTextFace* face = font->GetTextFace();
    if (!face)
        return -1;
    std::u16string units = PineFont::ToUtf16(text);
    return int(face->getStringWidth(reinterpret_cast<const char*>(units.c_str()), 0, 1, K_UTF16));
}

// Anything that is not a hex digit counts as 0, so a mistyped colour code still yields a colour.
int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return 0;
}

} // namespace

// The face belongs to the font, and other contexts may draw with the same font, so colour and
// blend mode are set again before each text draw.
void Graphics::ApplyFaceState() {
    KTextFace* face = font ? font->GetTextFace() : nullptr;
    if (!face)
        return;
    face->setColor(color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f, color.alpha / 255.0f);
    face->setBlendMode(int32_t(drawMode));
}

// pos is at the opening caret and the caller makes sure that the whole code follows. "^FF8000^"
// gives red 255, green 128, blue 0; "^oldclr^" gives the RGB of oldColor. The alpha stays the
// current one, so faded text remains faded across codes.
Color Graphics::ColorCode(const std::wstring& text, size_t pos, int oldColor) const {
    Color result(0, 0, 0, color.alpha);
    if (text.compare(pos + 1, 6, L"oldclr") == 0) {
        Color old(oldColor);
        result.red = old.red, result.green = old.green, result.blue = old.blue;
    } else if (text[pos + 1] != L'o') {
        int digits[6];
        for (int k = 0; k < 6; k++)
            digits[k] = HexDigit(text[pos + 1 + size_t(k)]);
        result.red = digits[0] * 16 + digits[1];
        result.green = digits[2] * 16 + digits[3];
        result.blue = digits[4] * 16 + digits[5];
    }
    return result;
}

int Graphics::DrawString(const std::wstring& text, int x, int y) {
    if (!font)
        return 0;
    KTextFace* face = font->GetTextFace();
    if (text.empty() || !face)
        return 0;
    PrepareForDraw();
    ApplyFaceState();
    int width = font->StringWidth(text);
    if (font->GetHeight() <= 0 || width <= 0)
        return 0;
    std::u16string units = PineFont::ToUtf16(text);
    face->drawStringF(reinterpret_cast<const char*>(units.c_str()), float(x) + translateX,
                      float(y) + translateY, 0, 1, K_UTF16);
    return width;
}

// Draws text in which "|id|" stands for an embedded image. Plain stretches go to DrawString, and
// advance collects the widths so that each part starts where the last one ended.
void Graphics::DrawStringWithImages(const std::wstring& text, int x, int y) {
    if (!font)
        return;
    std::wstring segment;
    int advance = 0;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != L'|') {
            segment.push_back(text[i]);
            continue;
        }
        if (!segment.empty()) {
            DrawString(segment, x + advance, y);
            advance += FaceWidth(font, segment);
            segment.clear();
        }
        size_t close = text.find(L'|', i + 1);
        std::wstring id =
            text.substr(i + 1, close == std::wstring::npos ? std::wstring::npos : close - i - 1);
        SharedItemRef<PineImage> image = EmbeddedImage(id);
        if (image) {
            // Centred on the font's height: an image 12 high in a font 20 high sits 4 lower, and a
            // taller one reaches above y.
            DrawImage(image.GetObject(), x + advance, y + (font->GetHeight() - image->GetHeight()) / 2);
            advance += image->GetWidth();
        }
        // Without a closing bar, the whole rest was taken as the id, so no text is left to draw.
        if (close == std::wstring::npos)
            return;
        i = close;
    }
    DrawString(segment, x + advance, y);
}

// Draws or measures part of one line with its colour codes. Justification 0 centres it in width, 1
// sets it to the right and other values to the left. The return value is the width of the text,
// whether drawn or not.
int Graphics::DrawStringJustified(const std::wstring& text, int x, int y, int width, int justification,
                                  bool draw, int first, int length, int oldColor) {
    if (!font)
        return 0;
    PrepareForDraw();
    // Fixed before any code changes the colour, so "^oldclr^" leads back to the colour in use at
    // the start.
    if (oldColor == -1)
        oldColor = color.ToInt();
    if (draw && (justification == 0 || justification == 1)) {
        // Measures first, with draw off, which also keeps the call from recursing again. Text 60
        // wide in a width of 200 moves right by 70 when centred and by 140 when set to the right.
        int measured = DrawStringJustified(text, x, y, width, -1, false, first, length, oldColor);
        x += justification == 0 ? (width - measured) / 2 : width - measured;
    }
    const int size = int(text.size());
    first = std::clamp(first, 0, size);
    int end = first + length;
    // A negative length means up to the end of the text, and a too large one is cut back to it.
    if (length < 0 || end > size)
        end = size;
    std::wstring segment;
    int advance = 0;
    for (int i = first; i < end;) {
        wchar_t c = text[size_t(i)];
        if (c == L'\r') {
            // Texts made for "\r\n" line ends: the return has no glyph to draw.
            i++;
        } else if (c != L'^' || !colorCodes) {
            segment.push_back(c);
            i++;
        } else if (i + 1 < end && text[size_t(i) + 1] == L'^') {
            // A doubled caret stands for one that is drawn.
            segment.push_back(L'^');
            i += 2;
        } else {
            // A code takes 8 characters, both carets included. If fewer are left in the range, the
            // text ends here and the unfinished code is not drawn.
            if (i > end - 8)
                break;
            Color code = ColorCode(text, size_t(i), oldColor);
            if (draw) {
                DrawStringWithImages(segment, x + advance, y);
                // Changed only after the stretch before the code has been drawn in the old colour.
                // It stays changed on return, which lets a colour begun on one wrapped line carry
                // on into the next; callers that mind must restore it.
                color = code;
            }
            advance += font->StringWidth(segment);
            segment.clear();
            i += 8;
        }
    }
    if (draw)
        DrawStringWithImages(segment, x + advance, y);
    return advance + font->StringWidth(segment);
}

// Codes work here even when the context has them switched off, and that setting is restored
// afterwards. The width of -1 is harmless because left-justified text does not read it.
int Graphics::DrawColorCodedString(const std::wstring& text, int x, int y, int oldColor) {
    if (!font)
        return 0;
    PrepareForDraw();
    bool saved = colorCodes;
    colorCodes = true;
    int width = DrawStringJustified(text, x, y, -1, -1, true, 0, -1, oldColor);
    colorCodes = saved;
    return width;
}

void Graphics::DrawStringBoxed(const std::wstring& text, int x, int y) {
    KTextFace* face = font ? font->GetTextFace() : nullptr;
    if (!face || text.empty())
        return;
    PrepareForDraw();
    ApplyFaceState();
    std::u16string units = PineFont::ToUtf16(text);
    face->drawStringClippedF(reinterpret_cast<const char*>(units.c_str()), float(x) + translateX,
                             float(y) + translateY, float(x + int(translateX) + font->StringWidth(text)),
                             float(y + int(translateY) + font->GetAscent()), 0, 0, 0, -1, nullptr, nullptr,
                             K_UTF16);
}

int Graphics::DrawStringMultiline(const std::wstring& text, int x, int y, int width, int lineSpacing,
                                  int justification, bool draw) {
    if (!font)
        return 0;
    PrepareForDraw();
    KTextFace* face = font->GetTextFace();
    if (!face)
        return 0;
    // The spacing is a setting of the shared face, so it is put back at the end for whoever uses
    // the font next.
    const float savedSpacing = face->getLineSpacing();
    face->setLineSpacing(float(lineSpacing == -1 ? font->GetAscent() : lineSpacing));
    ApplyFaceState();
    // Must live until the last use of params, which only points into it.
    std::string bytes = EncodeForFace(face, text);
    KTextMultilineParams params;
    params.text = bytes.c_str();
    params.x1 = x;
    params.x2 = x + width;
    params.y = y;
    params.style = justification == 1 ? K_TEXT_RIGHT : justification == 0 ? K_TEXT_CENTER : K_TEXT_LEFT;
    params.spacing = 0;
    params.lineHeight = -1;
    int height = face->getMultilineHeight(params);
    if (draw) {
        // The height was measured without the translation; only the draw needs real target
        // coordinates, cut to whole pixels.
        params.x1 = x + int(translateX);
        params.x2 = x + width + int(translateX);
        params.y = y + int(translateY);
        face->drawMultiline(params);
    }
    face->setLineSpacing(savedSpacing);
    return height + font->GetAscent();
}

int Graphics::GetMultilineHeight(const std::wstring& text, int width, int lineSpacing, int justification) {
    if (!font)
        return 0;
    return DrawStringMultiline(text, 0, 0, width, lineSpacing, justification, false);
}

int Graphics::GetMultilineHeightR(const std::wstring& text, const Rect& rect, int lineSpacing,
                                  int justification) {
    if (!font)
        return 0;
    return DrawStringMultiline(text, rect.x, rect.y, rect.width, lineSpacing, justification, false);
}

// Breaks the text into lines by adding up character widths and going back to the last space once a
// line is too wide. Each line goes to DrawStringJustified, and the result is the height used. The
// colour may change from line to line and is restored at the end.
int Graphics::DrawStringWordWrapped(const Rect& rect, const std::wstring& text, int lineSpacing,
                                    int justification, bool draw) {
    if (!font)
        return 0;
    const Color saved = color;
    int oldColor = color.ToInt();
    // -1 would read as "the colour at the start" further down.
    if ((unsigned(oldColor) >> 24) == 0xFF)
        oldColor &= 0x00FFFFFF;
    // The distance from the top of the rectangle to the y at which the first line is drawn.
    int lineOffset = font->GetAscent() - font->GetLeading();
    if (lineSpacing == -1)
        lineSpacing = font->GetLineHeight();

    const size_t size = text.size();
    size_t lineStart = 0, i = 0;
    int lineWidth = 0;
    size_t breakAt = std::wstring::npos;
    bool lastWasNewline = false;
    bool stopped = false;
    auto drawLine = [&](size_t start, size_t count) {
        count = std::min(count, size - start);
        if (count < 1)
            return 0;
        return DrawStringJustified(text, rect.x, rect.y + lineOffset, rect.width, justification, draw,
                                   int(start), int(count), oldColor);
    };
    while (i < size && !stopped) {
        wchar_t c = text[i];
        wchar_t measured = c;
        lastWasNewline = false;
        if (c == L'^' && colorCodes && i + 1 < size) {
            if (text[i + 1] != L'^') {
                // A colour code has no width, so its 8 characters are passed over without being
                // measured.
                i += 8;
                continue;
            }
            // Of a doubled caret only the second is measured, as only one is drawn.
            i++;
        } else if (c == L'\r') {
            i++;
            continue;
        } else if (c == L' ') {
            breakAt = i;
        } else if (c == L'\n') {
            // A line end is treated as a space that no longer fits: the width is pushed over the
            // limit, so the wrapping below ends the line here.
            lineWidth = rect.width + 1;
            breakAt = i;
            lastWasNewline = true;
        } else if (c == L'|') {
            size_t close = text.find(L'|', i + 1);
            std::wstring id =
                text.substr(i + 1, close == std::wstring::npos ? std::wstring::npos : close - i - 1);
            // An image adds its width but does not break the line itself; the next measured
            // character does that if the line is now too wide.
            if (SharedItemRef<PineImage> image = EmbeddedImage(id))
                lineWidth += image->GetWidth();
            i = close == std::wstring::npos ? size : close + 1;
            continue;
        }
        lineWidth += font->CharWidth(measured);
        if (lineWidth <= rect.width) {
            i++;
            continue;
        }
        if (breakAt == std::wstring::npos) {
            // A word with no space before it is cut in front of the character that does not fit.
            // If that is the first of the line, it is taken anyway; otherwise the loop would never
            // move on in a very narrow rectangle.
            size_t end = i == lineStart ? i + 1 : i;
            if (drawLine(lineStart, end - lineStart) < 0)
                stopped = true;
            lineStart = end;
        } else {
            int top = rect.y + int(translateY) + lineOffset;
            // Lines outside the clip's height are not drawn, with one line spacing to spare below.
            // They still count in lineOffset, so the returned height does not depend on the clip.
            if (top >= clip.y && top < clip.y + clip.height + lineSpacing)
                drawLine(lineStart, breakAt - lineStart);
            lineStart = breakAt + 1;
            // Spaces at a wrapped break are swallowed so the next line does not begin with a gap.
            // After a line end they stay, as they may be an indent.
            if (text[breakAt] != L'\n')
                while (lineStart < size && text[lineStart] == L' ')
                    lineStart++;
        }
        lineOffset += lineSpacing;
        lineWidth = 0;
        breakAt = std::wstring::npos;
        // Goes back to the start of the new line: the characters after the break were counted for
        // the old line and must be measured again.
        i = lineStart;
    }
    if (!stopped) {
        if (lineStart < size) {
            if (drawLine(lineStart, size - lineStart) >= 0)
                lineOffset += lineSpacing;
        } else if (lastWasNewline) {
            // A text ending in a line end counts one more, empty line.
            lineOffset += lineSpacing;
        }
    }
    color = saved;
    // lineOffset is one line past the last, hence the subtraction. With ascent 12, leading 2,
    // descent 4 and spacing 16, two lines take the offset from 10 to 42, and the height is 4 + 42
    // - 16 = 30.
    return font->GetDescent() + lineOffset - lineSpacing;
}

int Graphics::DrawStringWrappedAt(const std::wstring& text, int x, int y, int width, int lineSpacing,
                                  int justification) {
    if (!font)
        return 0;
    // Takes away the offset that DrawStringWordWrapped adds, so the first line is drawn at y
    // itself. The height of 0 does not matter, because wrapping looks only at the width.
    Rect rect(x, y - (font->GetAscent() - font->GetLeading()), width, 0);
    return DrawStringWordWrapped(rect, text, lineSpacing, justification, true);
}

} // namespace Pine
