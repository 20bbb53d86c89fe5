#pragma once

#include <cstdint>

// A 3x3 float matrix, row-major, used with column vectors: (x, y) maps to
// (m[0] x + m[1] y + m[2], m[3] x + m[4] y + m[5]).
struct Matrix3 {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    struct Vector {
        float x = 0, y = 0, z = 0;
    };

    static Matrix3 Identity() { return Matrix3(); }
    static Matrix3 Multiply(const Matrix3& left, const Matrix3& right);
    static Vector TransformPoint(const Matrix3& matrix, float x, float y, float z);
    // Each of these multiplies the matrix from the left: the new operation applies last.
    static void PreTranslate(Matrix3& matrix, float x, float y);
    static void PreRotate(Matrix3& matrix, float radians);
    static void PreScale(Matrix3& matrix, float sx, float sy);
};

namespace Pine {

// A 2D affine transform for image draws. While the operations allow it, it keeps a cheap simple
// form (pre-translation, then a rotation or a scale, then a post-translation) and builds the
// matrix only when asked; otherwise the matrix itself becomes the truth.
class Transform {
  public:
    Transform() { Reset(); }
    virtual ~Transform() = default;

    virtual void MakeComplex();
    virtual void UpdateMatrix();
    virtual void Reset();
    virtual void Translate(float x, float y);
    // Radians; positive turns counter-clockwise on a screen whose y grows downward.
    virtual void Rotate(float radians);
    virtual void RotateDeg(float degrees);
    virtual void Scale(float sx, float sy);

    const Matrix3& GetMatrix();
    bool IsComplex() const { return complex; }

  private:
    Matrix3 matrix;
    bool dirty = true;
    bool complex = false;
    bool hasRotation = false;
    bool hasScale = false;
    float preTranslateX = 0, preTranslateY = 0;
    float postTranslateX = 0, postTranslateY = 0;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
};

} // namespace Pine
