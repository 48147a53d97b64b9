#include "capture/DoubleResampleSteps.h"
#include "capture/FixedResampleSteps.h"

#include <array>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

uint64_t bitsOf(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint32_t bitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

// The integer steps take the very values the double steps take, bit for bit:
// fractions, carries, the float handed to the interpolation, and the return
// to whole samples. Steps below 1 with their last bit set make the double
// addition round (ties included); fractions just under 1 with a step above 1
// carry two samples at once, where a double has two bits less.
TEST(ResampleStepsTest, IntegerStepsTakeTheDoubleStepsValues) {
    std::vector<std::pair<double, double>> starts = {
        {0.0, 1.0 - 0x1p-53},     // the smallest step below 1: its last bit is set
        {0.5, 1.0 - 3 * 0x1p-53}, // sums landing exactly between two doubles
        {1.0 - 0x1p-53, 1.0005},  // two carries at once
        {1.0 - 0x1p-40, 1.0 + 0x1p-52}, {0.25, 1.0001}, {0.75, 0.9995},
    };
    std::mt19937_64 random(53);
    std::uniform_real_distribution<double> rate(0.0001, 0.0005);
    std::uniform_int_distribution<uint64_t> units(0, (uint64_t{1} << 53) - 1);
    for (int i = 0; i < 200; ++i) {
        const double fraction = static_cast<double>(units(random)) * 0x1p-53;
        starts.emplace_back(fraction, i % 2 ? 1.0 + rate(random) : 1.0 - rate(random));
    }
    for (const auto &[fraction, step] : starts) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << "fraction " << fraction << ", step " << step);
        ASSERT_TRUE(FixedResampleSteps::fits(fraction, step));
        for (const bool settling : {false, true}) {
            DoubleResampleSteps expected(fraction, step);
            FixedResampleSteps actual(fraction, step);
            for (int n = 0; n < 5000; ++n) {
                ASSERT_EQ(bitsOf(actual.fraction()), bitsOf(expected.fraction())) << "step " << n;
                ASSERT_EQ(actual.advance(), expected.advance()) << "step " << n;
                if (settling) {
                    ASSERT_EQ(actual.settle(), expected.settle()) << "step " << n;
                }
                ASSERT_EQ(bitsOf(actual.fractionValue()), bitsOf(expected.fractionValue())) << "step " << n;
                ASSERT_EQ(bitsOf(actual.stepValue()), bitsOf(expected.stepValue())) << "step " << n;
            }
        }
    }
    // Values that are no such multiples are left to the double steps.
    EXPECT_FALSE(FixedResampleSteps::fits(0x1p-60, 1.0001));
    EXPECT_FALSE(FixedResampleSteps::fits(0.5, 2.0));
}

// A run takes the values of the steps taken one by one: the same fractions
// written, the same carry at its end, the same position after it, whether it
// ends at the limit, at a step carrying no sample (a step below 1 from a
// small fraction) or two (a step above 1 from a fraction near 1), with odd
// steps whose every sum is a tie and limits of one step and of many.
TEST(ResampleStepsTest, RunsTakeTheValuesOfSingleSteps) {
    struct Case {
        double fraction;
        double step;
        int64_t most;
    };
    const Case cases[] = {
        {0.5, 1.0 - 3 * 0x1p-53, 5000},  // ties every step
        {0.25, 1.0 - 0x1p-53, 1},        // a limit of one step
        {0.0001, 0.9995, 300},           // no sample carried soon
        {0.999, 1.0005, 300},            // two samples carried soon
        {1.0 - 0x1p-53, 1.0005, 10},     // two carried at once, at the first step
        {0.75, 1.0 + 3 * 0x1p-53, 5000}, // ties above 1
        {0.3, 1.0001, 20000},
        {0.6, 0.9999, 20000},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << "fraction " << each.fraction << ", step "
                                        << each.step << ", most " << std::dec << each.most);
        FixedResampleSteps fixed(each.fraction, each.step);
        DoubleResampleSteps doubles(each.fraction, each.step);
        DoubleResampleSteps expected(each.fraction, each.step);
        std::vector<float> fixedOut(static_cast<size_t>(each.most));
        std::vector<float> doublesOut(static_cast<size_t>(each.most));
        // Runs one after another until a good many steps are taken.
        for (int64_t steps = 0; steps < 30000;) {
            int64_t fixedCarried = -1;
            int64_t doublesCarried = -1;
            const int64_t made = fixed.run(fixedOut.data(), each.most, fixedCarried);
            ASSERT_EQ(doubles.run(doublesOut.data(), each.most, doublesCarried), made);
            ASSERT_GE(made, 1);
            ASSERT_LE(made, each.most);
            for (int64_t k = 0; k < made; ++k) {
                ASSERT_EQ(bitsOf(fixedOut[static_cast<size_t>(k)]), bitsOf(expected.fraction()))
                    << "step " << steps + k;
                ASSERT_EQ(bitsOf(doublesOut[static_cast<size_t>(k)]), bitsOf(expected.fraction()));
                const int64_t carried = expected.advance();
                if (k + 1 < made) {
                    ASSERT_EQ(carried, 1) << "step " << steps + k;
                } else {
                    ASSERT_EQ(fixedCarried, carried) << "step " << steps + k;
                    ASSERT_EQ(doublesCarried, carried);
                    ASSERT_TRUE(carried != 1 || made == each.most) << "a run ended early";
                }
            }
            ASSERT_EQ(bitsOf(fixed.fractionValue()), bitsOf(expected.fractionValue()))
                << "after step " << steps + made;
            ASSERT_EQ(bitsOf(doubles.fractionValue()), bitsOf(expected.fractionValue()));
            steps += made;
        }
    }
}
