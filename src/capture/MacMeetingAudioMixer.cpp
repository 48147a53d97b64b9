#include "MacMeetingAudioMixer.h"

#include "capture/FourFloats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE__)
#include <emmintrin.h>
#endif

namespace {

int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

using FourFloats::Four;
using FourFloats::FourMask;
using FourFloats::load;
using FourFloats::store;

// to[k] += from[k] · gain, a sample that is not finite counting as silence.
void addScaled(float *__restrict to, const float *__restrict from, int64_t count, float gain) {
    int64_t k = 0;
    const Four zero{};
    for (; k + 4 <= count; k += 4) {
        const Four x = load(from + k);
        // x − x is 0 exactly when x is finite (infinities and NaN give NaN).
        const FourMask finite = (x - x) == zero;
        store(to + k, load(to + k) + (finite ? x * gain : zero));
    }
    for (; k < count; ++k) {
        const float x = from[k];
        to[k] += std::isfinite(x) ? x * gain : 0.0f;
    }
}

// to[k] = from[k] limited to [−1, 1]; returns the largest magnitude written.
float clampWithPeak(float *__restrict to, const float *__restrict from, int64_t count) {
    int64_t k = 0;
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
    float peak = std::max(std::max(peaks[0], peaks[1]), std::max(peaks[2], peaks[3]));
    for (; k < count; ++k) {
        const float clamped = std::min(std::max(from[k], -1.0f), 1.0f);
        to[k] = clamped;
        peak = std::max(peak, std::fabs(clamped));
    }
    return peak;
}

} // namespace

MacMeetingAudioMixer::MacMeetingAudioMixer(Write write, float inputGain)
    : m_write(std::move(write)), m_inputGain(inputGain) {}

void MacMeetingAudioMixer::add(const float *samples, int64_t count, int64_t firstFrame) {
    if (count <= 0) {
        return;
    }
    // Room first, so that nothing is added when it cannot all be.
    const int64_t lastFrame = firstFrame + count - 1;
    if (lastFrame >= m_writtenFrames) {
        reserveUpTo(floorDiv(lastFrame, blockFrames));
    }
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
        Block &block = pendingBlock(blockNumber);
        const int64_t offset = index - blockNumber * blockFrames;
        const int64_t run = std::min(count - i, blockFrames - offset);
        addScaled(block.data() + offset, samples + i, run, m_inputGain);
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
        const Block *found = findBlock(blockNumber);
        const Block &block = found ? *found : silence;
        const float peak = clampWithPeak(chunk.data(), block.data() + offset, count);
        m_write(chunk.data(), static_cast<int>(count));
        m_peak = peak;
        m_writtenFrames += count;
        if (offset + count == blockFrames && found) {
            release(blockNumber);
        }
    }
}

void MacMeetingAudioMixer::dropPending() {
    std::fill(m_taken.begin(), m_taken.end(), 0);
    m_beyond.clear();
    m_pendingBlocks = 0;
}

void MacMeetingAudioMixer::reserveUpTo(int64_t lastBlock) {
    const int64_t reach = lastBlock - writingBlock() + 1;
    const auto size = static_cast<int64_t>(m_ring.size());
    if (reach <= size || (size >= largestRingBlocks && !m_ring.empty())) {
        return;
    }
    int64_t grown = std::max(size, initialRingBlocks);
    while (grown < std::min(reach, largestRingBlocks)) {
        grown *= 2;
    }
    // Every pending ring block moves to its slot in the larger ring.
    std::vector<Block> ring(static_cast<size_t>(grown));
    std::vector<char> taken(static_cast<size_t>(grown), 0);
    const int64_t first = writingBlock();
    for (int64_t blockNumber = first; blockNumber < first + size; ++blockNumber) {
        const size_t from = slotOf(blockNumber);
        if (m_taken[from]) {
            const size_t to = static_cast<size_t>(blockNumber) & static_cast<size_t>(grown - 1);
            ring[to] = m_ring[from];
            taken[to] = 1;
        }
    }
    m_ring = std::move(ring);
    m_taken = std::move(taken);
}

MacMeetingAudioMixer::Block &MacMeetingAudioMixer::pendingBlock(int64_t blockNumber) {
    if (!inRing(blockNumber)) {
        const auto [found, added] = m_beyond.try_emplace(blockNumber); // a new block is silence
        m_pendingBlocks += added ? 1 : 0;
        return found->second;
    }
    const size_t slot = slotOf(blockNumber);
    Block &block = m_ring[slot];
    if (!m_taken[slot]) {
        m_taken[slot] = 1;
        ++m_pendingBlocks;
        const auto waiting = m_beyond.empty() ? m_beyond.end() : m_beyond.find(blockNumber);
        if (waiting != m_beyond.end()) {
            // Taken beyond the ring's reach earlier; the ring has caught up with it.
            block = waiting->second;
            m_beyond.erase(waiting);
            --m_pendingBlocks;
        } else {
            // Silence (a plain memset: std::fill is a loop of stores below -O2).
            std::memset(block.data(), 0, sizeof(Block));
        }
    }
    return block;
}

const MacMeetingAudioMixer::Block *MacMeetingAudioMixer::findBlock(int64_t blockNumber) {
    if (!m_ring.empty() && inRing(blockNumber) && m_taken[slotOf(blockNumber)]) {
        return &m_ring[slotOf(blockNumber)];
    }
    if (m_beyond.empty()) {
        return nullptr;
    }
    const auto found = m_beyond.find(blockNumber);
    return found == m_beyond.end() ? nullptr : &found->second;
}

void MacMeetingAudioMixer::release(int64_t blockNumber) {
    if (!m_ring.empty() && inRing(blockNumber) && m_taken[slotOf(blockNumber)]) {
        m_taken[slotOf(blockNumber)] = 0;
    } else {
        m_beyond.erase(blockNumber);
    }
    --m_pendingBlocks;
}
