/*
 * Computes a run of cubic interpolations with the widest vectors the processor offers, then
 * finishes the remainder with narrower steps. Each helper takes over at the index where the one
 * before stopped. The split between widths must not show in the output, so a change to the order
 * of operations in cubic() has to be repeated in the eight-float loop.
 */
#include "CubicLanes.h"

#include "capture/FourFloats.h"
#include "capture/MixLanes.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define CORVANE_EIGHT_LANES 1
#endif

using FourFloats::load;
using FourFloats::store;

namespace {

// Reads up to x[count + 2], so a non-empty run needs count + 3 inputs. The output must not overlap
// the inputs, as __restrict promises.
void interpolateOneByOne(float *__restrict out, const float *x, const float *t, int64_t k, int64_t count) {
    for (; k < count; ++k) {
        out[k] = CubicLanes::cubic(x[k], x[k + 1], x[k + 2], x[k + 3], t[k]);
    }
}

// Four at a time from `k` while four remain; returns where it stopped.
int64_t interpolateByFour(float *__restrict out, const float *x, const float *t, int64_t k, int64_t count) {
    for (; k + 4 <= count; k += 4) {
        const float *at = x + k;
        // The four loads start one sample apart, so each lane sees its own window of four
        // neighbours.
        store(out + k, CubicLanes::cubic(load(at), load(at + 1), load(at + 2), load(at + 3), load(t + k)));
    }
    return k;
}

} // namespace

void CubicLanes::interpolateFour(float *__restrict out, const float *x, const float *t, int64_t count) {
    // The inner call runs first and its result is where the single steps begin: for a count of 10
    // it returns 8, leaving outputs 8 and 9.
    interpolateOneByOne(out, x, t, interpolateByFour(out, x, t, 0, count), count);
}

#if defined(CORVANE_EIGHT_LANES)

// The attribute allows AVX2 in this function alone, so the rest of the file still runs on
// processors without it. Calling this on such a processor would be an illegal instruction.
__attribute__((target("avx2"))) void CubicLanes::interpolateEight(float *__restrict out, const float *x,
                                                                  const float *t, int64_t count) {
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 two = _mm256_set1_ps(2.0f);
    const __m256 three = _mm256_set1_ps(3.0f);
    const __m256 four = _mm256_set1_ps(4.0f);
    const __m256 five = _mm256_set1_ps(5.0f);
    int64_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256 xm1 = _mm256_loadu_ps(x + k);
        const __m256 x0 = _mm256_loadu_ps(x + k + 1);
        const __m256 x1 = _mm256_loadu_ps(x + k + 2);
        const __m256 x2 = _mm256_loadu_ps(x + k + 3);
        const __m256 tk = _mm256_loadu_ps(t + k);
        // cubic() step by step, in its order of evaluation:
        // 3(x0 − x1) + x2 − xm1
        __m256 inner = _mm256_mul_ps(three, _mm256_sub_ps(x0, x1));
        // For inputs 0, 1, 2, 3 and t = 0.5, inner and middle are 0, outer is 2 and the output is
        // 1.5.
        inner = _mm256_sub_ps(_mm256_add_ps(inner, x2), xm1);
        // 2 xm1 − 5 x0 + 4 x1 − x2 + t · inner
        __m256 middle = _mm256_sub_ps(_mm256_mul_ps(two, xm1), _mm256_mul_ps(five, x0));
        middle = _mm256_sub_ps(_mm256_add_ps(middle, _mm256_mul_ps(four, x1)), x2);
        middle = _mm256_add_ps(middle, _mm256_mul_ps(tk, inner));
        // x1 − xm1 + t · middle
        const __m256 outer = _mm256_add_ps(_mm256_sub_ps(x1, xm1), _mm256_mul_ps(tk, middle));
        // x0 + 0.5 t · outer
        _mm256_storeu_ps(out + k, _mm256_add_ps(x0, _mm256_mul_ps(_mm256_mul_ps(half, tk), outer)));
    }
    // A count of 13 takes eight above, four here and the last one singly.
    k = interpolateByFour(out, x, t, k, count);
    interpolateOneByOne(out, x, t, k, count);
}

#else

void CubicLanes::interpolateEight(float *__restrict out, const float *x, const float *t, int64_t count) {
    interpolateFour(out, x, t, count);
}

#endif

void CubicLanes::interpolate(float *__restrict out, const float *x, const float *t, int64_t count) {
    if (MixLanes::hasEightLanes()) {
        interpolateEight(out, x, t, count);
    } else {
        interpolateFour(out, x, t, count);
    }
}
