#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Places one source's samples on the recording's timeline.
//
// Capture times are jittered and fall between samples, so they are never used
// to place a buffer directly. The first buffer anchors the source at the frame
// its time gives; every later buffer continues exactly where the previous one
// ended (the source's own running frame count), so the source has no holes and
// no overlaps of its own. The capture times only steer: their smoothed distance
// from the running position (late outliers clipped) tells how far the source's
// clock has drifted from the recording clock, and once that passes three
// milliseconds the source is resampled a little faster or slower (at most
// 0.05 %) until it is back in place, then passed through untouched again. A jump that no
// smooth correction could follow is taken as it is: audio that stopped and
// came back leaves silence where it was missing, and a buffer whose time lies
// well inside what the source already filled is dropped (and counted).
//
// Plain values only; used on the capture thread under the sink's lock.
class SourceTimeline {
public:
    // A buffer whose time lies more than 250 ms past where the source would
    // continue follows a stretch the source did not deliver (a delayed buffer
    // can be late by less); one lying 30 ms before it would overlap.
    static constexpr double gapFrames = 12000.0;
    static constexpr double overlapFrames = 1440.0;
    // Capture times err late (a buffer is stamped when it is taken, and taking
    // it can be delayed) rather than early: a time later than the smoothed
    // error plus this counts for no more than that.
    static constexpr double lateAllowanceFrames = 48.0;
    // Correction starts when the smoothed error passes 3 ms and ends below 0.25 ms.
    static constexpr double startCorrectingFrames = 144.0;
    static constexpr double stopCorrectingFrames = 12.0;
    // Correction rate per frame of error, and its bounds.
    // At most 500 ppm (under a cent of pitch), well above real clock drift.
    static constexpr double correctionPerFrame = 0.0005 / 240.0;
    static constexpr double minimumCorrection = 0.0001;
    static constexpr double maximumCorrection = 0.0005;
    // Time constant of the error smoothing, in frames (2 s at 48 kHz): long
    // enough that a busy machine's delayed buffers hardly move it.
    static constexpr double smoothingFrames = 96000.0;

    struct Placed {
        const float *samples = nullptr;
        int64_t count = 0;
        int64_t firstFrame = 0;
    };

    // The next buffer anchors the source anew.
    void reset();
    bool anchored() const { return m_anchored; }

    // Places `count` samples whose first one the clock puts at timeline frame
    // `clockFrame`. `floorFrame`: nothing is ever placed before it (the start of
    // the segment). The result stays valid until the next call.
    Placed place(const float *samples, int64_t count, double clockFrame, int64_t floorFrame);

    // Timeline frame where the source's next sample lands. Every later buffer
    // is placed at or after it, so once it has passed a frame the source adds
    // nothing more before that frame.
    int64_t nextFrame() const { return m_nextFrame; }
    // Samples dropped because they lay inside what the source had already filled.
    int64_t droppedFrames() const { return m_droppedFrames; }
    // Smoothed distance, in frames, between the clock and the running position
    // (positive: the source runs behind the clock).
    double smoothedError() const { return m_error; }
    // Current resampling step: 1 passes the source through untouched.
    double step() const { return m_step; }

private:
    void anchor(int64_t frame);
    float at(const float *samples, int64_t index) const;
    void emitPassThrough(const float *samples, int64_t count);
    void emitResampled(const float *samples, int64_t count);
    struct Steps {
        int64_t made;
        int64_t index;
        double fraction;
        double step;
    };
    // Writes the outputs from input position `index` + `fraction` on; the
    // input reads three samples before its start.
    template <class Position>
    Steps resample(const float *input, int64_t count, float *out, int64_t index, double fraction,
                   double step);
    // Room for the output of a buffer of `count` samples (and its fractions).
    float *outputSpace(int64_t count);
    void keepHistory(const float *samples, int64_t count);
    void steer(double error, int64_t count);

    static constexpr int historyLength = 3;

    bool m_anchored = false;
    // Timeline frame of the next output sample.
    int64_t m_nextFrame = 0;
    // Input position (in samples, 0 = first sample of the incoming buffer) of
    // the next output sample; may be negative (it then reads the history).
    double m_position = 0;
    double m_step = 1.0;
    bool m_correcting = false;
    double m_error = 0;
    int64_t m_droppedFrames = 0;
    // The last input samples of the previous buffer, oldest first.
    std::array<float, historyLength> m_history{};
    // The last buffer's output: its first m_outputCount samples.
    std::vector<float> m_output;
    int64_t m_outputCount = 0;
    // The fractions of a run of outputs being made (as large as m_output).
    std::vector<float> m_fractions;
    // The history followed by the buffer being resampled.
    std::vector<float> m_input;
};
