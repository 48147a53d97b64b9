#pragma once

#include <cstdint>

// The drift resampler's four-point cubic (Catmull-Rom) over a run of
// neighbouring input positions, in two widths like MixLanes: four outputs
// at a time (SSE, every x86-64) and eight (AVX2, chosen at run time where the
// processor has it). Every width does for each output exactly the operations
// of cubic() in the same order, with no fused multiply-add, so all of them
// write the very same bits.
class CubicLanes {
public:
    // Between x0 and x1 at t in [0, 1); exactly x0 at t = 0.
    template <class T> static T cubic(T xm1, T x0, T x1, T x2, T t) {
        return x0 + 0.5f * t *
                        (x1 - xm1 +
                         t * (2.0f * xm1 - 5.0f * x0 + 4.0f * x1 - x2 + t * (3.0f * (x0 - x1) + x2 - xm1)));
    }

    // out[k] = cubic(x[k], x[k + 1], x[k + 2], x[k + 3], t[k]) for k < count:
    // output k lies between x[k + 1] and x[k + 2].
    static void interpolate(float *__restrict out, const float *x, const float *t, int64_t count);

    // Each width on its own (the eight-float one only where MixLanes::hasEightLanes()).
    static void interpolateFour(float *__restrict out, const float *x, const float *t, int64_t count);
    static void interpolateEight(float *__restrict out, const float *x, const float *t, int64_t count);
};
