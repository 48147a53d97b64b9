#include "SourceTimeline.h"

#include "capture/CubicLanes.h"
#include "capture/DoubleResampleSteps.h"
#include "capture/FixedResampleSteps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

inline float cubic(const float *x, float t) {
    return CubicLanes::cubic(x[0], x[1], x[2], x[3], t);
}

} // namespace

void SourceTimeline::reset() {
    m_anchored = false;
    m_nextFrame = 0;
    m_position = 0;
    m_step = 1.0;
    m_correcting = false;
    m_error = 0;
    m_history.fill(0.0f);
}

void SourceTimeline::anchor(int64_t frame) {
    m_anchored = true;
    m_nextFrame = frame;
    m_position = 0;
    m_step = 1.0;
    m_correcting = false;
    m_history.fill(0.0f);
}

SourceTimeline::Placed SourceTimeline::place(const float *samples, int64_t count, double clockFrame,
                                             int64_t floorFrame) {
    m_outputCount = 0;
    if (count <= 0 || !std::isfinite(clockFrame)) {
        return {};
    }
    if (!m_anchored) {
        anchor(std::max(static_cast<int64_t>(std::llround(clockFrame)), floorFrame));
        m_error = clockFrame - static_cast<double>(m_nextFrame);
    } else {
        // Where the first sample of this buffer lands if it continues the source.
        const double continued = static_cast<double>(m_nextFrame) - m_position / m_step;
        const double error = clockFrame - continued;
        if (error > gapFrames) {
            // The source delivered nothing for a while: what is missing stays silent.
            const int64_t frame = std::max(static_cast<int64_t>(std::llround(clockFrame)), m_nextFrame);
            anchor(std::max(frame, floorFrame));
            m_error = clockFrame - static_cast<double>(m_nextFrame);
        } else if (error < -overlapFrames) {
            // Audio for time this source has already filled: placing it would overlap.
            m_droppedFrames += count;
            return {};
        } else {
            steer(error, count);
        }
    }

    const int64_t firstFrame = m_nextFrame;
    if (m_step == 1.0 && m_position == std::floor(m_position)) {
        if (m_position == 0) {
            // Untouched: hand the caller the samples themselves.
            keepHistory(samples, count);
            m_nextFrame += count;
            return {samples, count, firstFrame};
        }
        emitPassThrough(samples, count);
    } else {
        emitResampled(samples, count);
    }
    keepHistory(samples, count);
    m_nextFrame += m_outputCount;
    return {m_output.data(), m_outputCount, firstFrame};
}

float SourceTimeline::at(const float *samples, int64_t index) const {
    return index >= 0 ? samples[index] : m_history[static_cast<size_t>(historyLength + index)];
}

void SourceTimeline::emitPassThrough(const float *samples, int64_t count) {
    auto index = static_cast<int64_t>(m_position);
    float *out = outputSpace(count);
    int64_t made = 0;
    for (; index < count; ++index) {
        out[made++] = at(samples, index);
    }
    m_outputCount = made;
    m_position = static_cast<double>(index - count);
}

void SourceTimeline::emitResampled(const float *samples, int64_t count) {
    // The previous buffer's last samples in front of this one's, so that every
    // output reads its four neighbours from one run.
    m_input.resize(static_cast<size_t>(count) + historyLength);
    std::copy(m_history.begin(), m_history.end(), m_input.begin());
    std::copy(samples, samples + count, m_input.begin() + historyLength);
    const float *input = m_input.data() + historyLength;
    float *out = outputSpace(count);
    // The position as a whole sample and a fraction in [0, 1).
    const double whole = std::floor(m_position);
    const auto index = static_cast<int64_t>(whole);
    const double fraction = m_position - whole;
    const Steps steps = FixedResampleSteps::fits(fraction, m_step)
                            ? resample<FixedResampleSteps>(input, count, out, index, fraction, m_step)
                            : resample<DoubleResampleSteps>(input, count, out, index, fraction, m_step);
    m_outputCount = steps.made;
    m_position = static_cast<double>(steps.index - count) + steps.fraction;
    m_step = steps.step;
}

template <class Position>
SourceTimeline::Steps SourceTimeline::resample(const float *input, int64_t count, float *out, int64_t index,
                                               double fraction, double step) {
    Position position(fraction, step);
    int64_t made = 0;
    // Each output needs two input samples after it; the rest waits for the next buffer.
    const int64_t last = count - 3;
    if (m_correcting) {
        float *fractions = m_fractions.data();
        while (index <= last) {
            // A run of neighbouring positions (nearly always the rest of the
            // buffer: the step is within 0.05 % of 1, so a step that carries
            // no sample or two comes once in thousands), interpolated side by side.
            int64_t carried = 0;
            const int64_t run = position.run(fractions, last - index + 1, carried);
            CubicLanes::interpolate(out + made, input + index - 1, fractions, run);
            made += run;
            index += run - 1 + carried;
        }
    } else {
        while (index <= last) {
            const float *x = input + index - 1;
            out[made++] = cubic(x, position.fraction());
            index += position.advance();
            // Back in place: return to whole samples at the next chance that
            // moves the position by no more than one corrected step would.
            index += position.settle();
        }
    }
    return {made, index, position.fractionValue(), position.stepValue()};
}
float *SourceTimeline::outputSpace(int64_t count) {
    // Grown, never shrunk or cleared: what it holds is written before it is read.
    const auto needed = static_cast<size_t>(count) + historyLength + 2;
    if (m_output.size() < needed) {
        m_output.resize(needed);
        m_fractions.resize(needed);
    }
    return m_output.data();
}

void SourceTimeline::keepHistory(const float *samples, int64_t count) {
    if (count >= historyLength) {
        std::copy(samples + count - historyLength, samples + count, m_history.begin());
        return;
    }
    const auto shift = static_cast<size_t>(count);
    std::move(m_history.begin() + static_cast<std::ptrdiff_t>(shift), m_history.end(), m_history.begin());
    std::copy(samples, samples + count, m_history.end() - static_cast<std::ptrdiff_t>(shift));
}

void SourceTimeline::steer(double error, int64_t count) {
    const double weight = std::min(1.0, static_cast<double>(count) / smoothingFrames);
    m_error += weight * (std::min(error, m_error + lateAllowanceFrames) - m_error);
    const double size = std::fabs(m_error);
    if (!m_correcting && size > startCorrectingFrames) {
        m_correcting = true;
    } else if (m_correcting && size < stopCorrectingFrames) {
        // The step stays until the position reaches a whole sample (see emitResampled).
        m_correcting = false;
    }
    if (m_correcting) {
        const double rate = std::clamp(size * correctionPerFrame, minimumCorrection, maximumCorrection);
        // Behind the clock (positive error): stretch, so each input sample covers more output.
        m_step = m_error > 0 ? 1.0 - rate : 1.0 + rate;
    }
}
