/*
 * Watches the key presses of whichever window the item is in. itemChange() moves the event filter
 * along as the item enters or leaves a window; eventFilter() then puts each press through
 * classify() and the two focus tests before it emits keyPressed(). Handlers answer during that
 * emission through accept(), with m_accepted carrying the answer back.
 */
#include "WindowKeyMonitor.h"

#include <QKeyEvent>

WindowKeyMonitor::WindowKeyMonitor(QQuickItem *parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

WindowKeyMonitor::~WindowKeyMonitor() {
    watch(nullptr);
}

std::optional<PlainKey::Key> WindowKeyMonitor::classify(const QKeyEvent &event) {
    if (event.type() != QEvent::KeyPress) {
        return std::nullopt;
    }
    // KeypadModifier is not in the mask, so arrows on the keypad still count.
    constexpr auto combining = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event.modifiers() & combining) {
        return std::nullopt;
    }
    switch (event.key()) {
    case Qt::Key_Space:
        return event.isAutoRepeat() ? std::nullopt : std::optional(PlainKey::Space);
    case Qt::Key_Escape:
        return event.isAutoRepeat() ? std::nullopt : std::optional(PlainKey::Escape);
    case Qt::Key_Left:
        // Arrows keep reporting while held; Space and Escape report once per press.
        return PlainKey::Left;
    case Qt::Key_Right:
        return PlainKey::Right;
    default:
        return std::nullopt;
    }
}

bool WindowKeyMonitor::popupHasFocus(QQuickWindow *window) {
    // Popup content lives below the window's overlay item, so walking up the parents from the
    // focus item finds it. A null window gives false.
    for (QQuickItem *item = window ? window->activeFocusItem() : nullptr; item; item = item->parentItem()) {
        if (item->inherits("QQuickOverlay")) {
            return true;
        }
    }
    return false;
}

bool WindowKeyMonitor::editableHasFocus(QQuickWindow *window) {
    QQuickItem *focus = window ? window->activeFocusItem() : nullptr;
    if (!focus || !(focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit"))) {
        return false;
    }
    // A read-only field does not use the keys for typing, so they are still reported.
    return !focus->property("readOnly").toBool();
}

void WindowKeyMonitor::accept() {
    m_accepted = true;
}

void WindowKeyMonitor::itemChange(ItemChange change, const ItemChangeData &data) {
    if (change == ItemSceneChange) {
        watch(data.window);
    }
    QQuickItem::itemChange(change, data);
}

void WindowKeyMonitor::watch(QQuickWindow *window) {
    if (m_window == window) {
        return;
    }
    if (m_window) {
        m_window->removeEventFilter(this);
    }
    m_window = window;
    if (m_window) {
        m_window->installEventFilter(this);
    }
}

bool WindowKeyMonitor::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress || watched != m_window) {
        return QQuickItem::eventFilter(watched, event);
    }
    const auto key = classify(*static_cast<QKeyEvent *>(event));
    if (!key || popupHasFocus(m_window) || editableHasFocus(m_window)) {
        return false;
    }
    // Clears an accept() made outside an emission, which would otherwise swallow this key.
    m_accepted = false;
    Q_EMIT keyPressed(*key);
    const bool handled = m_accepted;
    m_accepted = false;
    return handled;
}
