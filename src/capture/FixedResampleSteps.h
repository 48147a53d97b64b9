#pragma once

#include <cmath>
#include <cstdint>

// The same steps as DoubleResampleSteps in integers of 2^-53: every value
// the double steps take is such a multiple (fractions below 1, a step within
// 0.05 % of 1), so with the double addition's rounding done by hand the
// results are the very same doubles, and the chain of dependent steps is
// integer work.
class FixedResampleSteps {
public:
    static constexpr int64_t one = int64_t{1} << 53;

    // Whether both values are such multiples (if not, use DoubleResampleSteps).
    static bool fits(double fraction, double step) {
        return isUnitMultiple(fraction) && step > 0.5 && step < 1.5 && isUnitMultiple(step);
    }

    FixedResampleSteps(double fraction, double step)
        : m_fraction(static_cast<int64_t>(fraction * 0x1p53)), m_step(static_cast<int64_t>(step * 0x1p53)),
          m_deviation(m_step > one ? m_step - one : one - m_step) {}

    // The float of fraction · 2^-53: one rounding either way.
    float fraction() const { return static_cast<float>(m_fraction) * 0x1p-53f; }
    int64_t advance() {
        m_fraction = roundedAsDouble(m_fraction + m_step);
        int64_t carried = 0;
        while (m_fraction >= one) {
            m_fraction -= one;
            ++carried;
        }
        return carried;
    }
    // Steps on while each step carries exactly one sample, at most `most`
    // steps (at least one), writing fraction() before each step to
    // `fractions`; returns the steps taken, the last step's carry in
    // `carried`. The same values as fraction() and advance() one by one:
    // a step that carries one sample takes fraction + step − 1, which is
    // exact when even and otherwise a tie the double addition rounds to the
    // neighbour that is a multiple of four (even in units of two).
    int64_t run(float *fractions, int64_t most, int64_t &carried) {
        int64_t made = 0;
        while (true) {
            fractions[made++] = fraction();
            const int64_t next = m_fraction + m_step - one;
            const int64_t rounded = (next & 1) != 0 ? (next + 1) & ~int64_t{3} : next;
            if (next < 0 || rounded >= one) {
                // No sample or two: the general step.
                carried = advance();
                return made;
            }
            m_fraction = rounded;
            if (made == most) {
                carried = 1;
                return made;
            }
        }
    }
    int64_t settle() {
        if (m_step == one) {
            return 0;
        }
        if (m_fraction <= m_deviation) {
            m_fraction = 0;
            m_step = one;
        } else if (one - m_fraction <= m_deviation) {
            m_fraction = 0;
            m_step = one;
            return 1;
        }
        return 0;
    }
    double fractionValue() const { return static_cast<double>(m_fraction) * 0x1p-53; }
    double stepValue() const { return static_cast<double>(m_step) * 0x1p-53; }

private:
    static bool isUnitMultiple(double value) {
        const double scaled = value * 0x1p53;
        return value >= 0 && scaled < 0x1p54 && scaled == std::floor(scaled);
    }
    // A sum below 2^55 units as a double holds it: exact below 1, to even
    // multiples of 2 units from 1 on and of 4 from 2 on (ties to even).
    static int64_t roundedAsDouble(int64_t sum) {
        if (sum < one) {
            return sum;
        }
        const int shift = sum < 2 * one ? 1 : 2;
        const int64_t unit = int64_t{1} << shift;
        const int64_t rest = sum & (unit - 1);
        const int64_t down = sum - rest;
        const int64_t half = unit >> 1;
        return rest > half || (rest == half && (down & unit) != 0) ? down + unit : down;
    }

    int64_t m_fraction;
    int64_t m_step;
    int64_t m_deviation;
};
