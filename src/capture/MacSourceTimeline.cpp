#include "MacSourceTimeline.h"

#include "capture/FourFloats.h"
#include "capture/MacDoubleResampleSteps.h"
#include "capture/MacFixedResampleSteps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using FourFloats::Four;
using FourFloats::load;
using FourFloats::store;

// Four-point cubic (Catmull-Rom) between x0 and x1; exactly x0 at t = 0.
template <class T>
inline T cubic(T xm1, T x0, T x1, T x2, T t) {
    return x0 +
           0.5f * t *
               (x1 - xm1 + t * (2.0f * xm1 - 5.0f * x0 + 4.0f * x1 - x2 + t * (3.0f * (x0 - x1) + x2 - xm1)));
}

} // namespace

void MacSourceTimeline::reset() {
    m_anchored = false;
    m_nextFrame = 0;
    m_position = 0;
    m_step = 1.0;
    m_correcting = false;
    m_error = 0;
    m_history.fill(0.0f);
}

void MacSourceTimeline::anchor(int64_t frame) {
    m_anchored = true;
    m_nextFrame = frame;
    m_position = 0;
    m_step = 1.0;
    m_correcting = false;
    m_history.fill(0.0f);
}

MacSourceTimeline::Placed MacSourceTimeline::place(const float *samples, int64_t count, double clockFrame,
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

float MacSourceTimeline::at(const float *samples, int64_t index) const {
    return index >= 0 ? samples[index] : m_history[static_cast<size_t>(historyLength + index)];
}

void MacSourceTimeline::emitPassThrough(const float *samples, int64_t count) {
    auto index = static_cast<int64_t>(m_position);
    float *out = outputSpace(count);
    int64_t made = 0;
    for (; index < count; ++index) {
        out[made++] = at(samples, index);
    }
    m_outputCount = made;
    m_position = static_cast<double>(index - count);
}

void MacSourceTimeline::emitResampled(const float *samples, int64_t count) {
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
    const Steps steps = MacFixedResampleSteps::fits(fraction, m_step)
                            ? resample<MacFixedResampleSteps>(input, count, out, index, fraction, m_step)
                            : resample<MacDoubleResampleSteps>(input, count, out, index, fraction, m_step);
    m_outputCount = steps.made;
    m_position = static_cast<double>(steps.index - count) + steps.fraction;
    m_step = steps.step;
}

template <class Position>
MacSourceTimeline::Steps MacSourceTimeline::resample(const float *input, int64_t count, float *out,
                                                     int64_t index, double fraction, double step) const {
    Position position(fraction, step);
    int64_t made = 0;
    // Each output needs two input samples after it; the rest waits for the next buffer.
    const int64_t last = count - 3;
    if (m_correcting) {
        while (index <= last) {
            // Up to four positions; when they are four neighbouring samples
            // (nearly always: the step is within 0.05 % of 1) the four
            // outputs are made side by side.
            int64_t at[4];
            float t[4];
            int n = 0;
            do {
                at[n] = index;
                t[n] = position.fraction();
                ++n;
                index += position.advance();
            } while (n < 4 && index <= last);
            if (n == 4 && at[1] == at[0] + 1 && at[2] == at[0] + 2 && at[3] == at[0] + 3) {
                const float *x = input + at[0] - 1;
                store(out + made, cubic(load(x), load(x + 1), load(x + 2), load(x + 3),
                                            Four{t[0], t[1], t[2], t[3]}));
                made += 4;
            } else {
                for (int k = 0; k < n; ++k) {
                    const float *x = input + at[k] - 1;
                    out[made++] = cubic(x[0], x[1], x[2], x[3], t[k]);
                }
            }
        }
    } else {
        while (index <= last) {
            const float *x = input + index - 1;
            out[made++] = cubic(x[0], x[1], x[2], x[3], position.fraction());
            index += position.advance();
            // Back in place: return to whole samples at the next chance that
            // moves the position by no more than one corrected step would.
            index += position.settle();
        }
    }
    return {made, index, position.fractionValue(), position.stepValue()};
}
float *MacSourceTimeline::outputSpace(int64_t count) {
    // Grown, never shrunk or cleared: what it holds is written before it is read.
    const auto needed = static_cast<size_t>(count) + historyLength + 2;
    if (m_output.size() < needed) {
        m_output.resize(needed);
    }
    return m_output.data();
}

void MacSourceTimeline::keepHistory(const float *samples, int64_t count) {
    if (count >= historyLength) {
        std::copy(samples + count - historyLength, samples + count, m_history.begin());
        return;
    }
    const auto shift = static_cast<size_t>(count);
    std::move(m_history.begin() + static_cast<std::ptrdiff_t>(shift), m_history.end(), m_history.begin());
    std::copy(samples, samples + count, m_history.end() - static_cast<std::ptrdiff_t>(shift));
}

void MacSourceTimeline::steer(double error, int64_t count) {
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
