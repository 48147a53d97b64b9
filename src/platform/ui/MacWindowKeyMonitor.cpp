/*
 * Watches key presses in the window this item sits in and offers a few plain ones through
 * keyPressed before the window handles them. itemChange() moves the event filter along when the
 * item changes windows. eventFilter() classifies each press, leaves it alone while a popup or an
 * editable text field has the focus, and swallows it only if a handler called accept().
 */
#include "MacWindowKeyMonitor.h"

#include <QKeyEvent>

MacWindowKeyMonitor::MacWindowKeyMonitor(QQuickItem *parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

MacWindowKeyMonitor::~MacWindowKeyMonitor() {
    watch(nullptr);
}

std::optional<MacPlainKey::Key> MacWindowKeyMonitor::classify(const QKeyEvent &event) {
    if (event.type() != QEvent::KeyPress) {
        return std::nullopt;
    }
    // KeypadModifier is not in the set: Qt reports it for arrow keys on macOS, and those must
    // still pass.
    constexpr auto combining = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event.modifiers() & combining) {
        return std::nullopt;
    }
    switch (event.key()) {
    case Qt::Key_Space:
        // Holding Space or Escape counts once, while the arrows below keep repeating.
        return event.isAutoRepeat() ? std::nullopt : std::optional(MacPlainKey::Space);
    case Qt::Key_Escape:
        return event.isAutoRepeat() ? std::nullopt : std::optional(MacPlainKey::Escape);
    case Qt::Key_Left:
        return MacPlainKey::Left;
    case Qt::Key_Right:
        return MacPlainKey::Right;
    default:
        return std::nullopt;
    }
}

bool MacWindowKeyMonitor::popupHasFocus(QQuickWindow *window) {
    for (QQuickItem *item = window ? window->activeFocusItem() : nullptr; item; item = item->parentItem()) {
        // Popups sit under the window's overlay item, so an overlay among the focus item's
        // ancestors means a popup has the keyboard.
        if (item->inherits("QQuickOverlay")) {
            return true;
        }
    }
    return false;
}

bool MacWindowKeyMonitor::editableHasFocus(QQuickWindow *window) {
    QQuickItem *focus = window ? window->activeFocusItem() : nullptr;
    if (!focus || !(focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit"))) {
        return false;
    }
    return !focus->property("readOnly").toBool();
}

void MacWindowKeyMonitor::accept() {
    m_accepted = true;
}

void MacWindowKeyMonitor::itemChange(ItemChange change, const ItemChangeData &data) {
    if (change == ItemSceneChange) {
        watch(data.window);
    }
    QQuickItem::itemChange(change, data);
}

void MacWindowKeyMonitor::watch(QQuickWindow *window) {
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

bool MacWindowKeyMonitor::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress || watched != m_window) {
        return QQuickItem::eventFilter(watched, event);
    }
    const auto key = classify(*static_cast<QKeyEvent *>(event));
    if (!key || popupHasFocus(m_window) || editableHasFocus(m_window)) {
        return false;
    }
    m_accepted = false;
    // Handlers must call accept() while this emission runs; a queued one would come after
    // m_accepted is read, and the key would go on to the window.
    Q_EMIT keyPressed(*key);
    const bool handled = m_accepted;
    m_accepted = false;
    return handled;
}
