#include "EditingFocus.h"

#include "WindowKeyMonitor.h"

#include <QQuickItem>
#include <QQuickWindow>

EditingFocus::EditingFocus(QQuickItem *item) : QObject(item), m_item(item) {
    if (!item) {
        return;
    }
    connect(item, &QQuickItem::activeFocusChanged, this, &EditingFocus::update);
    connect(item, &QQuickItem::focusChanged, this, &EditingFocus::update);
    connect(item, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) {
        watch(window);
        update();
    });
    watch(item->window());
    m_editing = item->hasActiveFocus();
}

EditingFocus *EditingFocus::qmlAttachedProperties(QObject *object) {
    return new EditingFocus(qobject_cast<QQuickItem *>(object));
}

bool EditingFocus::editing() const {
    return m_editing;
}

void EditingFocus::watch(QQuickWindow *window) {
    if (m_window == window) {
        return;
    }
    disconnect(m_windowFocus);
    m_window = window;
    if (window) {
        m_windowFocus = connect(window, &QQuickWindow::activeFocusItemChanged, this, &EditingFocus::update);
    }
}

// The window's focus went back to its content as a whole: a closing popup
// leaves it there.
bool EditingFocus::focusAtContent() const {
    return m_window && m_window->activeFocusItem() && m_window->activeFocusItem() == m_window->contentItem();
}

void EditingFocus::update() {
    if (!m_item) {
        return;
    }
    QQuickItem *focus = m_window ? m_window->activeFocusItem() : nullptr;
    // The field keeps its place in its focus scope while a popup has the
    // window's focus; clicking another field or hiding this one takes it.
    const bool keepsPlace = m_item->hasFocus() && m_item->isVisible() && m_item->isEnabled();
    if (m_item->hasActiveFocus()) {
        m_lent = false;
    } else if (!focus) {
        // The window lost the keyboard to another window: the field is left,
        // and a popup's loan stands until the window has the keyboard again.
    } else if (WindowKeyMonitor::popupHasFocus(m_window)) {
        m_lent = (m_editing || m_lent) && keepsPlace;
    } else if (m_lent && keepsPlace && focusAtContent()) {
        // The popup closed. Whatever ran as it closed may still move the
        // focus; the field takes it back once that is over.
        if (!m_givingBack) {
            m_givingBack = true;
            QMetaObject::invokeMethod(this, &EditingFocus::giveBack, Qt::QueuedConnection);
        }
    } else {
        m_lent = false;
    }
    const bool editing = m_item->hasActiveFocus() || (m_lent && focus);
    if (editing != m_editing) {
        m_editing = editing;
        Q_EMIT editingChanged();
    }
}

void EditingFocus::giveBack() {
    m_givingBack = false;
    if (!m_item || !m_lent) {
        return;
    }
    if (m_item->hasFocus() && m_item->isVisible() && m_item->isEnabled() && focusAtContent()) {
        m_item->forceActiveFocus(Qt::PopupFocusReason);
    }
    update();
}
