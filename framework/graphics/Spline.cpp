/*
 * Fits a smooth curve through control points and walks it in steps of roughly equal length.
 * Allocate comes first, then SetPoint for the points, then Build, which solves x(t) and y(t)
 * separately into two coefficient matrices over shared knots. SampleByLength stores parameter
 * values rather than points, and GetSamplePoint evaluates both cubics at a stored value.
 * Evaluation and sampling depend on the built flag and yield zeros or nothing without it. The
 * segment and distance helpers at the end work on plain points and share no state with the curve.
 */
#include "framework/graphics/Spline.h"

#include "engine/system/KMiscTools.h"
#include "framework/graphics/FastMath.h"

#include <bit>
#include <cmath>
#include <algorithm>
#include <vector>

namespace {

constexpr float kSplinePi = 3.1415927f;

// Halves the exponent through the float's bits for a first guess at 1/sqrt(x), then sharpens it
// with one Newton step. For x = 0 the result is huge but finite, so a SplineSegment between two
// equal points still gets length 0.
float FastInverseSqrt(float x) {
    int32_t i = 0x5F3759DF - (std::bit_cast<int32_t>(x) >> 1);
    float a = std::bit_cast<float>(i);
    return a * (1.5f - 0.5f * x * a * a);
}

} // namespace

// --- DoubleArray ----------------------------------------------------------------------------

DoubleArray::~DoubleArray() {
    Free();
}

void DoubleArray::Free() {
    delete[] values;
    values = nullptr;
    count = 0;
    first = 0;
    last = -1;
}

// Both ends are inclusive, so Resize(0, 3) holds four values. Old contents are dropped, not
// copied, and a last index below the first leaves the array empty.
void DoubleArray::Resize(int newFirst, int newLast) {
    Free();
    if (newLast < newFirst)
        return;
    count = newLast - newFirst + 1;
    values = new double[size_t(count)]();
    first = newFirst;
    last = newLast;
}

// --- DoubleMatrix ---------------------------------------------------------------------------

DoubleMatrix::~DoubleMatrix() {
    Free();
}

void DoubleMatrix::Free() {
    delete[] values;
    values = nullptr;
    size = 0;
    firstRow = firstColumn = 0;
    lastRow = lastColumn = -1;
    offset = stride = 0;
}

void DoubleMatrix::Resize(int newFirstRow, int newLastRow, int newFirstColumn, int newLastColumn) {
    Free();
    if (newLastRow < newFirstRow || newLastColumn < newFirstColumn)
        return;
    firstRow = newFirstRow;
    lastRow = newLastRow;
    firstColumn = newFirstColumn;
    lastColumn = newLastColumn;
    stride = lastColumn - firstColumn + 1;
    // Folds both first indices into one constant so that At needs a single multiplication. For
    // rows 1 to 2 and columns 1 to 3 the stride is 3 and the offset -4: At(1, 1) reads slot 0 and
    // At(2, 3) slot 5.
    offset = -firstColumn - stride * firstRow;
    size = stride * (lastRow - firstRow + 1);
    values = new double[size_t(size)]();
}

// --- Spline ---------------------------------------------------------------------------------

Spline::Spline() : knots(0, kInitialKnots - 1) {
    for (int i = 0; i < kInitialKnots; i++)
        knots[i] = i + 1;
}

void Spline::Allocate(int xCount, int yCount, int sampleCount_) {
    controlX.Resize(0, xCount);
    controlY.Resize(0, yCount);
    // The inclusive end gives one slot more than sampleCapacity; SampleByLength needs it for its
    // closing value t = 1.
    samples.Resize(0, sampleCount_);
    sampleCapacity = sampleCount_ > 0 ? sampleCount_ : 0;
    sampleCount = 0;
    allocated = true;
}

void Spline::SetPoint(int index, float x, float y) {
    if (!controlX.Contains(index) || !controlY.Contains(index)) {
        KMiscTools::logMessage("Spline::SetPoint : ERROR : point index %d out of range", index);
        return;
    }
    controlX[index] = x;
    controlY[index] = y;
}

void Spline::Build(int count, double startAngle_, double endAngle_, double startLength_, double endLength_) {
    if (!allocated)
        return;
    int available = std::min(controlX.GetCount(), controlY.GetCount());
    if (count > available)
        count = available;
    if (count < 2) {
        KMiscTools::logMessage("Spline::Build : ERROR : %d points are too few for a curve", count);
        return;
    }
    BuildCurves(count, startAngle_, endAngle_, startLength_, endLength_);
}

void Spline::BuildCurves(int n, double angleA, double angleB, double lengthA, double lengthB) {
    // The knot array only grows. After a shorter curve its tail keeps old values, and knotCount is
    // what confines FindSegment to the valid ones.
    if (n > knots.GetCount())
        knots.Resize(0, n - 1);
    knotCount = n;
    for (int i = 0; i < n; i++)
        knots[i] = i + 1;
    if (controlX[1] - controlX[0] == 0 && controlY[1] - controlY[0] == 0) {
        // The knot count changed: an earlier curve no longer fits it.
        built = false;
        sampleCount = 0;
        return;
    }
    startAngle = angleA;
    endAngle = angleB;
    startLength = lengthA;
    endLength = lengthB;

    std::vector<double> t(static_cast<size_t>(n)), v(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        t[size_t(i)] = knots[i];
        v[size_t(i)] = controlX[i];
    }
    // An end tangent splits into dx/dt = length * cos(angle) here and dy/dt = length * sin(angle)
    // for y below.
    SolveClampedSpline(t.data(), v.data(), n, lengthA * std::cos(angleA), lengthB * std::cos(angleB),
                       &xCoefficients);
    // Both work arrays are filled again because the solver may reorder them in place.
    for (int i = 0; i < n; i++) {
        t[size_t(i)] = knots[i];
        v[size_t(i)] = controlY[i];
    }
    SolveClampedSpline(t.data(), v.data(), n, lengthA * std::sin(angleA), lengthB * std::sin(angleB),
                       &yCoefficients);
    built = true;
}

// Solves for the second derivatives M at the knots, then turns them into one cubic per segment in
// s = t - knot. The t values must differ, since their gaps are divisors. For t = 1, 2 and v = 0, 1
// with both end slopes 0, M is 6 and -6 and the cubic is 3s^2 - 2s^3.
void Spline::SolveClampedSpline(double* t, double* v, int n, double p0, double p1, DoubleMatrix* out) {
    for (int gap = n / 2; gap > 0; gap /= 2)
        for (int i = gap; i < n; i++)
            for (int j = i - gap; j >= 0 && t[j] > t[j + gap]; j -= gap) {
                std::swap(t[j], t[j + gap]);
                std::swap(v[j], v[j + gap]);
            }

    std::vector<double> h(static_cast<size_t>(n)), slope(static_cast<size_t>(n));
    for (int j = 0; j + 1 < n; j++) {
        h[size_t(j)] = t[j + 1] - t[j];
        slope[size_t(j)] = (v[j + 1] - v[j]) / h[size_t(j)];
    }
    // Tridiagonal system sub[j] M[j-1] + diag[j] M[j] + sup[j] M[j+1] = rhs[j].
    std::vector<double> sub(static_cast<size_t>(n)), diag(static_cast<size_t>(n), 2.0),
        sup(static_cast<size_t>(n)), rhs(static_cast<size_t>(n)), m(static_cast<size_t>(n));
    sup[0] = 1;
    rhs[0] = 6 * (slope[0] - p0) / h[0];
    for (int j = 1; j + 1 < n; j++) {
        double lambda = h[size_t(j)] / (h[size_t(j) - 1] + h[size_t(j)]);
        sub[size_t(j)] = 1 - lambda;
        sup[size_t(j)] = lambda;
        rhs[size_t(j)] = 6 * (slope[size_t(j)] - slope[size_t(j) - 1]) / (h[size_t(j) - 1] + h[size_t(j)]);
    }
    sub[size_t(n) - 1] = 1;
    rhs[size_t(n) - 1] = 6 * (p1 - slope[size_t(n) - 2]) / h[size_t(n) - 2];
    // Forward elimination without row exchanges: the off-diagonal entries of a row add up to 1
    // against 2 on the diagonal, so no pivot comes near zero.
    for (size_t j = 1; j < size_t(n); j++) {
        double factor = sub[j] / diag[j - 1];
        diag[j] -= factor * sup[j - 1];
        rhs[j] -= factor * rhs[j - 1];
    }
    m[size_t(n) - 1] = rhs[size_t(n) - 1] / diag[size_t(n) - 1];
    for (int j = n - 2; j >= 0; j--)
        m[size_t(j)] = (rhs[size_t(j)] - sup[size_t(j)] * m[size_t(j) + 1]) / diag[size_t(j)];

    out->Resize(0, 4, 0, n - 1);
    for (int j = 0; j < n; j++) {
        out->At(0, j) = v[j];
        out->At(4, j) = t[j];
        // The last knot starts no segment, so rows 1 to 3 of its column stay zero.
        if (j + 1 < n) {
            size_t k = size_t(j);
            out->At(1, j) = slope[k] - h[k] * (2 * m[k] + m[k + 1]) / 6;
            out->At(2, j) = m[k] / 2;
            out->At(3, j) = (m[k + 1] - m[k]) / (6 * h[k]);
        }
    }
}

// With knots 1, 2, 3, t = 2.5 gives segment 1, and t = 2 gives segment 0, evaluated at its end.
// Values outside the knots fall to the first or last segment, whose cubic is then extended.
int Spline::FindSegment(double t) const {
    int lo = 0, hi = knotCount - 1; // first knot in [0, n-2] not below t, n-1 when none
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (knots[mid] < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return std::max(lo - 1, 0);
}

double Spline::EvaluateCubic(int n, const DoubleMatrix& c, double t) const {
    if (!built || c.IsEmpty() || n < 2)
        return 0;
    int j = FindSegment(t);
    double s = t - knots[j];
    return c.At(0, j) + s * (c.At(1, j) + s * (c.At(2, j) + s * c.At(3, j)));
}

void Spline::GetDerivative(double t, double* dx, double* dy) const {
    *dx = *dy = 0;
    if (!built)
        return;
    int j = FindSegment(t);
    double s = t - knots[j];
    const DoubleMatrix& x = xCoefficients;
    const DoubleMatrix& y = yCoefficients;
    *dx = x.At(1, j) + s * (2 * x.At(2, j) + 3 * x.At(3, j) * s);
    *dy = y.At(1, j) + s * (2 * y.At(2, j) + 3 * y.At(3, j) * s);
}

double Spline::GetSpeed(double t) const {
    double dx, dy;
    GetDerivative(t, &dx, &dy);
    return FastSqrt(float(dx * dx + dy * dy));
}

// Walks from the last knot down to t = 1, turning a length into a parameter step by dividing by
// the local speed: step 2 at speed 4 lowers t by 0.5. A full buffer ends the walk early, without
// the closing sample.
void Spline::SampleByLength(double step) {
    if (!built)
        return;
    sampleStep = step;
    double t = knotCount;
    double decrement = 0;
    sampleCount = 0;
    while (t > 1) {
        if (sampleCount >= sampleCapacity)
            return;
        samples[sampleCount++] = t;
        double speed = GetSpeed(t);
        // Where the speed is zero or not a number, the previous decrement is used again, which
        // avoids a division by zero.
        if (speed != 0 && !std::isnan(speed))
            decrement = step / speed;
        t -= decrement;
    }
    if (samples.Contains(sampleCount))
        samples[sampleCount++] = 1;
}

bool Spline::GetSamplePoint(SplinePoint* point, int index) const {
    if (!built || index < 0 || index >= sampleCount)
        return false;
    double t = samples[index];
    point->x = float(EvaluateX(t));
    point->y = float(EvaluateY(t));
    return true;
}

// --- Segments and distances ----------------------------------------------------------------------

SplineSegment::SplineSegment(const SplinePoint& a, const SplinePoint& b) {
    // The normal is (dy, -dx), still as long as the segment. From (0, 0) to (3, 4) it is (4, -3),
    // the squared length 25 and the length about 5.
    normalX = b.y - a.y;
    normalY = a.x - b.x;
    float squared = normalX * normalX + normalY * normalY;
    inverseLength = FastInverseSqrt(squared);
    length = squared * inverseLength;
}

// Leaves length and inverseLength alone. GetAngle scales normalX by inverseLength itself, so its
// first call has to come before this one.
void SplineSegment::Normalize() {
    normalX *= inverseLength;
    normalY *= inverseLength;
}

float SplineSegment::GetAngle() {
    if (!angleCached) {
        float s = FastAsin(inverseLength * normalX);
        // The arcsine covers only directions to the right; a normalY of zero or more means b is
        // not right of a, and the angle is mirrored around the vertical. Straight left gives pi -
        // 0 = pi.
        angle = normalY < 0 ? s : kSplinePi - s;
        angleCached = true;
    }
    return angle;
}

// Expects a normalized normal, because the copy states a length of 1. The angle is computed anew
// on demand.
SplineSegment SplineSegment::Reversed() const {
    SplineSegment r;
    r.normalX = -normalX;
    r.normalY = -normalY;
    r.length = 1;
    r.inverseLength = 1;
    r.angleCached = false;
    return r;
}

float PointDistance(const SplinePoint& a, const SplinePoint& b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Halving the bits' distance from those of 1.0 roughly halves the exponent. A squared distance of
// 4 gives exactly 2, while 2 gives 1.5 instead of 1.414. Equal points give a tiny value, not zero.
float PointDistanceFast(const SplinePoint& a, const SplinePoint& b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    int32_t bits = std::bit_cast<int32_t>(dx * dx + dy * dy);
    return std::bit_cast<float>(((bits - 0x3F800000) >> 1) + 0x3F800000);
}

// Mind the argument order: the cross product of (x1, y1) and (x2, y2) needs the call (x1, y1, y2,
// x2).
float Cross2D(float a, float b, float c, float d) {
    return a * c - b * d;
}
