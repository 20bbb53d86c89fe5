/*
 * Checks the curve, its sampling by length and the segment geometry of Spline against values
 * worked out by hand. A spline is allocated, given its points and then built; only a built one can
 * be sampled. The curve parameter counts knots from 1, so the point with index i lies at i + 1.
 */
#include "framework/graphics/Spline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979;

// A spline over the given points with the given end conditions.
void BuildThrough(Spline& spline, const std::vector<SplinePoint>& points, double a, double b, double la,
                  double lb, int samples = 64) {
    // Allocation comes first, because points and counts beyond it are refused. The last argument
    // limits how many samples can be recorded.
    spline.Allocate(int(points.size()), int(points.size()), samples);
    for (size_t i = 0; i < points.size(); i++)
        spline.SetPoint(int(i), points[i].x, points[i].y);
    spline.Build(int(points.size()), a, b, la, lb);
}

TEST(Spline, TwoPointsWithMatchingTangentsMakeAStraightLine) {
    Spline spline;
    // Both end tangents are 10 long, the same as the distance between the points, so x grows
    // evenly: t = 1.25 gives 2.5.
    BuildThrough(spline, {{0, 0}, {10, 0}}, 0, 0, 10, 10);
    ASSERT_TRUE(spline.IsBuilt());
    for (double t : {1.0, 1.25, 1.5, 2.0}) {
        EXPECT_NEAR(spline.EvaluateX(t), 10 * (t - 1), 1e-9) << t;
        EXPECT_NEAR(spline.EvaluateY(t), 0, 1e-9) << t;
    }
}

TEST(Spline, PassesThroughEveryControlPointWithItsEndSlopes) {
    Spline spline;
    std::vector<SplinePoint> points = {{0, 0}, {30, 40}, {80, 10}, {120, 60}, {100, 100}};
    // The end conditions are angles in radians followed by tangent lengths: 0.3 with 25 at the
    // start, -1.2 with 40 at the end.
    BuildThrough(spline, points, 0.3, -1.2, 25, 40);
    for (size_t i = 0; i < points.size(); i++) {
        EXPECT_NEAR(spline.EvaluateX(double(i + 1)), points[i].x, 1e-9) << i;
        EXPECT_NEAR(spline.EvaluateY(double(i + 1)), points[i].y, 1e-9) << i;
    }
    double dx, dy;
    spline.GetDerivative(1, &dx, &dy);
    EXPECT_NEAR(dx, 25 * std::cos(0.3), 1e-9);
    EXPECT_NEAR(dy, 25 * std::sin(0.3), 1e-9);
    spline.GetDerivative(5, &dx, &dy);
    EXPECT_NEAR(dx, 40 * std::cos(-1.2), 1e-9);
    EXPECT_NEAR(dy, 40 * std::sin(-1.2), 1e-9);
    // Continuous first derivative across an inner knot.
    double lx, ly, rx, ry;
    // Compares the slope just before and just after knot 3, where two pieces of the curve meet.
    spline.GetDerivative(3 - 1e-9, &lx, &ly);
    spline.GetDerivative(3 + 1e-9, &rx, &ry);
    EXPECT_NEAR(lx, rx, 1e-6);
    EXPECT_NEAR(ly, ry, 1e-6);
}

TEST(Spline, CoincidentFirstPointsLeaveItUnbuiltEvenAfterAnEarlierCurve) {
    Spline spline;
    // The first two points coincide, so the first piece has no length to build on.
    BuildThrough(spline, {{5, 5}, {5, 5}, {20, 0}}, 0, 0, 1, 1);
    EXPECT_FALSE(spline.IsBuilt());
    spline.SampleByLength(2);
    EXPECT_EQ(spline.GetSampleCount(), 0);

    BuildThrough(spline, {{0, 0}, {10, 0}, {20, 0}}, 0, 0, 10, 10);
    spline.SampleByLength(5);
    EXPECT_GT(spline.GetSampleCount(), 0);
    // Moving point 1 onto point 0 makes the rebuild fail. The failure has to discard the old
    // samples too, or callers would go on following the earlier curve.
    spline.SetPoint(1, 0, 0);
    spline.Build(3, 0, 0, 10, 10);
    EXPECT_FALSE(spline.IsBuilt());
    EXPECT_EQ(spline.GetSampleCount(), 0);
    SplinePoint p;
    EXPECT_FALSE(spline.GetSamplePoint(&p, 0));
}

TEST(Spline, SamplesRunFromTheEndBackAboutAStepApart) {
    Spline spline;
    BuildThrough(spline, {{0, 0}, {100, 0}, {200, 0}}, 0, 0, 100, 100);
    spline.SampleByLength(10);
    // A length of 200 in steps of 10 gives 20 gaps and so 21 samples, with one either way for
    // rounding.
    ASSERT_NEAR(spline.GetSampleCount(), 21, 1);
    SplinePoint first, last;
    ASSERT_TRUE(spline.GetSamplePoint(&first, 0));
    ASSERT_TRUE(spline.GetSamplePoint(&last, spline.GetSampleCount() - 1));
    EXPECT_NEAR(first.x, 200, 1e-3);
    EXPECT_NEAR(last.x, 0, 1e-3);
    // The last gap is left out, since the closing sample lies wherever the curve begins and not a
    // full step away.
    for (int i = 1; i + 1 < spline.GetSampleCount(); i++) {
        SplinePoint a, b;
        spline.GetSamplePoint(&a, i - 1);
        spline.GetSamplePoint(&b, i);
        EXPECT_NEAR(PointDistance(a, b), 10, 0.1) << i;
    }

    // A step longer than the curve records the last knot, then the first.
    spline.SampleByLength(1000);
    ASSERT_EQ(spline.GetSampleCount(), 2);
    // Samples are stored as curve parameters, not as positions: 3 is the last knot and 1 the
    // first.
    EXPECT_EQ(spline.GetSample(0), 3);
    EXPECT_EQ(spline.GetSample(1), 1);

    // Recording stops at the capacity, without the closing sample.
    Spline small;
    BuildThrough(small, {{0, 0}, {100, 0}, {200, 0}}, 0, 0, 100, 100, 4);
    small.SampleByLength(10);
    EXPECT_EQ(small.GetSampleCount(), 4);
    // The four samples only reach back a little from the end, so the last is still beyond the
    // first knot.
    EXPECT_GT(small.GetSample(3), 1);
}

TEST(Spline, MoreKnotsThanTheInitialFortyAndBadIndicesFromData) {
    Spline spline;
    std::vector<SplinePoint> points;
    for (int i = 0; i < 60; i++)
        points.push_back({float(i * 10), float((i % 2) * 5)});
    BuildThrough(spline, points, 0, 0, 10, 10);
    ASSERT_TRUE(spline.IsBuilt());
    EXPECT_EQ(spline.GetKnotCount(), 60);
    // Parameter 55 is the point with index 54, at x = 540.
    EXPECT_NEAR(spline.EvaluateX(55), 540, 1e-6);

    // Indices and counts past what was allocated are refused, not written out of bounds.
    spline.SetPoint(61, 1, 1);
    spline.SetPoint(-1, 1, 1);
    spline.Build(500, 0, 0, 10, 10);
    // The count of 500 is cut to 61, one more than was asked of Allocate.
    EXPECT_EQ(spline.GetKnotCount(), 61);
    Spline unallocated;
    unallocated.SetPoint(0, 1, 1);
    unallocated.Build(2, 0, 0, 1, 1);
    EXPECT_FALSE(unallocated.IsBuilt());
    Spline one;
    one.Allocate(0, 0, 4);
    // A single point has no piece to build.
    one.Build(1, 0, 0, 1, 1);
    EXPECT_FALSE(one.IsBuilt());
}

TEST(SplineSegment, NormalLengthAndAngle) {
    SplineSegment down({0, 0}, {0, 10});
    // The normal is the direction turned to (dy, -dx) and keeps the segment's length until
    // Normalize.
    EXPECT_FLOAT_EQ(down.normalX, 10);
    EXPECT_FLOAT_EQ(down.normalY, 0);
    EXPECT_NEAR(down.length, 10, 0.02);
    // The fast square root and arc sine are good to a few hundredths.
    EXPECT_NEAR(down.GetAngle(), kPi / 2, 0.06);

    struct Case {
        SplinePoint b;
        double angle;
    };
    // Angles run from 0 upwards through a full turn, so pointing to negative y gives 3/2 pi and
    // not -1/2 pi.
    for (const Case& c : {Case{{10, 0}, 0.0}, Case{{0, -10}, 3 * kPi / 2}, Case{{-10, 0}, kPi}}) {
        SplineSegment s({0, 0}, c.b);
        EXPECT_NEAR(s.GetAngle(), c.angle, 0.06) << c.b.x << "," << c.b.y;
    }

    SplineSegment unit({0, 0}, {3, 4});
    unit.Normalize();
    EXPECT_NEAR(unit.normalX, 0.8, 2e-3);
    EXPECT_NEAR(unit.normalY, -0.6, 2e-3);
    SplineSegment back = unit.Reversed();
    EXPECT_FLOAT_EQ(back.normalX, -unit.normalX);
    EXPECT_FLOAT_EQ(back.normalY, -unit.normalY);
    EXPECT_FLOAT_EQ(back.length, 1);
    // The reversed segment points the other way, so an angle kept from the original would be
    // wrong.
    EXPECT_FALSE(back.angleCached);
}

TEST(SplineSegment, Distances) {
    // The fast distance is an estimate, 2.5 percent above the true 5 for this pair.
    EXPECT_FLOAT_EQ(PointDistanceFast({0, 0}, {3, 4}), 5.125f);
    EXPECT_FLOAT_EQ(PointDistance({0, 0}, {3, 4}), 5.0f);
    // The first argument is multiplied by the third and the second by the fourth: 8 - 15 = -7.
    EXPECT_FLOAT_EQ(Cross2D(2, 3, 4, 5), 2 * 4 - 3 * 5);
}

} // namespace
