#include "MixLanes.h"

#include "capture/FourFloats.h"

#include <algorithm>
#include <cmath>
#if defined(__x86_64__)
#include <immintrin.h>
#define CORVANE_EIGHT_LANES 1
#endif

using FourFloats::Four;
using FourFloats::FourMask;
using FourFloats::load;
using FourFloats::store;

namespace {

// The samples from `k` on, one at a time (what is left after the wide steps).
void addScaledOneByOne(float *__restrict to, const float *__restrict from, int64_t k, int64_t count, float gain) {
    for (; k < count; ++k) {
        const float x = from[k];
        to[k] += std::isfinite(x) ? x * gain : 0.0f;
    }
}

float clampOneByOne(float *__restrict to, const float *__restrict from, int64_t k, int64_t count, float peak) {
    for (; k < count; ++k) {
        const float clamped = std::min(std::max(from[k], -1.0f), 1.0f);
        to[k] = clamped;
        peak = std::max(peak, std::fabs(clamped));
    }
    return peak;
}

// Four at a time from `k` while four remain; returns where it stopped.
int64_t addScaledByFour(float *__restrict to, const float *__restrict from, int64_t k, int64_t count, float gain) {
    const Four zero{};
    for (; k + 4 <= count; k += 4) {
        const Four x = load(from + k);
        // x − x is 0 exactly when x is finite (infinities and NaN give NaN).
        const FourMask finite = (x - x) == zero;
        store(to + k, load(to + k) + (finite ? x * gain : zero));
    }
    return k;
}

int64_t clampByFour(float *__restrict to, const float *__restrict from, int64_t k, int64_t count, float &peak) {
    const Four one{1.0f, 1.0f, 1.0f, 1.0f};
    const Four minusOne = -one;
#if defined(__SSE__)
    const Four absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
#endif
    Four peaks{};
    for (; k + 4 <= count; k += 4) {
        Four x = load(from + k);
#if defined(__SSE__)
        // maxps(a, b) is a > b ? a : b and minps(a, b) is a < b ? a : b, so
        // these are exactly the two comparisons below (a NaN passes both).
        x = _mm_max_ps(minusOne, x);
        x = _mm_min_ps(one, x);
        store(to + k, x);
        // The sign bit cleared: only −0 and NaN differ from x < 0 ? −x : x,
        // and neither ever exceeds a peak, which starts at +0.
        const Four magnitude = _mm_and_ps(x, absMask);
        peaks = _mm_max_ps(magnitude, peaks);
#else
        x = x < minusOne ? minusOne : x;
        x = x > one ? one : x;
        store(to + k, x);
        const Four magnitude = x < 0 ? -x : x;
        peaks = magnitude > peaks ? magnitude : peaks;
#endif
    }
    // The largest of a set: the order of the comparisons does not matter.
    peak = std::max(peak, std::max(std::max(peaks[0], peaks[1]), std::max(peaks[2], peaks[3])));
    return k;
}

} // namespace

void MixLanes::addScaledFour(float *__restrict to, const float *__restrict from, int64_t count, float gain) {
    addScaledOneByOne(to, from, addScaledByFour(to, from, 0, count, gain), count, gain);
}

float MixLanes::clampWithPeakFour(float *__restrict to, const float *__restrict from, int64_t count) {
    float peak = 0;
    const int64_t k = clampByFour(to, from, 0, count, peak);
    return clampOneByOne(to, from, k, count, peak);
}

#if defined(CORVANE_EIGHT_LANES)

__attribute__((target("avx2"))) void
MixLanes::addScaledEight(float *__restrict to, const float *__restrict from, int64_t count, float gain) {
    int64_t k = 0;
    const __m256 zero = _mm256_setzero_ps();
    const __m256 gains = _mm256_set1_ps(gain);
    for (; k + 8 <= count; k += 8) {
        const __m256 x = _mm256_loadu_ps(from + k);
        // The same steps as four at a time: x − x == 0 (ordered) marks the
        // finite samples, the others add +0.
        const __m256 finite = _mm256_cmp_ps(_mm256_sub_ps(x, x), zero, _CMP_EQ_OQ);
        const __m256 scaled = _mm256_and_ps(finite, _mm256_mul_ps(x, gains));
        _mm256_storeu_ps(to + k, _mm256_add_ps(_mm256_loadu_ps(to + k), scaled));
    }
    k = addScaledByFour(to, from, k, count, gain);
    addScaledOneByOne(to, from, k, count, gain);
}

__attribute__((target("avx2"))) float
MixLanes::clampWithPeakEight(float *__restrict to, const float *__restrict from, int64_t count) {
    int64_t k = 0;
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 minusOne = _mm256_set1_ps(-1.0f);
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    __m256 peaks = _mm256_setzero_ps();
    for (; k + 8 <= count; k += 8) {
        __m256 x = _mm256_loadu_ps(from + k);
        x = _mm256_max_ps(minusOne, x);
        x = _mm256_min_ps(one, x);
        _mm256_storeu_ps(to + k, x);
        peaks = _mm256_max_ps(_mm256_and_ps(x, absMask), peaks);
    }
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, peaks);
    float peak = *std::max_element(lanes, lanes + 8);
    k = clampByFour(to, from, k, count, peak);
    return clampOneByOne(to, from, k, count, peak);
}

bool MixLanes::hasEightLanes() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#else

void MixLanes::addScaledEight(float *__restrict to, const float *__restrict from, int64_t count, float gain) {
    addScaledFour(to, from, count, gain);
}

float MixLanes::clampWithPeakEight(float *__restrict to, const float *__restrict from, int64_t count) {
    return clampWithPeakFour(to, from, count);
}

bool MixLanes::hasEightLanes() {
    return false;
}

#endif

void MixLanes::addScaled(float *__restrict to, const float *__restrict from, int64_t count, float gain) {
    if (hasEightLanes()) {
        addScaledEight(to, from, count, gain);
    } else {
        addScaledFour(to, from, count, gain);
    }
}

float MixLanes::clampWithPeak(float *__restrict to, const float *__restrict from, int64_t count) {
    return hasEightLanes() ? clampWithPeakEight(to, from, count) : clampWithPeakFour(to, from, count);
}
