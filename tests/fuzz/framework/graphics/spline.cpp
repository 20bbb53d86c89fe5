// Road points from level files become spline control points; counts and indices come from data.

#include "framework/graphics/Spline.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6)
        return 0;
    Spline spline;
    // Between 0 and 63, while point indices below run from -128 to 127 and so can fall outside it
    // on both sides.
    const int allocated = data[0] % 64;
    spline.Allocate(allocated, allocated, data[1] % 200);
    // The first six bytes are settings; each further group of three is an index, x and y.
    size_t i = 6;
    for (; i + 3 <= size; i += 3)
        spline.SetPoint(int(int8_t(data[i])), float(int8_t(data[i + 1])) * 4, float(int8_t(data[i + 2])) * 4);
    spline.Build(int(int8_t(data[2])), data[3] * 0.05, data[4] * 0.05, data[5] % 50, data[5] / 5);
    spline.SampleByLength(1 + data[3] % 20);
    SplinePoint point;
    // Starts one before the first sample and ends one past the last.
    for (int k = -1; k <= spline.GetSampleCount(); k++)
        spline.GetSamplePoint(&point, k);
    spline.EvaluateX(-3);
    spline.EvaluateY(1000);
    return 0;
}
