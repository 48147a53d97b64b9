#include "capture/SourceTimeline.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

// A 1 kHz tone whose capture times say the source runs 400 frames behind
// (and, in the second case, drifts on) is resampled for most of a minute.
// What comes out is one unbroken run that is still a pure tone: for a
// sinusoid y[n-1] + y[n+1] = 2 cos(w) y[n], and a resampled one only bends
// that by the step's tiny change of w and the cubic's own error (both well
// under 1e-3 here), while a misplaced sample or a wrong neighbour in the
// interpolation bends it by a hundred times more.
TEST(SourceTimelineTest, ResamplingKeepsAToneWholeAcrossBuffers) {
    struct Case {
        const char *name;
        double driftPpm;
    };
    for (const Case &c : {Case{"behind", 0.0}, Case{"behind and drifting", -150.0}}) {
        SCOPED_TRACE(c.name);
        constexpr double w = 2 * M_PI * 1000.0 / 48000.0;
        SourceTimeline timeline;
        std::mt19937 random(11);
        std::uniform_int_distribution<int> size(400, 560);
        std::vector<float> output;
        int64_t produced = 0;
        int64_t nextFrame = -1;
        bool corrected = false;
        while (produced < 48000 * 50) {
            std::vector<float> samples(static_cast<size_t>(size(random)));
            for (size_t k = 0; k < samples.size(); ++k) {
                samples[k] = 0.5f * static_cast<float>(std::sin(w * static_cast<double>(produced + k)));
            }
            const double clockFrame =
                static_cast<double>(produced) * (1.0 + c.driftPpm * 1e-6) + (produced > 0 ? 400.0 : 0.0);
            const auto placed =
                timeline.place(samples.data(), static_cast<int64_t>(samples.size()), clockFrame, 0);
            ASSERT_GT(placed.count, 0);
            if (nextFrame >= 0) {
                ASSERT_EQ(placed.firstFrame, nextFrame) << "a hole or an overlap";
            }
            nextFrame = placed.firstFrame + placed.count;
            output.insert(output.end(), placed.samples, placed.samples + placed.count);
            corrected = corrected || timeline.step() != 1.0;
            produced += static_cast<int64_t>(samples.size());
        }
        EXPECT_TRUE(corrected);
        EXPECT_LT(std::fabs(timeline.smoothedError()), SourceTimeline::startCorrectingFrames);
        double worst = 0;
        size_t worstAt = 0;
        for (size_t n = 1; n + 1 < output.size(); ++n) {
            const double bend = output[n - 1] + output[n + 1] - 2 * std::cos(w) * output[n];
            if (std::fabs(bend) > worst) {
                worst = std::fabs(bend);
                worstAt = n;
            }
        }
        EXPECT_LT(worst, 1e-3) << "at output " << worstAt;
    }
}
