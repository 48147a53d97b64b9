#include "capture/MeetingAudioMixer.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// What the mixer must write: every add summed into one plain array, frames
// already written counted late, the sum limited to [-1, 1].
struct Reference {
    std::vector<float> sum;
    int64_t written = 0;
    int64_t late = 0;

    void add(const std::vector<float> &samples, int64_t firstFrame, float gain) {
        for (size_t k = 0; k < samples.size(); ++k) {
            const int64_t frame = firstFrame + static_cast<int64_t>(k);
            if (frame < written) {
                ++late;
                continue;
            }
            if (sum.size() <= static_cast<size_t>(frame)) {
                sum.resize(static_cast<size_t>(frame) + 1, 0.0f);
            }
            sum[static_cast<size_t>(frame)] += samples[k] * gain;
        }
    }
    void flush(int64_t target, std::vector<float> &out) {
        for (; written < target; ++written) {
            const float value = static_cast<size_t>(written) < sum.size() ? sum[static_cast<size_t>(written)] : 0.0f;
            out.push_back(std::min(std::max(value, -1.0f), 1.0f));
        }
    }
};

} // namespace

// Buffers of any size land anywhere ahead of what was written: next to it,
// far enough ahead to grow the ring, and beyond its largest reach (where the
// ring later catches up with them), interleaved with flushes to arbitrary
// frames and a drop of everything pending. The written audio, the late count
// and the pending blocks always match a plain array.
TEST(MeetingAudioMixerTest, WritesWhatAPlainArrayHoldsWhereverBuffersLand) {
    constexpr int64_t block = MeetingAudioMixer::blockFrames;
    struct Case {
        const char *name;
        int64_t furthestAhead; // in frames past what was written
        int rounds;
    };
    const Case cases[] = {
        {"near", 2 * block, 400},
        {"grows the ring", 600 * block, 300},
        {"beyond the largest ring", 1500 * block, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        constexpr float gain = 0.5f;
        std::vector<float> written;
        MeetingAudioMixer mixer(
            [&](const float *samples, int count) {
                ASSERT_LE(count, block);
                written.insert(written.end(), samples, samples + count);
            },
            gain);
        Reference reference;
        std::vector<float> expected;
        std::mt19937 random(7);
        std::uniform_int_distribution<int64_t> ahead(-block, c.furthestAhead);
        std::uniform_int_distribution<int> size(1, 3 * block);
        std::uniform_int_distribution<int64_t> small(0, 4 * block);
        std::uniform_real_distribution<float> value(-1.5f, 1.5f);
        for (int round = 0; round < c.rounds; ++round) {
            std::vector<float> samples(static_cast<size_t>(size(random)));
            for (float &sample : samples) {
                sample = value(random);
            }
            const int64_t firstFrame = std::max<int64_t>(0, mixer.writtenFrames() + ahead(random));
            mixer.add(samples.data(), static_cast<int64_t>(samples.size()), firstFrame);
            reference.add(samples, firstFrame, gain);
            if (round % 3 == 2) {
                // Mostly a few blocks on, now and then a quarter of the furthest reach.
                const int64_t step = round % 30 == 29 ? c.furthestAhead / 4 : small(random);
                const int64_t target = mixer.writtenFrames() + step;
                mixer.flush(target);
                reference.flush(target, expected);
            }
            if (round == c.rounds / 2) {
                mixer.dropPending();
                EXPECT_EQ(mixer.pendingBlocks(), 0u);
                reference.sum.resize(std::min(reference.sum.size(), static_cast<size_t>(reference.written)));
            }
        }
        // Everything still pending; every block is let go once written.
        const int64_t end = static_cast<int64_t>(std::max(reference.sum.size(), written.size())) + block;
        mixer.flush(end);
        reference.flush(end, expected);
        EXPECT_EQ(mixer.pendingBlocks(), 0u);
        EXPECT_EQ(mixer.lateFrames(), reference.late);
        ASSERT_EQ(written.size(), expected.size());
        EXPECT_EQ(written, expected);
    }
}
