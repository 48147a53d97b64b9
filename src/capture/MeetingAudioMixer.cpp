/*
 * Sums float samples into 480-frame blocks keyed by timeline position and hands the sum to a write
 * callback in order. add() reserves ring space, then scales and adds each run into its block;
 * flush() reads the blocks back, clamps them, writes them and frees the finished ones. Everything
 * is relative to m_writtenFrames, which only flush() moves: frames below it are final, and the
 * ring's window starts at its block.
 */
#include "MeetingAudioMixer.h"

#include "capture/MixLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Rounds toward negative infinity, where plain division rounds toward zero: frame -1 belongs to
// block -1, not block 0.
int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

MeetingAudioMixer::MeetingAudioMixer(Write write, float inputGain)
    : m_write(std::move(write)), m_inputGain(inputGain) {}

void MeetingAudioMixer::add(const float *samples, int64_t count, int64_t firstFrame) {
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
            // With 1000 frames written, 300 samples from frame 900 lose their first 100 here; the
            // other 200 land in block 2 at offset 40.
            const int64_t behind = std::min(count - i, m_writtenFrames - index);
            m_lateFrames += behind;
            i += behind;
            continue;
        }
        const int64_t blockNumber = floorDiv(index, blockFrames);
        Block &block = pendingBlock(blockNumber);
        const int64_t offset = index - blockNumber * blockFrames;
        const int64_t run = std::min(count - i, blockFrames - offset);
        MixLanes::addScaled(block.data() + offset, samples + i, run, m_inputGain);
        i += run;
    }
}

void MeetingAudioMixer::flush(int64_t target) {
    static const Block silence{};
    std::array<float, blockFrames> chunk;
    while (m_writtenFrames < target) {
        const int64_t blockNumber = floorDiv(m_writtenFrames, blockFrames);
        const int64_t offset = m_writtenFrames - blockNumber * blockFrames;
        const int64_t count = std::min(target - m_writtenFrames, blockFrames - offset);
        const Block *found = findBlock(blockNumber);
        const Block &block = found ? *found : silence;
        const float peak = MixLanes::clampWithPeak(chunk.data(), block.data() + offset, count);
        // The position moves only after the write returns, so if it throws, the same chunk is
        // still pending for the next flush().
        m_write(chunk.data(), static_cast<int>(count));
        m_peak = peak;
        m_writtenFrames += count;
        // A partly written block stays taken, since later samples may still land in its remaining
        // frames.
        if (offset + count == blockFrames && found) {
            release(blockNumber);
        }
    }
}

// Clears only the marks; old samples stay in the ring until pendingBlock() zeroes the slot on its
// next use. The written position is kept.
void MeetingAudioMixer::dropPending() {
    std::fill(m_taken.begin(), m_taken.end(), 0);
    m_beyond.clear();
    m_pendingBlocks = 0;
}

void MeetingAudioMixer::reserveUpTo(int64_t lastBlock) {
    const int64_t reach = lastBlock - writingBlock() + 1;
    const auto size = static_cast<int64_t>(m_ring.size());
    if (reach <= size || (size >= largestRingBlocks && !m_ring.empty())) {
        return;
    }
    int64_t grown = std::max(size, initialRingBlocks);
    // Doubling keeps the size a power of two, which the mask in slotOf() needs. A reach of 40
    // blocks turns 32 slots into 64.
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
            // The slot depends on the ring size: block 40 sits in slot 8 of 32 but in slot 40 of
            // 64.
            const size_t to = static_cast<size_t>(blockNumber) & static_cast<size_t>(grown - 1);
            ring[to] = m_ring[from];
            taken[to] = 1;
        }
    }
    m_ring = std::move(ring);
    m_taken = std::move(taken);
}

MeetingAudioMixer::Block &MeetingAudioMixer::pendingBlock(int64_t blockNumber) {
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
            // The block was counted when it entered the map, so this undoes the increment above.
            m_beyond.erase(waiting);
            --m_pendingBlocks;
        } else {
            // Silence (a plain memset: std::fill is a loop of stores below -O2).
            std::memset(block.data(), 0, sizeof(Block));
        }
    }
    return block;
}

const MeetingAudioMixer::Block *MeetingAudioMixer::findBlock(int64_t blockNumber) {
    if (!m_ring.empty() && inRing(blockNumber) && m_taken[slotOf(blockNumber)]) {
        return &m_ring[slotOf(blockNumber)];
    }
    if (m_beyond.empty()) {
        return nullptr;
    }
    // A block stored here may have come within the ring's reach since without being added to
    // again, so a miss in the ring is not final.
    const auto found = m_beyond.find(blockNumber);
    return found == m_beyond.end() ? nullptr : &found->second;
}

// flush() calls this after advancing, so the block lies just before the window; inRing() still
// accepts it and its slot is unchanged.
void MeetingAudioMixer::release(int64_t blockNumber) {
    if (!m_ring.empty() && inRing(blockNumber) && m_taken[slotOf(blockNumber)]) {
        m_taken[slotOf(blockNumber)] = 0;
    } else {
        m_beyond.erase(blockNumber);
    }
    --m_pendingBlocks;
}
