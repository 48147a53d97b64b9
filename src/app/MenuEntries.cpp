/*
 * Mirrors a QMenu as a flat list model. An event filter notices actions being added or removed,
 * and each action's change signal reports new texts and states; both lead to a rebuild. The
 * rebuild collects the visible entries afresh and compares them with the current rows, then either
 * announces changed data or resets the model. Two parallel lists hold the rows, so they must be
 * replaced together.
 */
#include "MenuEntries.h"

#include "platform/core/ShownText.h"

#include <QAction>
#include <QActionEvent>
#include <QMenu>

MenuEntries::MenuEntries(QMenu &menu, QObject *parent) : QAbstractListModel(parent), m_menu(&menu) {
    menu.installEventFilter(this);
    // The event filter sees later additions only, so the actions already in the menu are connected
    // by hand.
    for (QAction *action : menu.actions()) {
        connect(action, &QAction::changed, this, &MenuEntries::rebuild);
    }
    rebuild();
}

int MenuEntries::rowCount(const QModelIndex &parent) const {
    // A flat list: no row has children.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant MenuEntries::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_shown.size()) {
        return {};
    }
    const QAction *action = m_shown.at(index.row());
    switch (role) {
    case TextRole:
        return ShownText::fromMenuEntry(action->text());
    case EnabledRole:
        return action->isEnabled();
    case CheckableRole:
        return action->isCheckable();
    case CheckedRole:
        return action->isChecked();
    case SeparatorBeforeRole:
        return m_separatorBefore.at(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> MenuEntries::roleNames() const {
    return {{TextRole, "label"},
            {EnabledRole, "usable"},
            {CheckableRole, "toggle"},
            {CheckedRole, "isOn"},
            {SeparatorBeforeRole, "separatorBefore"}};
}

bool MenuEntries::eventFilter(QObject *watched, QEvent *event) {
    // A menu in its destructor is no QMenu any more (its children's removal
    // still passes through here): it is left out before the typed pointer is read.
    const bool actionEvent = event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved;
    if (actionEvent && qobject_cast<QMenu *>(watched) && watched == m_menu) {
        auto *changed = static_cast<QActionEvent *>(event)->action();
        if (event->type() == QEvent::ActionAdded) {
            // An action that is added again must not trigger two rebuilds for one change.
            connect(changed, &QAction::changed, this, &MenuEntries::rebuild, Qt::UniqueConnection);
        } else {
            disconnect(changed, nullptr, this, nullptr);
        }
        // The action is in the menu's list only after the event.
        if (!m_rebuildQueued) {
            m_rebuildQueued = true;
            QMetaObject::invokeMethod(this, &MenuEntries::rebuild, Qt::QueuedConnection);
        }
    }
    return QAbstractListModel::eventFilter(watched, event);
}

void MenuEntries::trigger(int row) {
    // The row comes from the window and may be out of range, for instance after the list has
    // shrunk.
    if (row < 0 || row >= m_shown.size()) {
        return;
    }
    QAction *action = m_shown.at(row);
    if (action->isEnabled()) {
        action->trigger();
    }
}

// Example: separator, A, separator, separator, B, separator gives A without and B with a separator
// before it. The leading one is dropped because nothing is shown yet, the double one sets the same
// flag twice, and the last one finds no entry to attach to.
QList<MenuEntries::Shown> MenuEntries::collect() const {
    QList<Shown> shown;
    if (!m_menu) {
        return shown;
    }
    // Separators between shown entries only: none first, last or doubled.
    bool pendingSeparator = false;
    for (QAction *action : m_menu->actions()) {
        if (!action->isVisible()) {
            continue;
        }
        if (action->isSeparator()) {
            pendingSeparator = !shown.isEmpty();
            continue;
        }
        shown.append({action, pendingSeparator});
        pendingSeparator = false;
    }
    return shown;
}

void MenuEntries::rebuild() {
    // Cleared first, so that a menu change from here on can queue another rebuild.
    m_rebuildQueued = false;
    const QList<Shown> shown = collect();
    QList<QAction *> actions;
    QList<bool> separators;
    for (const Shown &entry : shown) {
        actions.append(entry.action);
        separators.append(entry.separatorBefore);
    }
    // A reset makes views drop their rows, so it is kept for a real change in entries or
    // separators.
    if (actions == m_shown && separators == m_separatorBefore) {
        // The same entries: only their texts and states may differ.
        if (!m_shown.isEmpty()) {
            Q_EMIT dataChanged(index(0), index(int(m_shown.size()) - 1));
        }
        return;
    }
    beginResetModel();
    m_shown = actions;
    m_separatorBefore = separators;
    endResetModel();
}
