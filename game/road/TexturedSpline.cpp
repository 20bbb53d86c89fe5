/*
 * Lays a textured strip along a smooth curve through the road points and draws it section by
 * section. SetPoints is the centre: it samples the curve, turns the samples into quads, finds the
 * sample nearest each road point and, with a height texture, paints a light and shadow overlay for
 * the whole strip. Textures have to be set before, since their size fixes the strip's width and
 * texture scale. Drawing only picks ranges of the finished quads, so a change of points or
 * textures needs SetPoints again.
 */
#include "game/road/TexturedSpline.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "game/road/RoadSection.h"

#include <algorithm>
#include <cmath>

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
    gradientMap.reset();
    gradientWidth = gradientHeight = 0;
}

void TexturedSpline::SetTextures(PineImage* empty, PineImage* normal, PineImage* delimiter,
                                 PineImage* height) {
    emptyTexture = DoubleHeightCopy(empty);
    normalTexture = DoubleHeightCopy(normal);
    delimiterTexture = DoubleHeightCopy(delimiter);
    heightTexture = DoubleHeightCopy(height);
    // The size of the single image, not of the doubled copy, so one image height is 0.5 in v.
    // Without a texture the inverses are 0, which avoids a division by zero.
    textureWidth = empty ? float(empty->GetWidth()) : 0.0f;
    textureHeight = empty ? float(empty->GetHeight()) : 0.0f;
    inverseWidth = textureWidth > 0 ? 1.0f / textureWidth : 0.0f;
    inverseHeight = textureHeight > 0 ? 1.0f / textureHeight : 0.0f;
}

void TexturedSpline::SetPoints(const std::vector<RoadPoint>& points) {
    // CollectSamples only appends, so the samples of an earlier road have to go first.
    samplePoints.clear();
    BuildCurve(points);
    CollectSamples();
    BuildStrip();
    MatchControlPoints(points);
    // Comes last because the overlay is sized by totalLength and painted quad by quad, both of
    // which BuildStrip provides.
    if (heightTexture)
        reliefOverlay = BuildRelief();
}

void TexturedSpline::BuildCurve(const std::vector<RoadPoint>& points) {
    const int n = int(points.size());
    if (n < 2)
        return; // no curve; the road refuses the point count
    // The curve runs from the last road point back to the first, so its samples, taken from the
    // curve's end backwards, come out in road order.
    for (int i = 0; i < n; i++)
        SetPoint(i, points[size_t(n - 1 - i)].x, points[size_t(n - 1 - i)].y);
    // The directions at the two ends come from the outermost pairs of points, each taken from the
    // end point inwards.
    SplinePoint p0{points[0].x, points[0].y}, p1{points[1].x, points[1].y};
    SplinePoint last{points[size_t(n) - 1].x, points[size_t(n) - 1].y};
    SplinePoint beforeLast{points[size_t(n) - 2].x, points[size_t(n) - 2].y};
    SplineSegment first(p0, p1), end(last, beforeLast);
    Build(n, first.GetAngle(), end.GetAngle(), kEndTangentLength, kEndTangentLength);
    SampleByLength(kSampleStep);
}

void TexturedSpline::CollectSamples() {
    const int count = GetSampleCount();
    // Too few samples for a strip. The list stays empty, so BuildStrip makes no quads and
    // MatchControlPoints finds no control points.
    if (count < 4)
        return;
    samplePoints.reserve(size_t(count));
    for (int i = 0; i < count; i++) {
        SplinePoint point;
        GetSamplePoint(&point, i);
        samplePoints.push_back(point);
    }
}

// Two triangles that share the diagonal from b0 to a1; u is 0 along the a side and 1 along the b
// side. BuildRelief relies on this order: it reads the near edge from vertices 0 and 1 and the v
// range from vertices 1 and 2.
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

void TexturedSpline::BuildStrip() {
    quads.clear();
    totalLength = 0;
    const std::vector<SplinePoint>& s = samplePoints;
    const int m = int(s.size());
    if (m < 4)
        return;
    // The loop makes m - 3 quads and the closing one follows it: 6 samples give 4 quads. Quad 0
    // spans samples 0 to 2, and each later quad k spans samples k + 1 to k + 2. DrawSection counts
    // on this numbering.
    quads.reserve(size_t(m) - 2);
    const float half = textureWidth / 2;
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
        edge(s[size_t(i) + 1], s[size_t(i)], s[size_t(i) + 2], &a1, &b1);
        const float start = run;
        const float step = PointDistance(previous, s[size_t(i)]);
        run += step;
        totalLength += step;
        AddQuad(a0, b0, a1, b1, start * vScale, run * vScale);
        // The textures are stacked twice, so v may wrap back by one image height between quads.
        if (textureHeight < start)
            run -= textureHeight;
        a0 = a1;
        b0 = b1;
        previous = s[size_t(i)];
    }
    edge(s[size_t(i) + 1], s[size_t(i)], s[size_t(i) + 1], &a1, &b1);
    const float start = run;
    const float step = PointDistance(previous, s[size_t(i)]);
    run += step;
    totalLength += step;
    AddQuad(a0, b0, a1, b1, start * vScale, run * vScale);
}

void TexturedSpline::MatchControlPoints(const std::vector<RoadPoint>& points) {
    controlPoints.clear();
    controlSamples.clear();
    const size_t n = points.size();
    if (samplePoints.empty() || n == 0)
        return; // the road refuses the missing control points
    // One pass over the samples, looking for one road point at a time, which works because both
    // lists are in road order. For distances 12, 5, 3, 6 the sample at 3 is recorded when 6 comes
    // up; an equal distance also ends the search. The next point is then measured from the
    // following sample on.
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
            // Leaving here keeps target inside the points, since it is raised only while some are
            // still unmatched.
            if (controlPoints.size() == n)
                return;
            target++;
            best = 1e9f;
        }
        previous = samplePoints[j];
        previousIndex = int(j);
    }
    // The samples ran out while the distance was still falling, as happens when the road ends at
    // its last point, so the final sample is taken. If more points were still open, the count
    // stays short and the road notices.
    controlPoints.push_back(samplePoints.back());
    controlSamples.push_back(int(samplePoints.size()) - 1);
}

void TexturedSpline::BuildLightTables(PineImage* heightImage) {
    for (int a = 0; a < 256; a++) {
        for (int b = 0; b < 256; b++) {
            const float x = float(a - 128) / 128.0f;
            const float y = float(b - 128) / 128.0f;
            // Full light within a third of the radius around entry (128, 128), then falling to 0
            // at the rim. For a = 224 and b = 128, x is 0.75 and the light 1.5 * 0.25 = 0.375,
            // stored as about 95.6.
            float light = 1.5f * (1.0f - std::sqrt(x * x + y * y));
            if (std::isnan(light) || light < 0)
                light = 0;
            else if (light > 1)
                light = 1;
            lightTable[size_t(a) * 256 + size_t(b)] = light * 255.0f;
        }
    }
    gradientMap.reset();
    gradientWidth = gradientHeight = 0;
    const uint32_t* pixels = heightImage ? heightImage->GetBits() : nullptr;
    if (!pixels)
        return;
    const int w = heightImage->GetWidth();
    const int h = heightImage->GetHeight();
    // The array starts out zeroed, and the loops leave the outermost pixels at that, as the
    // differences need a left and an upper neighbour.
    gradientMap = std::make_unique<int16_t[]>(size_t(w) * size_t(h) * 2);
    gradientWidth = w;
    gradientHeight = h;
    auto low = [pixels, w](int x, int y) { return int(pixels[size_t(y) * size_t(w) + size_t(x)] & 0xFF); };
    for (int y = 1; y <= h - 2; y++) {
        for (int x = 1; x <= w - 2; x++) {
            int16_t* entry = &gradientMap[(size_t(y) * size_t(w) + size_t(x)) * 2];
            // A fully transparent pixel is marked instead of measured, so that the overlay stays
            // empty there.
            if ((pixels[size_t(y) * size_t(w) + size_t(x)] >> 24) == 0) {
                entry[0] = entry[1] = kNoRelief;
            } else {
                entry[0] = int16_t(low(x, y) - low(x - 1, y));
                entry[1] = int16_t(low(x, y) - low(x, y - 1));
            }
        }
    }
}

void TexturedSpline::GradientAt(int row, int column, int16_t* gx, int16_t* gy) const {
    // A height texture smaller than the road texture has no relief where it ends.
    if (!gradientMap || row < 0 || column < 0 || row >= gradientHeight || column >= gradientWidth) {
        *gx = *gy = kNoRelief;
        return;
    }
    const int16_t* entry = &gradientMap[(size_t(row) * size_t(gradientWidth) + size_t(column)) * 2];
    *gx = entry[0];
    *gy = entry[1];
}

SharedItemRef<PineImage> TexturedSpline::BuildRelief() {
    auto* image = new PineImage(false);
    SharedItemRef<PineImage> overlay(image, true);
    const int width = int(textureWidth);
    // One overlay row for each unit of road length, with the last fraction rounded up to a row of
    // its own.
    const int height = int(totalLength + 1);
    image->CreateEmpty(width, height);
    BuildLightTables(heightTexture.GetObject());
    reliefQuads.clear();
    uint32_t* pixels = image->GetBits();
    if (!pixels || width <= 0 || height <= 0)
        return overlay;
    reliefQuads.reserve(quads.size());
    const float textureHeight2 = 2 * textureHeight;
    float rowPos = 0, heightRow = 0, run = 0, wrap = 0, previousStart = -1;
    for (const StripQuad& quad : quads) {
        const float start = quad.vertices[1].v;
        const float end = quad.vertices[2].v;
        // A falling v means that BuildStrip wrapped by one image. Adding 0.5 undoes that: after
        // 0.547 a start of 0.125 counts as 0.625, which is row 80 for a height of 64. The overlay
        // is not repeated, so its v has to keep growing along the road.
        if (previousStart > start)
            wrap += 0.5f;
        previousStart = start;

        StripQuad mapped = quad;
        for (PineTriVertex& vertex : mapped.vertices)
            vertex.v = (wrap + vertex.v) * textureHeight2 / float(height);
        reliefQuads.push_back(mapped);

        const float length = (end - start) * textureHeight2;
        const float rowEnd = rowPos + length;
        run += length;

        // The light falls from a fixed direction; turn it into the quad's frame.
        float cx = quad.vertices[1].x - quad.vertices[0].x;
        float cy = quad.vertices[1].y - quad.vertices[0].y;
        const float across = std::sqrt(cx * cx + cy * cy);
        // A quad without width has no direction; zeros avoid the division and leave it without a
        // light offset.
        if (across > 0) {
            cx /= across;
            cy /= across;
        } else {
            cx = cy = 0;
        }
        const int16_t lightX = int16_t(int(134 * cy + 50 * cx));
        const int16_t lightY = int16_t(int(134 * cx - 50 * cy));

        // Both ends are cut to whole rows, so neighbouring quads neither skip a row nor paint one
        // twice: 10.4 to 20.9 covers rows 10 to 19 and the next quad begins at 20. The cap keeps
        // rounding from running past the image.
        const int lastRow = std::min(int(rowEnd), height);
        for (int y = int(rowPos); y < lastRow; y++) {
            uint32_t* row = pixels + size_t(y) * size_t(width);
            for (int x = 1; x <= width - 2; x++) {
                int16_t gx, gy;
                GradientAt(int(heightRow) + 1, x, &gx, &gy);
                if (gx == kNoRelief && gy == kNoRelief) {
                    row[x] = 0;
                    continue;
                }
                int a = int16_t(gx + lightX + 128);
                int b = int16_t(gy + lightY + 128);
                // An index outside the table goes to 0, where the distance from the centre is at
                // least 1 and the light is therefore 0. Steep slopes thus come out unlit.
                if (a < 0 || a > 255)
                    a = 0;
                if (b < 0 || b > 255)
                    b = 0;
                const int light = int(lightTable[size_t(a) * 256 + size_t(b)]);
                // Bright spots become white with the light as alpha, values from 21 to 40 stay
                // clear, and darker ones become a faint black: light 0 gives alpha 10, light 20
                // gives 0.
                if (light > 40)
                    row[x] = (uint32_t(light) << 24) | 0xFFFFFFu;
                else if (light > 20)
                    row[x] = 0;
                else
                    row[x] = uint32_t((20 - light) / 2) << 24;
            }
            heightRow += 1;
        }
        // The row in the height texture wraps by one image as the strip does. Taking it from run
        // at each quad's end also drops the rounding of the whole rows counted above.
        if (textureHeight < heightRow)
            run -= float(int(textureHeight));
        heightRow = run;
        rowPos = rowEnd;
    }
    image->BitsChanged();
    return overlay;
}

void TexturedSpline::DrawQuads(Graphics* graphics, PineImage* texture, const std::vector<StripQuad>& from,
                               int first, int last) {
    // Clamping lets callers pass ranges that reach past either end; an empty range or list draws
    // nothing.
    first = std::max(first, 0);
    last = std::min(last, int(from.size()) - 1);
    for (int k = first; k <= last; k++)
        graphics->DrawTrianglesTex(texture, from[size_t(k)].vertices, 2);
}

// reliefQuads holds one entry per strip quad in the same order, so the range used for the texture
// fits here too.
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
    const bool finished =
        state == RoadSection::STATE_BUILT || (state == RoadSection::STATE_ABSENT && roadIdle);
    // Sections without a type, bridges, and absent sections on a road that is not idle draw
    // nothing.
    if (state != RoadSection::STATE_BUILDABLE && !finished)
        return;
    const int quadCount = int(quads.size());
    // Samples 10 to 20 belong to quads 9 to 18, so first is 9 and last, one past the end, is 19.
    // Sample 0 starts with quad 0, which has no quad before it.
    const int last = std::min(section.lastSample - 1, quadCount);
    const int first = section.firstSample > 0 ? section.firstSample - 1 : section.firstSample;
    if (finished) {
        DrawQuads(graphics, normalTexture.GetObject(), quads, first, last - 1);
        DrawRelief(graphics, first, last - 1, withRelief);
    } else if (!started) {
        DrawQuads(graphics, emptyTexture.GetObject(), quads, first, last - 2);
        // The final quad carries the delimiter texture; a section with a single quad shows just
        // that.
        const int closing = std::max(first, last - 1);
        DrawQuads(graphics, delimiterTexture.GetObject(), quads, closing, closing);
    } else {
        // The built part grows from the section's start in whole quads: at 0.5 of 10 quads, 5 are
        // drawn. From 0.9 on the whole section is shown.
        const float shown = progress >= 0.9f ? 1.0f : progress;
        const int count = int(float(last - first) * shown);
        DrawQuads(graphics, normalTexture.GetObject(), quads, first, first + count - 1);
        DrawRelief(graphics, first, first + count - 1, withRelief);
    }
}

} // namespace Pine
