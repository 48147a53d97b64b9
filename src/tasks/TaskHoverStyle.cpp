/*
 * Turns the flags set by the view into card colors. The setters share one helper that emits a
 * single change signal, and the getters compute from the flags at each read, so nothing derived is
 * stored that could fall out of date.
 */
#include "tasks/TaskHoverStyle.h"

#include "platform/ui/ThemeColors.h"

void TaskHoverStyle::set(bool &field, bool value) {
    // Writing the value already held emits nothing, so repeated writes cause no new binding
    // evaluation.
    if (field != value) {
        field = value;
        Q_EMIT changed();
    }
}

void TaskHoverStyle::setSelected(bool value) {
    set(m_selected, value);
}

void TaskHoverStyle::setHovering(bool value) {
    set(m_hovering, value);
}

void TaskHoverStyle::setDark(bool value) {
    set(m_dark, value);
}

void TaskHoverStyle::setReduceMotion(bool value) {
    set(m_reduceMotion, value);
}

QColor TaskHoverStyle::accentAt(double opacity) const {
    QColor color = m_dark ? ThemeColors::accentBlueOnDark : ThemeColors::accentBlueOnLight;
    color.setAlphaF(float(opacity));
    return color;
}

QColor TaskHoverStyle::baseColor() const {
    return m_dark ? QColor::fromRgbF(0.105f, 0.12f, 0.15f) : QColor(Qt::white);
}

QColor TaskHoverStyle::gradientStart() const {
    if (!highlighted()) {
        return Qt::transparent;
    }
    return accentAt(m_selected ? 0.13 : 0.075);
}

QColor TaskHoverStyle::gradientEnd() const {
    if (!highlighted()) {
        return Qt::transparent;
    }
    return accentAt(m_selected ? 0.055 : 0.02);
}

QColor TaskHoverStyle::borderColor() const {
    if (highlighted()) {
        return accentAt(0.22);
    }
    return ThemeColors(m_dark, nullptr).inkAt(0.065);
}

QColor TaskHoverStyle::shadowColor() const {
    // Only hovering deepens the shadow: a selected card without the pointer keeps 0.12 when dark,
    // 0.035 otherwise.
    const double opacity = m_hovering ? (m_dark ? 0.24 : 0.1) : (m_dark ? 0.12 : 0.035);
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}
