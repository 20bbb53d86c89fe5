/*
 * Checks 4x4 matrix products and the builders for translation, rotation, scaling and orthographic
 * projection. Points are row vectors multiplied from the left, so translation sits in elements 12
 * to 14 and the left factor of a product acts first. Most builder tests push a point through
 * expectPoint, while the product tests compare elements directly.
 */
#include "engine/graphics/KMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Row vector times matrix.
void transform(const KMatrix& m, const float in[4], float out[4]) {
    for (int c = 0; c < 4; c++)
        out[c] = in[0] * m.m[c] + in[1] * m.m[4 + c] + in[2] * m.m[8 + c] + in[3] * m.m[12 + c];
}

// Sixteen different values expose a swapped or transposed element, and products of such small
// whole numbers stay exact in float.
KMatrix sample() {
    KMatrix m;
    for (int i = 0; i < 16; i++)
        m.m[i] = float(i + 1);
    return m;
}

// The input needs all four components, because p is not initialised; the expected list may hold at
// most four.
void expectPoint(const KMatrix& m, std::initializer_list<float> in, std::initializer_list<float> expected) {
    float p[4], q[4];
    std::copy(in.begin(), in.end(), p);
    transform(m, p, q);
    int i = 0;
    for (float e : expected)
        EXPECT_NEAR(q[i++], e, 1e-5f) << "component " << i - 1;
}

TEST(KMatrix, IdentityIsNeutralInBothOrders) {
    KMatrix identity, m = sample();
    KMatrix left = identity * m, right = m * identity;
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(identity.m[i], (i % 5 == 0) ? 1.0f : 0.0f);
        EXPECT_EQ(left.m[i], m.m[i]);
        EXPECT_EQ(right.m[i], m.m[i]);
    }
}

TEST(KMatrix, ProductAgainstHandComputedValues) {
    KMatrix a = sample(), b;
    // b = 2 x identity with a translation row (1, 2, 3).
    KMatrix::makeScaling(&b, 2, 2, 2);
    b.m[12] = 1, b.m[13] = 2, b.m[14] = 3;
    KMatrix p = a * b;
    // Row 0 of a is (1, 2, 3, 4): (2 + 4, 4 + 8, 6 + 12, 4).
    const float expected[16] = {6, 12, 18, 4, 18, 28, 38, 8, 30, 44, 58, 12, 42, 60, 78, 16};
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(p.m[i], expected[i]) << "element " << i;
}

// An output that is also an input must not be overwritten before its old elements have been read.
TEST(KMatrix, MultiplyIsSafeWhenOutAliasesItsInputs) {
    KMatrix m = sample();
    KMatrix square = m * m;
    KMatrix both = m;
    KMatrix::multiply(&both, &both, &both);
    KMatrix left = m, right = m, other = sample();
    // Makes other differ from m, so swapped operands change the result.
    other.m[3] = -7;
    KMatrix expectedLeft = m * other, expectedRight = other * m;
    KMatrix::multiply(&left, &left, &other);
    KMatrix::multiply(&right, &other, &right);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(both.m[i], square.m[i]);
        EXPECT_EQ(left.m[i], expectedLeft.m[i]);
        EXPECT_EQ(right.m[i], expectedRight.m[i]);
    }
    EXPECT_EQ(square.m[0], 90.0f); // (1, 2, 3, 4) . (1, 5, 9, 13)
}

TEST(KMatrix, TranslationMovesRowVectors) {
    KMatrix t;
    KMatrix::makeTranslation(&t, 5, 7, 0);
    expectPoint(t, {1, 2, 0, 1}, {6, 9, 0, 1});
    EXPECT_EQ(t.m[12], 5.0f);
    EXPECT_EQ(t.m[13], 7.0f);
}

TEST(KMatrix, RotationZ) {
    KMatrix r;
    r.m[7] = 99; // every element is rewritten
    KMatrix::makeRotationZ(&r, float(M_PI / 2));
    expectPoint(r, {1, 0, 0, 1}, {0, 1, 0, 1});
    EXPECT_EQ(r.m[7], 0.0f);
    EXPECT_NEAR(r.m[4], -1.0f, 1e-6f);
}

// Scaling first gives 1 * 2 + 10 = 12, translating first gives (1 + 10) * 2 = 22.
TEST(KMatrix, ScalingThenTranslationAppliesLeftFirst) {
    KMatrix s, t;
    KMatrix::makeScaling(&s, 2, 3, 1);
    KMatrix::makeTranslation(&t, 10, 20, 0);
    expectPoint(s * t, {1, 1, 0, 1}, {12, 23, 0, 1});
    expectPoint(t * s, {1, 1, 0, 1}, {22, 63, 0, 1});
}

// Half the width and height map to 1. With depth from 1 to 3, z becomes 0.5z - 0.5, which takes 1
// to 0 and 3 to 1.
TEST(KMatrix, Orthographic) {
    KMatrix o;
    KMatrix::makeOrthographic(&o, 800, 600, 0, 1);
    expectPoint(o, {400, 300, 0, 1}, {1, 1, 0, 1});
    expectPoint(o, {-400, -300, 1, 1}, {-1, -1, 1, 1});
    KMatrix d;
    KMatrix::makeOrthographic(&d, 2, 2, 1, 3);
    EXPECT_FLOAT_EQ(d.m[10], 0.5f);
    EXPECT_FLOAT_EQ(d.m[14], -0.5f);
}

} // namespace
