/*
 * Keeps a flat list of maps as a list model and turns it into a new list with row-level
 * announcements. The role list given at construction fixes both the role numbers and the names a
 * view sees. A subclass passes its complete new rows to setRows(), which removes, then moves,
 * inserts or updates by key; an update names only the roles that differ.
 */
#include "ask_ai/AskAIRows.h"

#include <QSet>

namespace {
const QString keyRole = QStringLiteral("key");
}

AskAIRows::AskAIRows(QByteArrayList roles, QObject *parent)
    : QAbstractListModel(parent), m_roles(std::move(roles)) {
    // A missing key role is put in front, which shifts the given roles by one number. Role numbers
    // follow positions in this list, so it must not change later.
    if (!m_roles.contains("key")) {
        m_roles.prepend("key");
    }
}

int AskAIRows::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AskAIRows::data(const QModelIndex &index, int role) const {
    // Undoes the numbering of roleNames(): Qt::UserRole + 1 is column 0. Qt's own roles, such as
    // DisplayRole, come out negative and give an invalid value.
    const int column = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= m_rows.size() || column < 0 || column >= m_roles.size()) {
        return {};
    }
    return m_rows.at(index.row()).value(QString::fromLatin1(m_roles.at(column)));
}

QHash<int, QByteArray> AskAIRows::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i) {
        names.insert(Qt::UserRole + 1 + i, m_roles.at(i));
    }
    return names;
}

QVariant AskAIRows::value(int row, const QString &role) const {
    // Reads the map directly, so this also finds an entry that is not among the declared roles.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).value(role) : QVariant();
}

int AskAIRows::indexOfKey(const QVariant &key, int from) const {
    for (int i = from; i < m_rows.size(); ++i) {
        if (m_rows.at(i).value(keyRole) == key) {
            return i;
        }
    }
    return -1;
}

void AskAIRows::update(int row, const QVariantMap &next) {
    if (m_rows.at(row) == next) {
        return;
    }
    // Only the roles that changed: a view rebinds just those.
    QList<int> roles;
    for (int i = 0; i < m_roles.size(); ++i) {
        const QString name = QString::fromLatin1(m_roles.at(i));
        if (m_rows.at(row).value(name) != next.value(name)) {
            roles.append(Qt::UserRole + 1 + i);
        }
    }
    // The row is replaced before the signal, since views read the new values while handling it. If
    // only entries outside the declared roles differ, `roles` is empty, which Qt takes as all
    // roles.
    m_rows[row] = next;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, roles);
}

void AskAIRows::setRows(const QList<QVariantMap> &next) {
    const int before = int(m_rows.size());
    QSet<QString> wanted;
    for (const QVariantMap &row : next) {
        wanted.insert(row.value(keyRole).toString());
    }
    // Rows that leave, in runs from the end.
    for (int i = int(m_rows.size()) - 1; i >= 0;) {
        if (wanted.contains(m_rows.at(i).value(keyRole).toString())) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !wanted.contains(m_rows.at(first - 1).value(keyRole).toString())) {
            --first;
        }
        beginRemoveRows({}, first, i);
        m_rows.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }
    // Every position in the new order: the same row (updated when it
    // changed), a row moved up from further down, or new rows in a run.
    for (int i = 0; i < next.size(); ++i) {
        const QVariant key = next.at(i).value(keyRole);
        if (i < m_rows.size() && m_rows.at(i).value(keyRole) == key) {
            update(i, next.at(i));
            continue;
        }
        // Positions before `i` are settled and `i` itself does not match, so the search starts
        // behind it.
        const int found = indexOfKey(key, i + 1);
        if (found >= 0) {
            beginMoveRows({}, found, found, {}, i);
            m_rows.move(found, i);
            endMoveRows();
            update(i, next.at(i));
            continue;
        }
        int last = i;
        // The run of new rows ends at the first key that is still shown further down; that one is
        // matched or moved in a later step.
        while (last + 1 < next.size() && indexOfKey(next.at(last + 1).value(keyRole), i) < 0) {
            ++last;
        }
        beginInsertRows({}, i, last);
        for (int j = i; j <= last; ++j) {
            m_rows.insert(j, next.at(j));
        }
        endInsertRows();
        i = last;
    }
    if (before != m_rows.size()) {
        Q_EMIT countChanged();
    }
}
