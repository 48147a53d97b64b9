#pragma once

#include <cmath>
#include <cstdint>

// The drift resampler's position (SourceTimeline), stepped in doubles: a
// fraction in [0, 1) that carries into the input index by whole samples.
// Subtracting 1 is exact here and gives what subtracting the truncated value
// would (a carry other than 1 is rare: the step is within 0.05 % of 1).
class DoubleResampleSteps {
public:
    DoubleResampleSteps(double fraction, double step)
        : m_fraction(fraction), m_step(step), m_deviation(std::fabs(step - 1.0)) {}

    float fraction() const { return static_cast<float>(m_fraction); }
    // One step on; returns the whole samples it carried.
    int64_t advance() {
        int64_t carried = 0;
        m_fraction += m_step;
        while (m_fraction >= 1.0) {
            m_fraction -= 1.0;
            ++carried;
        }
        return carried;
    }
    // Steps on while each step carries exactly one sample, at most `most`
    // steps (at least one), writing fraction() before each step to
    // `fractions`; returns the steps taken, the last step's carry in `carried`.
    int64_t run(float *fractions, int64_t most, int64_t &carried) {
        int64_t made = 0;
        do {
            fractions[made++] = fraction();
            carried = advance();
        } while (carried == 1 && made < most);
        return made;
    }
    // Ends a correction once the position is within one step's deviation of
    // a whole sample; returns 1 when that sample is the next one.
    int64_t settle() {
        if (m_step == 1.0) {
            return 0;
        }
        if (m_fraction <= m_deviation) {
            m_fraction = 0;
            m_step = 1.0;
        } else if (1.0 - m_fraction <= m_deviation) {
            m_fraction = 0;
            m_step = 1.0;
            return 1;
        }
        return 0;
    }
    double fractionValue() const { return m_fraction; }
    double stepValue() const { return m_step; }

private:
    double m_fraction;
    double m_step;
    double m_deviation;
};
