/*
 * Derives a button's highlight strength from its kind and state flags. Every setter goes through
 * assign(), whose single changed() signal also refreshes the derived opacities.
 */
#include "ButtonFeedback.h"

ButtonFeedback::ButtonFeedback(QObject *parent) : QObject(parent) {}

// Disabled outranks pressed, and pressed outranks hovered: an enabled icon button both pressed and
// hovered gives 0.14.
double ButtonFeedback::fillOpacityFor(Kind kind, bool enabled, bool pressed, bool hovered) {
    if (!enabled) {
        return 0.0;
    }
    const bool icon = kind == Kind::IconButton;
    if (pressed) {
        return icon ? 0.14 : 0.10;
    }
    if (hovered) {
        return icon ? 0.08 : 0.05;
    }
    return 0.0;
}

template <typename T> void ButtonFeedback::assign(T &field, T value) {
    if (field == value) {
        return;
    }
    field = value;
    Q_EMIT changed();
}

void ButtonFeedback::setKind(Kind kind) {
    assign(m_kind, kind);
}
void ButtonFeedback::setEnabled(bool enabled) {
    assign(m_enabled, enabled);
}
void ButtonFeedback::setPressed(bool pressed) {
    assign(m_pressed, pressed);
}
void ButtonFeedback::setHovered(bool hovered) {
    assign(m_hovered, hovered);
}
