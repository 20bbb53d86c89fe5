#pragma once

// 4x4 float matrix in Direct3D's layout: row-major, points are row vectors multiplied on the
// left (p' = p x M), so translations sit in elements 12, 13 and 14 and a x b applies a first.
class KMatrix {
  public:
    float m[16];

    KMatrix(); // identity

    KMatrix operator*(const KMatrix& right) const;

    // out may be a or b (or both).
    static void multiply(KMatrix* out, const KMatrix* a, const KMatrix* b);
    static void makeScaling(KMatrix* out, float sx, float sy, float sz);
    static void makeTranslation(KMatrix* out, float x, float y, float z);
    static void makeRotationZ(KMatrix* out, float angle);
    static void makeOrthographic(KMatrix* out, float width, float height, float zNear, float zFar);
};
