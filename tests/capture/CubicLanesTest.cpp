#include "capture/CubicLanes.h"
#include "AwkwardSamples.h"
#include "capture/MixLanes.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace {

// The bits of each sample; every NaN counts as one (which NaN an operation
// passes on depends on its operand order, and the mixer drops them all).
std::vector<uint32_t> bitsOf(const std::vector<float> &samples) {
    std::vector<uint32_t> bits(samples.size());
    for (size_t k = 0; k < samples.size(); ++k) {
        const float sample = std::isnan(samples[k]) ? std::numeric_limits<float>::quiet_NaN() : samples[k];
        std::memcpy(&bits[k], &sample, sizeof(float));
    }
    return bits;
}

// Fractions as the resampler hands them over: in [0, 1), with 0, the
// smallest ones it makes and the largest below 1 mixed in.
std::vector<float> fractions(size_t count, uint32_t seed) {
    const float edges[] = {0.0f, 0x1p-53f, 0x1p-24f, 0.5f, 1.0f - 0x1p-24f};
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> any(0.0f, 1.0f);
    std::vector<float> t(count);
    for (size_t k = 0; k < count; ++k) {
        t[k] = random() % 4 == 0 ? edges[random() % std::size(edges)] : any(random);
    }
    return t;
}

std::vector<float> oneByOne(const std::vector<float> &x, const std::vector<float> &t, size_t offset,
                            size_t count) {
    std::vector<float> out(t.size(), 9.0f);
    for (size_t k = offset; k < offset + count; ++k) {
        out[k] = CubicLanes::cubic(x[k], x[k + 1], x[k + 2], x[k + 3], t[k]);
    }
    return out;
}

} // namespace

// The eight-float loop must write exactly the bits the four-float one does,
// for every length (wide steps, four-float steps and single outputs after
// them) and at every offset, and nothing outside the run.
TEST(CubicLanesTest, EightLanesWriteTheBitsFourLanesWrite) {
    if (!MixLanes::hasEightLanes()) {
        GTEST_SKIP() << "this processor has no AVX2";
    }
    struct Case {
        size_t count;
        size_t offset;
    };
    const Case cases[] = {{0, 0},  {1, 0},  {3, 1},  {4, 0},  {7, 2},   {8, 0},   {9, 3},
                          {12, 5}, {15, 0}, {16, 7}, {17, 1}, {480, 0}, {477, 3}, {563, 2}};
    uint32_t seed = 1;
    for (const Case &each : cases) {
        SCOPED_TRACE(testing::Message() << "count " << each.count << ", offset " << each.offset);
        const size_t size = each.offset + each.count;
        const std::vector<float> x = awkwardSamples(size + 3, seed++, 6);
        const std::vector<float> t = fractions(size, seed++);
        std::vector<float> four(size, 9.0f);
        std::vector<float> eight(size, 9.0f);
        const auto count = static_cast<int64_t>(each.count);
        CubicLanes::interpolateFour(four.data() + each.offset, x.data() + each.offset, t.data() + each.offset,
                                    count);
        CubicLanes::interpolateEight(eight.data() + each.offset, x.data() + each.offset,
                                     t.data() + each.offset, count);
        EXPECT_EQ(bitsOf(eight), bitsOf(four));
        EXPECT_EQ(bitsOf(four), bitsOf(oneByOne(x, t, each.offset, each.count)));
    }
}

// Each width against the cubic taken one output at a time, on input that is
// plain audio (no awkward values to hide behind), so a lane that read the
// wrong neighbour or the wrong fraction shows.
TEST(CubicLanesTest, EveryWidthFollowsTheOneSampleCubic) {
    const size_t count = 203;
    std::vector<float> x(count + 3);
    for (size_t k = 0; k < x.size(); ++k) {
        x[k] = 0.5f * static_cast<float>(std::sin(0.37 * static_cast<double>(k))) +
               0.01f * static_cast<float>(k % 7);
    }
    const std::vector<float> t = fractions(count, 5);
    const std::vector<float> expected = oneByOne(x, t, 0, count);
    struct Width {
        const char *name;
        void (*interpolate)(float *, const float *, const float *, int64_t);
        bool available;
    };
    const Width widths[] = {
        {"four", CubicLanes::interpolateFour, true},
        {"eight", CubicLanes::interpolateEight, MixLanes::hasEightLanes()},
        {"chosen", CubicLanes::interpolate, true},
    };
    for (const Width &width : widths) {
        if (!width.available) {
            continue;
        }
        SCOPED_TRACE(width.name);
        std::vector<float> out(count, 9.0f);
        width.interpolate(out.data(), x.data(), t.data(), static_cast<int64_t>(count));
        EXPECT_EQ(bitsOf(out), bitsOf(expected));
    }
}
