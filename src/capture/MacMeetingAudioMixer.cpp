#include "MacMeetingAudioMixer.h"

#include <algorithm>
#include <cmath>

namespace {

int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

MacMeetingAudioMixer::MacMeetingAudioMixer(Write write, float inputGain)
    : m_write(std::move(write)), m_inputGain(inputGain) {}

void MacMeetingAudioMixer::add(const float *samples, int64_t count, int64_t firstFrame) {
    int64_t i = 0;
    while (i < count) {
        const int64_t index = firstFrame + i;
        if (index < m_writtenFrames) {
            const int64_t behind = std::min(count - i, m_writtenFrames - index);
            m_lateFrames += behind;
            i += behind;
            continue;
        }
        const int64_t blockNumber = floorDiv(index, blockFrames);
        auto [it, created] = m_blocks.try_emplace(blockNumber);
        if (created) {
            it->second.fill(0.0f);
        }
        Block &block = it->second;
        const int64_t offset = index - blockNumber * blockFrames;
        const int64_t run = std::min(count - i, blockFrames - offset);
        for (int64_t k = 0; k < run; ++k) {
            const float x = samples[i + k];
            block[static_cast<size_t>(offset + k)] += std::isfinite(x) ? x * m_inputGain : 0.0f;
        }
        i += run;
    }
}

void MacMeetingAudioMixer::flush(int64_t target) {
    static const Block silence{};
    std::array<float, blockFrames> chunk;
    while (m_writtenFrames < target) {
        const int64_t blockNumber = floorDiv(m_writtenFrames, blockFrames);
        const int64_t offset = m_writtenFrames - blockNumber * blockFrames;
        const int64_t count = std::min(target - m_writtenFrames, blockFrames - offset);
        const auto found = m_blocks.find(blockNumber);
        const Block &block = found == m_blocks.end() ? silence : found->second;
        float peak = 0;
        for (int64_t k = 0; k < count; ++k) {
            const float clamped = std::min(std::max(block[static_cast<size_t>(offset + k)], -1.0f), 1.0f);
            chunk[static_cast<size_t>(k)] = clamped;
            peak = std::max(peak, std::fabs(clamped));
        }
        m_write(chunk.data(), static_cast<int>(count));
        m_peak = peak;
        m_writtenFrames += count;
        if (offset + count == blockFrames && found != m_blocks.end()) {
            m_blocks.erase(found);
        }
    }
}
