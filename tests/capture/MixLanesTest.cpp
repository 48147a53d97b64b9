/*
 * Holds the mixer's two float loops, the scaled add and the clamp that also returns the peak, to
 * bit-exact results at each width. The first test compares the eight-float versions with the
 * four-float ones over many lengths and offsets; the second compares both, and the version chosen
 * at run time, with a plain scalar loop. In both tests the add runs first and its sums feed the
 * clamp. Eight-float code is called only where the processor supports it.
 */
#include "capture/MixLanes.h"
#include "AwkwardSamples.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace {

// Comparing bits is stricter than comparing floats: 0.0 and -0.0 count as different, and a NaN
// equals itself when its bits match.
std::vector<uint32_t> bitsOf(const std::vector<float> &samples) {
    std::vector<uint32_t> bits(samples.size());
    if (!samples.empty()) { // an empty vector's data() may be null, which memcpy must not get
        std::memcpy(bits.data(), samples.data(), samples.size() * sizeof(float));
    }
    return bits;
}

} // namespace

// The eight-float loops must write exactly the bits the four-float ones do,
// for every length (wide steps, four-float steps and single samples after them)
// and at every offset into a block.
TEST(MixLanesTest, EightLanesWriteTheBitsFourLanesWrite) {
    if (!MixLanes::hasEightLanes()) {
        GTEST_SKIP() << "this processor has no AVX2";
    }
    struct Case {
        int64_t count;
        size_t offset;
        float gain;
    };
    // The counts cover each mix of steps. For example 15 is one step of eight, one of four and
    // three single samples, while 477 is 59 steps of eight, one of four and one single.
    const Case cases[] = {
        {0, 0, 0.5f},  {1, 0, 0.5f},  {3, 1, 0.5f},   {4, 0, 0.5f},   {7, 2, 0.5f},    {8, 0, 0.5f},
        {9, 3, 0.5f},  {12, 5, 1.0f}, {15, 0, 0.7f},  {16, 7, 0.5f},  {17, 1, 1.25f},  {480, 0, 0.5f},
        {477, 3, 0.5f}, {483, 0, 0.3f},
    };
    uint32_t seed = 1;
    for (const Case &each : cases) {
        SCOPED_TRACE(testing::Message() << "count " << each.count << ", offset " << each.offset);
        // The buffers include the samples before the offset, and whole buffers are compared, so a
        // write in front of the run shows up.
        const size_t size = static_cast<size_t>(each.count) + each.offset;
        const std::vector<float> from = awkwardSamples(size, seed++);
        // What was summed so far is always finite (non-finite input adds silence).
        std::vector<float> start = awkwardSamples(size, seed++);
        for (float &sample : start) {
            sample = std::isfinite(sample) ? sample : 0.25f;
        }

        std::vector<float> four = start;
        std::vector<float> eight = start;
        MixLanes::addScaledFour(four.data() + each.offset, from.data() + each.offset, each.count, each.gain);
        MixLanes::addScaledEight(eight.data() + each.offset, from.data() + each.offset, each.count,
                                 each.gain);
        EXPECT_EQ(bitsOf(eight), bitsOf(four));

        // 9.0 lies outside the clamped range, so a slot that only one of the loops wrote stands
        // out.
        std::vector<float> fourOut(size, 9.0f);
        std::vector<float> eightOut(size, 9.0f);
        const float fourPeak =
            MixLanes::clampWithPeakFour(fourOut.data() + each.offset, four.data() + each.offset, each.count);
        // Both clamps read the four-float sums, so a fault in the eight-float add cannot show up
        // here as a clamp fault.
        const float eightPeak = MixLanes::clampWithPeakEight(eightOut.data() + each.offset,
                                                             four.data() + each.offset, each.count);
        EXPECT_EQ(bitsOf(eightOut), bitsOf(fourOut));
        EXPECT_EQ(std::bit_cast<uint32_t>(eightPeak), std::bit_cast<uint32_t>(fourPeak));
    }
}

// Both widths against the plain one-sample rule, so that neither can drift
// from it unnoticed.
TEST(MixLanesTest, BothWidthsFollowTheOneSampleRule) {
    const std::vector<float> from = awkwardSamples(203, 77);
    std::vector<float> start = awkwardSamples(203, 78);
    for (float &sample : start) {
        sample = std::isfinite(sample) ? sample : -0.5f;
    }
    const float gain = 0.5f;
    std::vector<float> summed = start;
    std::vector<float> clamped(start.size());
    float peak = 0;
    for (size_t k = 0; k < start.size(); ++k) {
        // A non-finite input adds 0.0 and the addition still takes place. That matters for the
        // bits, since -0.0 + 0.0 gives 0.0. As an example, 0.9 plus 0.6 at gain 0.5 sums to 1.2,
        // is clamped to 1.0 and raises the peak to 1.0.
        summed[k] += std::isfinite(from[k]) ? from[k] * gain : 0.0f;
        clamped[k] = std::min(std::max(summed[k], -1.0f), 1.0f);
        peak = std::max(peak, std::fabs(clamped[k]));
    }
    const auto count = static_cast<int64_t>(start.size());
    struct Width {
        const char *name;
        void (*add)(float *, const float *, int64_t, float);
        float (*clamp)(float *, const float *, int64_t);
        bool available;
    };
    const Width widths[] = {
        {"four", MixLanes::addScaledFour, MixLanes::clampWithPeakFour, true},
        {"eight", MixLanes::addScaledEight, MixLanes::clampWithPeakEight, MixLanes::hasEightLanes()},
        {"chosen", MixLanes::addScaled, MixLanes::clampWithPeak, true},
    };
    for (const Width &width : widths) {
        // The eight-float functions may be named in the table on any processor, but calling them
        // without AVX2 would crash.
        if (!width.available) {
            continue;
        }
        SCOPED_TRACE(width.name);
        std::vector<float> sum = start;
        width.add(sum.data(), from.data(), count, gain);
        EXPECT_EQ(bitsOf(sum), bitsOf(summed));
        std::vector<float> out(start.size());
        EXPECT_EQ(width.clamp(out.data(), sum.data(), count), peak);
        EXPECT_EQ(bitsOf(out), bitsOf(clamped));
    }
}
