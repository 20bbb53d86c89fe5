/*
 * Turns a road's points into a textured strip and draws it section by section. SetPoints builds a
 * curve, samples it, lays a chain of quads along the samples and matches road points to samples;
 * DrawSection then picks quads and textures from a section's sample range, state and progress.
 * SetTextures has to come before SetPoints, because the strip's width and texture scale come from
 * the empty texture's size.
 */
#include "game/board/TexturedSpline.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "game/board/RoadSection.h"

#include <algorithm>

namespace Pine {

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr double kEndTangentLength = 10.0;

SharedItemRef<PineImage> DoubleHeightCopy(PineImage* image) {
    if (!image)
        return SharedItemRef<PineImage>();
    return SharedItemRef<PineImage>(image->CreateDoubleHeightCopy(), true);
}

} // namespace

TexturedSpline::TexturedSpline() {
    Reset();
}

TexturedSpline::~TexturedSpline() = default;

void TexturedSpline::Reset() {
    knotCount = kInitialKnots;
    knots.Resize(0, kInitialKnots - 1);
    for (int i = 0; i < kInitialKnots; i++)
        knots[i] = i + 1;
    xCoefficients.Free();
    yCoefficients.Free();
    built = false;
    startAngle = endAngle = startLength = endLength = 0;
    controlX.Free();
    controlY.Free();
    samples.Free();
    sampleCapacity = 0;
    sampleCount = 0;
    sampleStep = 0;
    allocated = false;
    textureWidth = textureHeight = 0;
    inverseWidth = inverseHeight = 0;
}

void TexturedSpline::SetTextures(PineImage* empty, PineImage* normal, PineImage* delimiter,
                                 PineImage* height) {
    emptyTexture = DoubleHeightCopy(empty);
    normalTexture = DoubleHeightCopy(normal);
    delimiterTexture = DoubleHeightCopy(delimiter);
    heightTexture = DoubleHeightCopy(height);
    // This is the size of the single image, not of the doubled copy; BuildStrip halves the scale
    // to allow for that. The other textures are drawn with the same coordinates.
    textureWidth = empty ? float(empty->GetWidth()) : 0.0f;
    textureHeight = empty ? float(empty->GetHeight()) : 0.0f;
    inverseWidth = textureWidth > 0 ? 1.0f / textureWidth : 0.0f;
    inverseHeight = textureHeight > 0 ? 1.0f / textureHeight : 0.0f;
}

void TexturedSpline::SetPoints(const std::vector<RoadPoint>& points) {
    // Cleared here because CollectSamples returns early on fewer than 4 samples, and old points
    // would then reach BuildStrip.
    samplePoints.clear();
    BuildCurve(points);
    CollectSamples();
    BuildStrip();
    MatchControlPoints(points);
}

void TexturedSpline::BuildCurve(const std::vector<RoadPoint>& points) {
    const int n = int(points.size());
    if (n < 2)
        return; // no curve; the road refuses the point count
    // The curve runs from the last road point back to the first, so its samples, taken from the
    // curve's end backwards, come out in road order.
    for (int i = 0; i < n; i++)
        SetPoint(i, points[size_t(n - 1 - i)].x, points[size_t(n - 1 - i)].y);
    SplinePoint p0{points[0].x, points[0].y}, p1{points[1].x, points[1].y};
    SplinePoint last{points[size_t(n) - 1].x, points[size_t(n) - 1].y};
    SplinePoint beforeLast{points[size_t(n) - 2].x, points[size_t(n) - 2].y};
    SplineSegment first(p0, p1), end(last, beforeLast);
    Build(n, first.GetAngle(), end.GetAngle(), kEndTangentLength, kEndTangentLength);
    SampleByLength(kSampleStep);
}

void TexturedSpline::CollectSamples() {
    const int count = GetSampleCount();
    if (count < 4)
        return;
    samplePoints.reserve(size_t(count));
    for (int i = 0; i < count; i++) {
        SplinePoint point;
        GetSamplePoint(&point, i);
        samplePoints.push_back(point);
    }
}

// Two triangles, a0 b0 a1 and a1 b1 b0, share the diagonal from b0 to a1. Across the strip u runs
// from 0 on the a side to 1 on the b side; v runs along the road.
void TexturedSpline::AddQuad(const SplinePoint& a0, const SplinePoint& b0, const SplinePoint& a1,
                             const SplinePoint& b1, float startV, float endV) {
    StripQuad quad;
    quad.vertices[0] = {a0.x, a0.y, 0.0f, startV, kOpaqueWhite};
    quad.vertices[1] = {b0.x, b0.y, 1.0f, startV, kOpaqueWhite};
    quad.vertices[2] = {a1.x, a1.y, 0.0f, endV, kOpaqueWhite};
    quad.vertices[3] = {a1.x, a1.y, 0.0f, endV, kOpaqueWhite};
    quad.vertices[4] = {b1.x, b1.y, 1.0f, endV, kOpaqueWhite};
    quad.vertices[5] = {b0.x, b0.y, 1.0f, startV, kOpaqueWhite};
    quads.push_back(quad);
}

// Makes m - 2 quads from m samples. Quad 0 spans samples 0 to 2, and each later quad k spans
// samples k + 1 to k + 2, a numbering DrawSection relies on. Six samples give the spans 0-2, 2-3,
// 3-4 and 4-5.
void TexturedSpline::BuildStrip() {
    quads.clear();
    totalLength = 0;
    const std::vector<SplinePoint>& s = samplePoints;
    const int m = int(s.size());
    if (m < 4)
        return;
    quads.reserve(size_t(m) - 2);
    const float half = textureWidth / 2;
    // Halved because the copies are two images high: with a height of 64, a run of 64 maps to v =
    // 0.5, where the second image starts.
    const float vScale = inverseHeight / 2;
    // The edge across the strip at centre, square to the direction from one sample to another.
    auto edge = [half](const SplinePoint& centre, const SplinePoint& from, const SplinePoint& to,
                       SplinePoint* a, SplinePoint* b) {
        SplineSegment segment(from, to);
        segment.Normalize();
        SplineSegment across = segment.Reversed();
        *a = {centre.x + across.normalX * half, centre.y + across.normalY * half};
        *b = {centre.x - across.normalX * half, centre.y - across.normalY * half};
    };

    SplinePoint a0, b0, a1, b1;
    edge(s[0], s[0], s[2], &a0, &b0);
    float run = 0;
    SplinePoint previous = s[0];
    int i = 1;
    for (; i < m - 2; i++) {
        // The direction at a sample is taken between its two neighbours, which evens out the
        // bends.
        edge(s[size_t(i) + 1], s[size_t(i)], s[size_t(i) + 2], &a1, &b1);
        const float start = run;
        const float step = PointDistance(previous, s[size_t(i)]);
        run += step;
        totalLength += step;
        AddQuad(a0, b0, a1, b1, start * vScale, run * vScale);
        // The textures are stacked twice, so v may wrap back by one image height between quads.
        if (textureHeight < start)
            run -= textureHeight;
        // The far edge becomes the next quad's near edge, so no gap opens between them.
        a0 = a1;
        b0 = b1;
        previous = s[size_t(i)];
    }
    // Here i is m - 2: the last sample has no neighbour beyond it, so the direction comes from the
    // last pair alone.
    edge(s[size_t(i) + 1], s[size_t(i)], s[size_t(i) + 1], &a1, &b1);
    const float start = run;
    const float step = PointDistance(previous, s[size_t(i)]);
    run += step;
    totalLength += step;
    AddQuad(a0, b0, a1, b1, start * vScale, run * vScale);
}

// Walks the samples once, looking for the road points in order. Distances of 8, 3, 1 and 4 to the
// current point settle on the sample at 1, and the search for the next point begins after the
// sample at 4. The two result lists run in parallel.
void TexturedSpline::MatchControlPoints(const std::vector<RoadPoint>& points) {
    controlPoints.clear();
    controlSamples.clear();
    const size_t n = points.size();
    if (samplePoints.empty() || n == 0)
        return; // the road refuses the missing control points
    size_t target = 0;
    float best = 1e9f;
    SplinePoint previous{0, 0};
    int previousIndex = 0;
    for (size_t j = 0; j < samplePoints.size(); j++) {
        const SplinePoint goal{points[target].x, points[target].y};
        const float distance = PointDistance(samplePoints[j], goal);
        if (distance < best) {
            best = distance;
        } else {
            // The distance stopped falling: the sample before is the one nearest the point.
            controlPoints.push_back(previous);
            controlSamples.push_back(previousIndex);
            if (controlPoints.size() == n)
                return;
            target++;
            best = 1e9f;
        }
        previous = samplePoints[j];
        previousIndex = int(j);
    }
    // Reached when the samples run out before the current point's distance stops falling, as for a
    // road that ends at its last point. Only one entry is added, so fewer than n results remain
    // possible.
    controlPoints.push_back(samplePoints.back());
    controlSamples.push_back(int(samplePoints.size()) - 1);
}

void TexturedSpline::DrawQuads(Graphics* graphics, PineImage* texture, const std::vector<StripQuad>& from,
                               int first, int last) {
    // Callers may pass ranges that go past the ends; a range with last below first draws nothing.
    first = std::max(first, 0);
    last = std::min(last, int(from.size()) - 1);
    for (int k = first; k <= last; k++)
        graphics->DrawTrianglesTex(texture, from[size_t(k)].vertices, 2);
}

void TexturedSpline::DrawRelief(Graphics* graphics, int first, int last, bool withRelief) {
    graphics->PushState();
    if (withRelief && heightTexture && reliefOverlay)
        DrawQuads(graphics, reliefOverlay.GetObject(), reliefQuads, first, last);
    graphics->PopState();
}

void TexturedSpline::DrawSection(Graphics* graphics, const RoadSection& section, bool roadIdle,
                                 bool withRelief) {
    const int state = section.state;
    const float progress = section.progress;
    const bool started = progress > 0.01f;
    // An absent section is drawn as finished only while the road is idle.
    const bool finished =
        state == RoadSection::STATE_BUILT || (state == RoadSection::STATE_ABSENT && roadIdle);
    if (state != RoadSection::STATE_BUILDABLE && !finished)
        return;
    const int quadCount = int(quads.size());
    // Here last is exclusive. Quad k starts at sample k + 1, so samples 10 to 20 give first 9 and
    // last 19, and quads 9 to 18 cover them exactly.
    const int last = std::min(section.lastSample - 1, quadCount);
    const int first = section.firstSample > 0 ? section.firstSample - 1 : section.firstSample;
    if (finished) {
        DrawQuads(graphics, normalTexture.GetObject(), quads, first, last - 1);
        DrawRelief(graphics, first, last - 1, withRelief);
    } else if (!started) {
        DrawQuads(graphics, emptyTexture.GetObject(), quads, first, last - 2);
        // The final quad carries the delimiter: 18 in that example, after empty quads 9 to 17. The
        // max keeps it from falling before first in a very short section.
        const int closing = std::max(first, last - 1);
        DrawQuads(graphics, delimiterTexture.GetObject(), quads, closing, closing);
    } else {
        // From 0.9 on the whole section is shown. Below that the count is cut to whole quads: of
        // 10 quads, 0.5 shows 5 and 0.05 shows none.
        const float shown = progress >= 0.9f ? 1.0f : progress;
        const int count = int(float(last - first) * shown);
        DrawQuads(graphics, normalTexture.GetObject(), quads, first, first + count - 1);
        DrawRelief(graphics, first, first + count - 1, withRelief);
    }
}

} // namespace Pine
