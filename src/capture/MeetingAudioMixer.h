#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

// Places samples of up to two sources on one timeline and writes the sum in
// order. Pending audio is held in 10 ms blocks, so a buffer of any size and
// alignment lands without moving other data. The blocks form a ring starting
// at the block being written, allocated once and reused; it grows (doubling,
// up to ten seconds) when audio lands further ahead than it reaches, and the
// rare block beyond that waits in a map. Used on the capture thread only; no
// locking of its own.
class MeetingAudioMixer {
public:
    static constexpr int blockFrames = 480;

    // Writes one chunk (at most one block, never across a block boundary).
    // May throw; the mixer is then unchanged.
    using Write = std::function<void(const float *samples, int count)>;

    MeetingAudioMixer(Write write, float inputGain);

    // Adds `count` samples whose first one belongs at timeline frame `firstFrame`.
    // Samples for frames already written are counted as late and dropped.
    void add(const float *samples, int64_t count, int64_t firstFrame);
    // Writes every frame before `target`; frames nobody delivered are silence.
    // Throws what `write` throws.
    void flush(int64_t target);
    // Forgets every pending block.
    void dropPending();

    int64_t writtenFrames() const { return m_writtenFrames; }
    int64_t lateFrames() const { return m_lateFrames; }
    float peak() const { return m_peak; }
    size_t pendingBlocks() const { return m_pendingBlocks; }

private:
    using Block = std::array<float, blockFrames>;
    // Blocks the ring starts with and the most it grows to. A third of a
    // second holds what the sink keeps pending while both sources deliver;
    // a small ring reuses its blocks while they are still in cache. It
    // doubles once when a source lags by the full write delay.
    static constexpr int64_t initialRingBlocks = 32;
    static constexpr int64_t largestRingBlocks = 1024;

    int64_t writingBlock() const { return m_writtenFrames / blockFrames; }
    // Makes room for blocks up to `lastBlock`: the ring reaches it, or it
    // lies beyond the ring's largest reach. Throws only std::bad_alloc.
    void reserveUpTo(int64_t lastBlock);
    // The block `blockNumber` (at or after the one being written), zeroed
    // when it is first taken; room for it was reserved.
    Block &pendingBlock(int64_t blockNumber);
    // The pending block `blockNumber`, or null when nothing was added to it.
    const Block *findBlock(int64_t blockNumber);
    void release(int64_t blockNumber);
    bool inRing(int64_t blockNumber) const {
        return blockNumber - writingBlock() < static_cast<int64_t>(m_ring.size());
    }
    size_t slotOf(int64_t blockNumber) const { return static_cast<size_t>(blockNumber) & (m_ring.size() - 1); }

    // Slot `blockNumber mod size` holds the block while m_taken says so; the
    // ring holds blocks from the one being written on. Its size is a power of two.
    std::vector<Block> m_ring;
    std::vector<char> m_taken;
    // Blocks beyond the ring's reach.
    std::map<int64_t, Block> m_beyond;
    size_t m_pendingBlocks = 0;
    int64_t m_writtenFrames = 0;
    int64_t m_lateFrames = 0;
    float m_peak = 0;
    Write m_write;
    float m_inputGain;
};
