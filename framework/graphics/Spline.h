#pragma once

#include <cstdint>

// A float point of the curve and of the road-strip geometry.
struct SplinePoint {
    float x = 0;
    float y = 0;
};

// Doubles indexed from a first index to a last index.
class DoubleArray {
  public:
    DoubleArray() = default;
    DoubleArray(int first, int last) { Resize(first, last); }
    ~DoubleArray();
    DoubleArray(const DoubleArray&) = delete;
    DoubleArray& operator=(const DoubleArray&) = delete;

    // Contents are zero after a resize.
    void Resize(int first, int last);
    void Free();
    bool Contains(int index) const { return values && index >= first && index <= last; }
    double& operator[](int index) { return values[index - first]; }
    double operator[](int index) const { return values[index - first]; }
    int GetCount() const { return count; }
    int GetFirst() const { return first; }
    int GetLast() const { return last; }

  private:
    double* values = nullptr;
    int count = 0;
    int first = 0;
    int last = -1;
};

// A matrix of doubles indexed by rows and columns from given first indices.
class DoubleMatrix {
  public:
    DoubleMatrix() = default;
    ~DoubleMatrix();
    DoubleMatrix(const DoubleMatrix&) = delete;
    DoubleMatrix& operator=(const DoubleMatrix&) = delete;

    // Contents are zero after a resize.
    void Resize(int firstRow, int lastRow, int firstColumn, int lastColumn);
    void Free();
    bool IsEmpty() const { return values == nullptr; }
    double& At(int row, int column) { return values[offset + row * stride + column]; }
    double At(int row, int column) const { return values[offset + row * stride + column]; }
    int GetFirstColumn() const { return firstColumn; }
    int GetLastColumn() const { return lastColumn; }

  private:
    double* values = nullptr;
    int size = 0;
    int firstRow = 0, firstColumn = 0, lastRow = -1, lastColumn = -1;
    int offset = 0, stride = 0;
};

// Two clamped cubic splines x(t) and y(t) over the knots t = 1, 2, ..., n through a list of
// control points, with end tangents given as angles and lengths.
class Spline {
  public:
    static constexpr int kInitialKnots = 40;

    Spline();
    ~Spline() = default;
    Spline(const Spline&) = delete;
    Spline& operator=(const Spline&) = delete;

    // Points out of the allocated range are refused and logged.
    virtual void SetPoint(int index, float x, float y);

    void Allocate(int xCount, int yCount, int sampleCount);
    // Angles in radians. Needs at least two allocated points; a count past the allocated
    // points is cut back to them.
    void Build(int count, double startAngle, double endAngle, double startLength, double endLength);
    void SampleByLength(double step);
    int GetSampleCount() const { return sampleCount; }
    // False (point untouched) for an index outside the samples.
    bool GetSamplePoint(SplinePoint* point, int index) const;
    void GetDerivative(double t, double* dx, double* dy) const;
    double GetSpeed(double t) const;
    double EvaluateX(double t) const { return EvaluateCubic(knotCount, xCoefficients, t); }
    double EvaluateY(double t) const { return EvaluateCubic(knotCount, yCoefficients, t); }
    bool IsBuilt() const { return built; }
    int GetKnotCount() const { return knotCount; }
    double GetSample(int index) const { return samples[index]; }

  protected:
    void BuildCurves(int n, double startAngle, double endAngle, double startLength, double endLength);
    // Coefficients of the clamped cubic through (t[i], v[i]) into rows 0-4 of out.
    static void SolveClampedSpline(double* t, double* v, int n, double startSlope, double endSlope,
                                   DoubleMatrix* out);
    double EvaluateCubic(int n, const DoubleMatrix& coefficients, double t) const;
    int FindSegment(double t) const;

    int knotCount = kInitialKnots;
    DoubleMatrix xCoefficients;
    DoubleMatrix yCoefficients;
    DoubleArray knots;
    bool built = false;
    double startAngle = 0, endAngle = 0, startLength = 0, endLength = 0;
    DoubleArray controlX;
    DoubleArray controlY;
    DoubleArray samples;
    int sampleCapacity = 0;
    int sampleCount = 0;
    double sampleStep = 0;
    bool allocated = false;
};

// One segment of the road strip: its normal, length and direction angle.
class SplineSegment {
  public:
    SplineSegment(const SplinePoint& a, const SplinePoint& b);

    void Normalize();
    // Direction angle of a to b, between -pi/2 and 3pi/2.
    float GetAngle();
    SplineSegment Reversed() const;

    float normalX = 0, normalY = 0;
    float angle = 0;
    bool angleCached = false;
    float length = 0;
    float inverseLength = 0;

  private:
    SplineSegment() = default;
};

float PointDistance(const SplinePoint& a, const SplinePoint& b);
// A rough distance from the float bits of the squared distance.
float PointDistanceFast(const SplinePoint& a, const SplinePoint& b);
float Cross2D(float a, float b, float c, float d);
