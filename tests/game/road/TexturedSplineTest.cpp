#include "game/road/RoadSection.h"
#include "game/road/TexturedSpline.h"
#include "tests/game/road/RoadTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using roadtest::Line;
using roadtest::RecordingGraphics;
using roadtest::RoadApp;
using roadtest::Winding;

class TexturedSplineTest : public ::testing::Test {
  protected:
    // As the road prepares its strip.
    void Lay(const std::vector<RoadPoint>& points) {
        strip.Allocate(int(points.size()), int(points.size()), 450);
        strip.SetTextures(app.empty, app.normal, app.delimiter, nullptr);
        strip.SetPoints(points);
    }
    static SplinePoint Centre(const Pine::PineTriVertex& a, const Pine::PineTriVertex& b) {
        return {(a.x + b.x) / 2, (a.y + b.y) / 2};
    }

    // The strip's quad with exactly these vertices, or -1.
    int QuadIndex(const std::vector<Pine::PineTriVertex>& vertices) const {
        const std::vector<StripQuad>& quads = strip.GetQuads();
        for (size_t k = 0; k < quads.size(); k++) {
            bool same = true;
            for (size_t i = 0; i < 6 && same; i++) {
                const Pine::PineTriVertex& a = quads[k].vertices[i];
                const Pine::PineTriVertex& b = vertices[i];
                same = a.x == b.x && a.y == b.y && a.u == b.u && a.v == b.v && a.color == b.color;
            }
            if (same)
                return int(k);
        }
        return -1;
    }

    RoadApp app;
    Pine::TexturedSpline strip;
};

// Two points 60 pixels apart: samples from the first point to the second, about 6 pixels apart once
// the walk along the curve has left the first point (its first step follows the short end
// tangent), one quad per sample step after the first two, and the two ends as control points.
TEST_F(TexturedSplineTest, AStraightRoadOfTwoPointsGivesQuadsOverItsSamples) {
    Lay(Line(100, 200, 160, 200, {3, 3}));
    const std::vector<SplinePoint>& s = strip.GetSamples();
    const int m = int(s.size());
    ASSERT_GE(m, 5);
    EXPECT_NEAR(s.front().x, 100, 0.01);
    EXPECT_NEAR(s.back().x, 160, 0.01);
    for (int i = 2; i + 1 < m; i++)
        EXPECT_NEAR(PointDistance(s[size_t(i) - 1], s[size_t(i)]), 5.5, 1.0) << "step " << i;
    for (int i = 1; i < m; i++)
        EXPECT_GT(s[size_t(i)].x, s[size_t(i) - 1].x) << "in road order";

    EXPECT_EQ(strip.GetControlSamples(), (std::vector<int>{0, m - 1}));
    ASSERT_EQ(strip.GetControlPoints().size(), 2u);
    EXPECT_NEAR(strip.GetControlPoints()[1].x, 160, 0.01);

    const std::vector<StripQuad>& quads = strip.GetQuads();
    ASSERT_EQ(int(quads.size()), m - 2);
    // Quad 0 runs from sample 0 to sample 2, quad k from sample k + 1 to k + 2; A lies on the
    // left of the direction of travel (y grows downwards), half the texture's width out.
    for (int k = 0; k < m - 2; k++) {
        const Pine::PineTriVertex* v = quads[size_t(k)].vertices;
        const int from = k == 0 ? 0 : k + 1, to = k + 2;
        EXPECT_NEAR(Centre(v[0], v[1]).x, s[size_t(from)].x, 0.01) << "quad " << k;
        EXPECT_NEAR(Centre(v[2], v[4]).x, s[size_t(to)].x, 0.01) << "quad " << k;
        EXPECT_NEAR(v[0].y, 216, 0.1);
        EXPECT_NEAR(v[1].y, 184, 0.1);
        // A0 B0 A1, A1 B1 B0, opaque white, u 0 on the A side.
        EXPECT_EQ(v[2].x, v[3].x);
        EXPECT_EQ(v[1].x, v[5].x);
        EXPECT_EQ(v[1].v, v[5].v);
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(v[i].color, 0xFFFFFFFFu);
        EXPECT_EQ((std::vector<float>{v[0].u, v[1].u, v[2].u, v[3].u, v[4].u, v[5].u}),
                  (std::vector<float>{0, 1, 0, 0, 1, 1}));
    }
}

// v runs along the road in texture heights of the double-height copy, each quad as long as the
// sample step before it, and steps back by half (one image height) once past the image's end,
// so no quad ever runs past the end of the doubled texture.
TEST_F(TexturedSplineTest, TextureCoordinatesFollowTheRoadAndWrapWithinTheDoubledTexture) {
    Lay(Line(40, 300, 640, 300, std::vector<int>(11, 3)));
    const std::vector<SplinePoint>& s = strip.GetSamples();
    const std::vector<StripQuad>& quads = strip.GetQuads();
    ASSERT_EQ(quads.size(), s.size() - 2);
    const float vScale = 1.0f / 64 / 2;
    float length = 0;
    int wraps = 0;
    for (size_t k = 0; k < quads.size(); k++) {
        const Pine::PineTriVertex* v = quads[k].vertices;
        const float step = PointDistance(s[k], s[k + 1]);
        length += step;
        EXPECT_NEAR(v[2].v - v[0].v, step * vScale, 1e-5) << "quad " << k;
        EXPECT_GE(v[0].v, 0);
        EXPECT_LT(v[2].v, 1.0f) << "quad " << k;
        if (k > 0) {
            const float previousEnd = quads[k - 1].vertices[2].v;
            if (std::fabs(v[0].v - previousEnd) > 1e-5) {
                EXPECT_NEAR(previousEnd - v[0].v, 0.5, 1e-5) << "quad " << k;
                wraps++;
            }
        }
    }
    EXPECT_GE(wraps, 8); // 600 pixels over a 64-pixel texture
    EXPECT_NEAR(strip.GetTotalLength(), length, 0.01);
}

// The strip draws copies of double height holding the picture twice; the road's width and repeat
// length are those of the empty texture.
TEST_F(TexturedSplineTest, TexturesAreKeptAsDoubleHeightCopies) {
    Pine::PineImage* wide = app.resources->AddImage(L"WIDE", 48, 40, 1, 1, 0xFF102030u);
    strip.SetTextures(wide, app.normal, app.delimiter, nullptr);
    EXPECT_EQ(strip.GetTextureWidth(), 48);
    EXPECT_EQ(strip.GetTextureHeight(), 40);
    for (Pine::PineImage* copy :
         {strip.GetEmptyTexture(), strip.GetNormalTexture(), strip.GetDelimiterTexture()}) {
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, wide);
        EXPECT_NE(copy, app.normal);
    }
    Pine::PineImage* copy = strip.GetEmptyTexture();
    ASSERT_EQ(copy->GetWidth(), 48);
    ASSERT_EQ(copy->GetHeight(), 80);
    EXPECT_EQ(copy->GetBits()[0], 0xFF102030u);
    EXPECT_EQ(copy->GetBits()[48 * 79 + 47], 0xFF102030u);
    EXPECT_EQ(strip.GetNormalTexture()->GetHeight(), 128);
    EXPECT_EQ(strip.GetHeightTexture(), nullptr);
}

// Every road point of a winding road is matched to its nearest sample, in road order, from the
// first sample to the last.
TEST_F(TexturedSplineTest, EveryRoadPointOfAWindingRoadGetsItsSample) {
    const std::vector<RoadPoint> points = Winding({3, 3, 2, 2, 2, 1, 1});
    Lay(points);
    const std::vector<SplinePoint>& controls = strip.GetControlPoints();
    const std::vector<int>& indices = strip.GetControlSamples();
    ASSERT_EQ(controls.size(), points.size());
    EXPECT_EQ(indices.front(), 0);
    EXPECT_EQ(indices.back(), int(strip.GetSamples().size()) - 1);
    for (size_t i = 0; i < points.size(); i++) {
        EXPECT_LT(PointDistance(controls[i], {points[i].x, points[i].y}), 3.5f) << "point " << i;
        EXPECT_EQ(controls[i].x, strip.GetSamples()[size_t(indices[i])].x);
        if (i > 0)
            EXPECT_GT(indices[i], indices[i - 1]);
    }
}

// Roads that give fewer than four samples, or no curve at all, leave the strip empty.
TEST_F(TexturedSplineTest, RoadsTooShortForACurveLeaveTheStripEmpty) {
    struct Case {
        const char* name;
        std::vector<RoadPoint> points;
    };
    const Case cases[] = {
        {"no points", {}},
        {"one point", {{100, 100, 2}}},
        {"two points 10 pixels apart", Line(100, 100, 110, 100, {2, 2})},
        {"two points at one place", {{100, 100, 2}, {100, 100, 2}}},
    };
    for (const Case& c : cases) {
        Lay(c.points);
        EXPECT_TRUE(strip.GetSamples().empty()) << c.name;
        EXPECT_TRUE(strip.GetQuads().empty()) << c.name;
        EXPECT_TRUE(strip.GetControlPoints().empty()) << c.name;
        RecordingGraphics g;
        Pine::RoadSection section;
        section.state = Pine::RoadSection::STATE_BUILT;
        section.lastSample = 5;
        strip.DrawSection(&g, section, true, true);
        EXPECT_TRUE(g.triangles.empty()) << c.name;
    }
    // The strip is usable again after one of those.
    Lay(Line(100, 100, 200, 100, {2, 2}));
    EXPECT_EQ(strip.GetControlPoints().size(), 2u);
}

// Which texture a section is drawn with and how many quads, by state, progress and whether the
// road is idle; each quad is one two-triangle call.
TEST_F(TexturedSplineTest, ASectionDrawsItsQuadsWithTheTextureOfItsState) {
    Lay(Winding({3, 3, 2, 2, 2}));
    const std::vector<int>& indices = strip.GetControlSamples();
    ASSERT_EQ(indices.size(), 5u);
    Pine::RoadSection section;
    section.firstSample = indices[1];
    section.lastSample = indices[2];
    const int span = section.lastSample - section.firstSample; // quads over the section's samples
    ASSERT_GT(span, 4);

    Pine::PineImage* empty = strip.GetEmptyTexture();
    Pine::PineImage* normal = strip.GetNormalTexture();
    Pine::PineImage* delimiter = strip.GetDelimiterTexture();
    struct Case {
        int state;
        float progress;
        bool idle;
        int emptyQuads, normalQuads, delimiterQuads;
    };
    const Case cases[] = {
        {2, 0.0f, false, span - 1, 0, 1}, {2, 0.005f, false, span - 1, 0, 1},
        {2, 0.01f, true, span - 1, 0, 1}, {2, 0.5f, false, 0, int(float(span) * 0.5f), 0},
        {2, 0.95f, false, 0, span, 0},    {3, 0.0f, false, 0, span, 0},
        {1, 0.0f, true, 0, span, 0},      {1, 0.0f, false, 0, 0, 0},
        {0, 0.0f, true, 0, 0, 0},         {4, 0.0f, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        section.state = c.state;
        section.progress = c.progress;
        RecordingGraphics g;
        strip.DrawSection(&g, section, c.idle, true);
        const std::string name = "state " + std::to_string(c.state) + " progress " +
                                 std::to_string(c.progress) + (c.idle ? " idle" : "");
        EXPECT_EQ(g.CountWith(empty), c.emptyQuads) << name;
        EXPECT_EQ(g.CountWith(normal), c.normalQuads) << name;
        EXPECT_EQ(g.CountWith(delimiter), c.delimiterQuads) << name;
        EXPECT_EQ(int(g.triangles.size()), c.emptyQuads + c.normalQuads + c.delimiterQuads) << name;
        // Each call hands one of the strip's quads as it stands, positions, texture coordinates
        // and colours, one after the other along the road.
        int previous = -1;
        for (const roadtest::TriangleCall& call : g.triangles) {
            EXPECT_EQ(call.count, 2) << name;
            ASSERT_EQ(call.vertices.size(), 6u) << name;
            const int index = QuadIndex(call.vertices);
            ASSERT_GE(index, 0) << name << ": not a quad of the strip";
            if (previous >= 0)
                EXPECT_EQ(index, previous + 1) << name;
            previous = index;
        }
        if (g.triangles.empty())
            continue;
        // The drawn quads start at the section's first sample; the closing quad of an unbuilt
        // section and the last quad of a finished one end at its last sample.
        const std::vector<SplinePoint>& s = strip.GetSamples();
        const std::vector<Pine::PineTriVertex>& first = g.triangles.front().vertices;
        EXPECT_NEAR(Centre(first[0], first[1]).x, s[size_t(section.firstSample)].x, 0.01) << name;
        if (c.normalQuads == span || c.delimiterQuads == 1) {
            const std::vector<Pine::PineTriVertex>& last = g.triangles.back().vertices;
            EXPECT_NEAR(Centre(last[2], last[4]).x, s[size_t(section.lastSample)].x, 0.01) << name;
        }
    }
}

// Finished sections side by side cover the strip with every quad drawn once.
TEST_F(TexturedSplineTest, FinishedSectionsCoverTheStripOnce) {
    Lay(Winding({3, 3, 3, 3, 3, 3}));
    const std::vector<int>& indices = strip.GetControlSamples();
    RecordingGraphics g;
    for (size_t i = 1; i < indices.size(); i++) {
        Pine::RoadSection section;
        section.state = Pine::RoadSection::STATE_BUILT;
        section.firstSample = indices[i - 1];
        section.lastSample = indices[i];
        strip.DrawSection(&g, section, false, true);
    }
    ASSERT_EQ(g.triangles.size(), strip.GetQuads().size());
    for (size_t k = 0; k < g.triangles.size(); k++)
        EXPECT_EQ(g.triangles[k].vertices[0].x, strip.GetQuads()[k].vertices[0].x) << "quad " << k;
}

} // namespace
