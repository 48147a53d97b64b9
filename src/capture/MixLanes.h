#pragma once

#include <cstdint>

// The mixer's two per-sample loops, each in two widths: four floats at a time
// (SSE, every x86-64) and eight (AVX2, chosen at run time where the processor
// has it). Both widths do for every sample exactly the same operations in the
// same order, with no fused multiply-add, so they write the very same bits;
// the wide one only takes fewer steps.
class MixLanes {
public:
    // to[k] += from[k] · gain, a sample that is not finite counting as silence.
    static void addScaled(float *__restrict to, const float *__restrict from, int64_t count, float gain);
    // to[k] = from[k] limited to [−1, 1]; returns the largest magnitude written.
    static float clampWithPeak(float *__restrict to, const float *__restrict from, int64_t count);

    // Whether this processor runs the eight-float loops.
    static bool hasEightLanes();

    // Each width on its own (the eight-float ones only where hasEightLanes()).
    static void addScaledFour(float *__restrict to, const float *__restrict from, int64_t count, float gain);
    static float clampWithPeakFour(float *__restrict to, const float *__restrict from, int64_t count);
    static void addScaledEight(float *__restrict to, const float *__restrict from, int64_t count, float gain);
    static float clampWithPeakEight(float *__restrict to, const float *__restrict from, int64_t count);
};
