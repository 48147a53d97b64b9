#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

// Audio-like samples with the awkward values mixed in, about one in `oneIn`:
// beyond ±1, signed zeros, subnormals, the largest floats (their sums
// overflow), infinities and NaN. The same `seed` gives the same samples.
inline std::vector<float> awkwardSamples(size_t count, uint32_t seed, unsigned oneIn = 5) {
    const float specials[] = {0.0f,
                              -0.0f,
                              1.0f,
                              -1.0f,
                              1.0000001f,
                              -3.5f,
                              std::numeric_limits<float>::denorm_min(),
                              -std::numeric_limits<float>::min() / 4,
                              std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> audio(-1.6f, 1.6f);
    std::uniform_int_distribution<size_t> pick(0, std::size(specials) - 1);
    std::vector<float> samples(count);
    for (float &sample : samples) {
        sample = random() % oneIn == 0 ? specials[pick(random)] : audio(random);
    }
    return samples;
}
