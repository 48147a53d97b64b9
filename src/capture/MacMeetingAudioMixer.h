#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>

// Places samples of up to two sources on one timeline and writes the sum in
// order. Pending audio is held in 10 ms blocks keyed by block number, so a
// buffer of any size and alignment lands without moving other data. Used on
// the capture thread only; no locking of its own.
class MacMeetingAudioMixer {
public:
    static constexpr int blockFrames = 480;

    // Writes one chunk (at most one block, never across a block boundary).
    // May throw; the mixer is then unchanged.
    using Write = std::function<void(const float *samples, int count)>;

    MacMeetingAudioMixer(Write write, float inputGain);

    // Adds `count` samples whose first one belongs at timeline frame `firstFrame`.
    // Samples for frames already written are counted as late and dropped.
    void add(const float *samples, int64_t count, int64_t firstFrame);
    // Writes every frame before `target`; frames nobody delivered are silence.
    // Throws what `write` throws.
    void flush(int64_t target);
    // Forgets every pending block.
    void dropPending() { m_blocks.clear(); }

    int64_t writtenFrames() const { return m_writtenFrames; }
    int64_t lateFrames() const { return m_lateFrames; }
    float peak() const { return m_peak; }
    size_t pendingBlocks() const { return m_blocks.size(); }

private:
    using Block = std::array<float, blockFrames>;

    std::map<int64_t, Block> m_blocks;
    int64_t m_writtenFrames = 0;
    int64_t m_lateFrames = 0;
    float m_peak = 0;
    Write m_write;
    float m_inputGain;
};
