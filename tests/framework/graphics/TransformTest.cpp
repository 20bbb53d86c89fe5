/*
 * Checks the 2D transform, the matrix type beneath it and the fast maths helpers against
 * hand-worked values. A Pine::Transform is built by a chain of calls, read back through GetMatrix
 * and applied to a point by Map, so its simple and complex forms are judged by the same output.
 * The order of the calls matters, because each later call acts on the result of the earlier ones.
 * IsComplex is checked beside the mapped origin, so a change in the rule that picks the form shows
 * up even while positions stay right.
 */
#include "framework/graphics/FastMath.h"
#include "framework/graphics/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr float kTransformPi = 3.1415927f;

// The third coordinate is 1 so that the translation held in m[2] and m[5] takes part.
Matrix3::Vector Map(Pine::Transform& t, float x, float y) {
    return Matrix3::TransformPoint(t.GetMatrix(), x, y, 1);
}

TEST(Transform, SimpleAndComplexForms) {
    Pine::Transform fresh;
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(fresh.GetMatrix().m[i], (i % 4 == 0) ? 1.0f : 0.0f);

    Pine::Transform moved;
    moved.Translate(5, 7);
    EXPECT_EQ(moved.GetMatrix().m[2], 5);
    EXPECT_EQ(moved.GetMatrix().m[5], 7);

    struct Case {
        const char* name;
        std::function<void(Pine::Transform&)> build;
        float x, y;
        bool complex;
    } cases[] = {
        {"translate then rotate",
         [](Pine::Transform& t) {
             // The later rotation turns the offset as well: (10, 0) ends at (0, -10).
             t.Translate(10, 0);
             t.Rotate(kTransformPi / 2);
         },
         0, -10, false},
        {"rotate then translate",
         [](Pine::Transform& t) {
             t.Rotate(kTransformPi / 2);
             t.Translate(10, 0);
         },
         10, 0, false},
        {"mirror stays simple",
         [](Pine::Transform& t) {
             t.Scale(-1, 1);
             t.Translate(3, 0);
         },
         3, 0, false},
        {"second mirror",
         [](Pine::Transform& t) {
             // Two mirrors multiply to the identity, yet the second one switches to the complex
             // form while a single one does not.
             t.Scale(-1, 1);
             t.Scale(-1, 1);
         },
         0, 0, true},
        {"scale after translate",
         [](Pine::Transform& t) {
             t.Translate(1, 0);
             t.Scale(2, 2);
         },
         2, 0, true},
        {"rotate after scale",
         [](Pine::Transform& t) {
             t.Scale(2, 2);
             t.Rotate(kTransformPi / 2);
             t.Translate(1, 1);
         },
         1, 1, true},
        {"negative y scale", [](Pine::Transform& t) { t.Scale(1, -1); }, 0, 0, true},
    };
    for (const Case& c : cases) {
        Pine::Transform t;
        c.build(t);
        Matrix3::Vector origin = Map(t, 0, 0);
        EXPECT_NEAR(origin.x, c.x, 1e-4) << c.name;
        EXPECT_NEAR(origin.y, c.y, 1e-4) << c.name;
        EXPECT_EQ(t.IsComplex(), c.complex) << c.name;
    }

    // Later operations apply after earlier ones, also in the complex form: (1, 0) scaled by 2,
    // turned a quarter counter-clockwise on screen, then moved by (1, 1).
    Pine::Transform chain;
    chain.Scale(2, 2);
    chain.Rotate(kTransformPi / 2);
    chain.Translate(1, 1);
    // Step by step, (1, 0) becomes (2, 0), then (0, -2), then (1, -1).
    Matrix3::Vector p = Map(chain, 1, 0);
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, -1, 1e-4);

    Pine::Transform deg, rad;
    // The matrices are compared without tolerance, so both calls must end in the very same floats.
    deg.RotateDeg(180);
    rad.Rotate(3.1415927f);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(deg.GetMatrix().m[i], rad.GetMatrix().m[i]);

    Pine::Transform reset;
    reset.Scale(1, -1);
    reset.Reset();
    EXPECT_FALSE(reset.IsComplex());
    EXPECT_EQ(reset.GetMatrix().m[4], 1);
}

TEST(Matrix3, ProductsAndPreOperations) {
    Matrix3 m;
    // A pre-operation acts after what the matrix already holds: (1, 1) becomes (2, 3), then (3,
    // 4).
    Matrix3::PreScale(m, 2, 3);
    Matrix3::PreTranslate(m, 1, 1);
    Matrix3::Vector p = Matrix3::TransformPoint(m, 1, 1, 1);
    EXPECT_FLOAT_EQ(p.x, 3);
    EXPECT_FLOAT_EQ(p.y, 4);
    Matrix3 a = m, b;
    Matrix3::PreRotate(b, 0.3f);
    // The product applies b first and a second, which the stepwise path below repeats by hand.
    Matrix3 ab = Matrix3::Multiply(a, b);
    Matrix3::Vector viaProduct = Matrix3::TransformPoint(ab, 2, 5, 1);
    Matrix3::Vector inner = Matrix3::TransformPoint(b, 2, 5, 1);
    Matrix3::Vector stepwise = Matrix3::TransformPoint(a, inner.x, inner.y, inner.z);
    EXPECT_NEAR(viaProduct.x, stepwise.x, 1e-5);
    EXPECT_NEAR(viaProduct.y, stepwise.y, 1e-5);
}

TEST(FastMath, Values) {
    // The expected roots lie a little under 2 and 1: they pin the approximation's own result, not
    // the exact root.
    EXPECT_NEAR(FastSqrt(4), 1.99661f, 1e-4);
    EXPECT_NEAR(FastSqrt(1), 0.99831f, 1e-4);
    EXPECT_EQ(FastAsin(1), 1.5707964f);
    // Arguments outside [-1, 1] give the end value of plus or minus half pi, not NaN.
    EXPECT_EQ(FastAsin(2), 1.5707964f);
    EXPECT_EQ(FastAsin(-3), -1.5707964f);
    EXPECT_NEAR(FastAsin(0.5f), std::asin(0.5f), 1e-3);
    EXPECT_NEAR(FastAsin(-0.5f), -FastAsin(0.5f), 1e-7);
    EXPECT_NEAR(FastSin(1.5707964f), 1.0f, 1e-6);
    EXPECT_NEAR(FastSin(7), FastSin(7 - 6.2831855f), 1e-5);
    EXPECT_NEAR(FastSin(-kTransformPi / 2), -1.0f, 1e-6);
    EXPECT_NEAR(FastCos(0), 1.0f, 1e-6);
    EXPECT_NEAR(FastCos(kTransformPi), -1.0f, 1e-5);
    // Far-off and infinite arguments end (a plain 2-pi loop would never finish).
    EXPECT_LE(std::fabs(FastSin(1e30f)), 1.0f);
    EXPECT_TRUE(std::isnan(FastCos(INFINITY)));
}

} // namespace
