/*
 * Draws a single path that is a flat line, a travelling wave or a check mark, chosen by mode,
 * recent levels and a morph value. The setters store a value, signal it and ask for a repaint;
 * paint() then passes the levels through samples() to shape(), which work from their arguments
 * alone. A frame timer repaints while live or busy, and a separate animation moves m_check between
 * line and check mark. One clock times the wave, the slide after new levels and the busy
 * highlight.
 */
#include "InkLine.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kPi = 3.14159265358979323846;

qreal opacityFor(InkLine::Mode mode) {
    switch (mode) {
    case InkLine::Mode::Idle:
        return 0.45;
    case InkLine::Mode::Busy:
        return 0.3;
    case InkLine::Mode::Live:
    case InkLine::Mode::Done:
        break;
    }
    return 1.0;
}

} // namespace

InkLine::InkLine(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    m_clock.start();
    // About 60 repaints a second. The timer is started and stopped in updateTicking().
    m_frame.setInterval(16);
    connect(&m_frame, &QTimer::timeout, this, [this] { update(); });
    // A spring that overshoots a little and settles (response about 0.45 s).
    m_morph.setDuration(450);
    QEasingCurve spring(QEasingCurve::OutBack);
    spring.setOvershoot(0.9);
    m_morph.setEasingCurve(spring);
    connect(&m_morph, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_check = value.toReal();
        Q_EMIT checkChanged();
        update();
    });
}

void InkLine::setLevels(const QList<float> &levels) {
    // An equal list must not reset the arrival time, or the slide in paint() would start over
    // without new data.
    if (m_levels == levels) {
        return;
    }
    m_levels = levels;
    m_levelArrivedMs = m_clock.elapsed();
    Q_EMIT levelsChanged();
    update();
}

void InkLine::setMode(Mode mode) {
    if (m_mode == mode) {
        return;
    }
    // Remembers the mode being left, so strokeOpacity() can fade from its strength into the check
    // mark.
    m_morphFrom = m_mode;
    m_mode = mode;
    Q_EMIT modeChanged();
    const qreal target = mode == Mode::Done ? 1 : 0;
    m_morph.stop();
    // With reduced motion, or while the item is incomplete or hidden, the end value is set at
    // once. Otherwise the animation starts from the present m_check, so a morph interrupted
    // halfway turns back without a jump.
    if (m_reduceMotion || !isComponentComplete() || !isVisible()) {
        if (m_check != target) {
            m_check = target;
            Q_EMIT checkChanged();
        }
    } else if (m_check != target) {
        m_morph.setStartValue(m_check);
        m_morph.setEndValue(target);
        m_morph.start();
    }
    updateTicking();
    update();
}

void InkLine::setCheck(qreal check) {
    // A morph still running would overwrite the written value on its next step.
    m_morph.stop();
    if (m_check != check) {
        m_check = check;
        Q_EMIT checkChanged();
        update();
    }
}

// Leaving Busy with check at 0.5 gives 0.3 + 0.7 * 0.5 = 0.65. The clamp keeps the spring's
// overshoot out of the alpha value.
qreal InkLine::strokeOpacity(Mode mode, Mode from, qreal check) {
    if (mode != Mode::Done) {
        return opacityFor(mode);
    }
    // Into the check mark: from the old line's strength to full.
    const qreal start = opacityFor(from);
    return start + (1.0 - start) * std::clamp<qreal>(check, 0, 1);
}

void InkLine::setColor(const QColor &color) {
    if (m_color == color) {
        return;
    }
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void InkLine::setLineWidth(qreal width) {
    if (m_lineWidth == width) {
        return;
    }
    m_lineWidth = width;
    Q_EMIT lineWidthChanged();
    update();
}

void InkLine::setReduceMotion(bool reduce) {
    if (m_reduceMotion == reduce) {
        return;
    }
    m_reduceMotion = reduce;
    Q_EMIT reduceMotionChanged();
    updateTicking();
    update();
}

void InkLine::updateTicking() {
    // Idle and Done need no frame timer, as the morph asks for its own repaints. An active timer
    // is left alone, because start() would restart its interval.
    const bool moving = !m_reduceMotion && (m_mode == Mode::Live || m_mode == Mode::Busy);
    if (moving && !m_frame.isActive()) {
        m_frame.start();
    } else if (!moving) {
        m_frame.stop();
    }
}

// Maps 0.06 to 0, 0.335 to 0.5 and 0.61 to 1, clamping what lies outside; NaN and infinity become
// 0. A list shorter than 26 is not padded.
QList<qreal> InkLine::samples(const QList<float> &levels) {
    QList<qreal> out;
    const qsizetype first = std::max<qsizetype>(0, levels.size() - kSampleCount);
    for (qsizetype i = first; i < levels.size(); ++i) {
        const qreal value = std::isfinite(levels[i]) ? (levels[i] - 0.06) / 0.55 : 0;
        out.append(std::clamp<qreal>(value, 0, 1));
    }
    return out;
}

QPainterPath InkLine::shape(const QRectF &rect, const QList<qreal> &samples, qreal shift, qreal phase,
                            qreal check) {
    QPainterPath path;
    const qreal midY = rect.center().y();
    // Moves both ends and the middle of the flat line to the check mark's corners. In an 80 by 20
    // rect at the origin, check 1 gives k = 16 and the points (32.8, 10), (38.4, 15.6) and (48,
    // 3.6).
    if (check > 0) {
        const qreal k = std::min<qreal>(16, rect.height());
        const qreal midX = rect.center().x();
        path.moveTo(rect.left() + (midX - 0.45 * k - rect.left()) * check, midY);
        path.lineTo(midX - 0.1 * k * check, midY + 0.35 * k * check);
        path.lineTo(rect.right() + (midX + 0.5 * k - rect.right()) * check, midY - 0.4 * k * check);
        return path;
    }
    const qreal w = rect.width();
    // Roughly one segment per unit of width. Widths that are not finite, under 3 or huge fall back
    // to two segments, which also keeps the int conversion in range.
    const int n = std::isfinite(w) && w >= 3 && w < 1e6 ? int(w) : 2;
    const qsizetype m = samples.size();
    for (int i = 0; i <= n; ++i) {
        const qreal u = qreal(i) / n;
        const qreal x = rect.left() + u * w;
        // Ramps from 0 to 1 over the first and last 12 % of the width. Smoothed in the amplitude
        // below, it pins both ends of the wave to the middle line.
        const qreal e = std::min({u / 0.12, (1 - u) / 0.12, 1.0});
        qreal g = 0;
        // With 26 samples the index spans 0 to 24 at shift 0 and 1 to 25 at shift 1, so the wave
        // slides left by one sample and still fills the width. Fewer than two samples leave a flat
        // line.
        if (m >= 2) {
            // A negative shift (clock set back) keeps the index in the list.
            const qreal index = std::clamp<qreal>(u * qreal(m - 2) + shift, 0, qreal(m - 1));
            const qsizetype j = qsizetype(index);
            g = samples[j] + (samples[std::min(j + 1, m - 1)] - samples[j]) * (index - qreal(j));
        }
        const qreal amplitude = rect.height() * 0.5 * g * e * e * (3 - 2 * e);
        const qreal y = midY + amplitude * std::sin(2 * kPi * x / 10 + phase);
        if (i == 0) {
            path.moveTo(x, y);
        } else {
            path.lineTo(x, y);
        }
    }
    return path;
}

void InkLine::paint(QPainter *painter) {
    const QRectF rect = boundingRect();
    const qreal seconds = qreal(m_clock.elapsed()) / 1000;
    qreal shift = 0;
    qreal phase = 0;
    if (!m_reduceMotion) {
        // Slides by one sample over the 80 ms after a new list, then holds until the next.
        shift = std::min<qreal>(qreal(m_clock.elapsed() - m_levelArrivedMs) / 80, 1);
        phase = 9 * seconds;
    }
    const QList<qreal> wave = m_mode == Mode::Live ? samples(m_levels) : QList<qreal>();
    // On the way back to a line the spring dips below 0, which is drawn as the plain line.
    // Overshoot above 1 is let through and briefly enlarges the check mark.
    const QPainterPath path = shape(rect, wave, shift, phase, std::max<qreal>(0, m_check));

    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QColor faded = m_color;
    faded.setAlphaF(faded.alphaF() * strokeOpacity(m_mode, m_morphFrom, m_check));
    pen.setColor(faded);
    painter->strokePath(path, pen);

    if (m_mode == Mode::Busy && !m_reduceMotion) {
        // A bright stretch of 30 % sweeps along the line every 1.1 s.
        const qreal h = std::fmod(seconds / 1.1, 1.0) * 1.3 - 0.3;
        // h runs from -0.3 to 1, so the highlight enters at the left and leaves at the right: h =
        // -0.1 lights 0 to 0.2, and h = 0.9 lights 0.9 to 1.
        const qreal from = std::max<qreal>(0, h);
        const qreal to = std::min<qreal>(1, h + 0.3);
        if (to > from) {
            QPainterPath segment;
            segment.moveTo(path.pointAtPercent(from));
            for (int i = 1; i <= 16; ++i) {
                segment.lineTo(path.pointAtPercent(from + (to - from) * i / 16));
            }
            pen.setColor(m_color);
            painter->strokePath(segment, pen);
        }
    }
}
