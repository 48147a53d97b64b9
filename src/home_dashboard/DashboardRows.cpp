/*
 * Serves a list of maps to QML, where a role's number is the position of its name in m_roles,
 * shifted past Qt::UserRole. An update first removes rows whose key is gone, then walks the new
 * order from the front, inserting, moving or rewriting single rows, each change announced by its
 * own model notification.
 */
#include "home_dashboard/DashboardRows.h"

#include <algorithm>

DashboardRows::DashboardRows(QByteArrayList roles, QObject *parent)
    : QAbstractListModel(parent), m_roles(std::move(roles)) {}

int DashboardRows::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DashboardRows::data(const QModelIndex &index, int role) const {
    Q_ASSERT(checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid));
    // Reverses the numbering of roleNames: Qt::UserRole + 1 is the first name. Built-in roles such
    // as Qt::DisplayRole come out negative and give an invalid value.
    const int column = role - Qt::UserRole - 1;
    if (column < 0 || column >= m_roles.size()) {
        return {};
    }
    return m_rows.at(index.row()).value(QString::fromLatin1(m_roles.at(column)));
}

QHash<int, QByteArray> DashboardRows::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i) {
        names.insert(Qt::UserRole + 1 + i, m_roles.at(i));
    }
    return names;
}

QVariant DashboardRows::value(int row, const QString &name) const {
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).value(name) : QVariant();
}

void DashboardRows::update(QList<QVariantMap> rows) {
    const int before = count();
    const auto key = [](const QVariantMap &row) {
        return row.value(QStringLiteral("key"));
    };
    // Drop the rows whose key is gone, from the end so indexes hold.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        const bool kept = std::any_of(rows.cbegin(), rows.cend(), [&](const QVariantMap &row) {
            return key(row) == key(m_rows.at(i));
        });
        if (!kept) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // Walk the new order: a row in place is updated, one further down is moved
    // up, a new one is inserted.
    for (int i = 0; i < rows.size(); ++i) {
        int found = -1;
        // Rows before i are already in their final place. From A, B, C to C, A: B was removed
        // above, C now moves from 1 to 0, and A is then found at 1.
        for (int j = i; j < m_rows.size(); ++j) {
            if (key(m_rows.at(j)) == key(rows.at(i))) {
                found = j;
                break;
            }
        }
        if (found < 0) {
            beginInsertRows({}, i, i);
            m_rows.insert(i, rows.at(i));
            endInsertRows();
            continue;
        }
        if (found != i) {
            // Rows only move up here, so the destination of the notification equals the final
            // index; a move down would need one more.
            beginMoveRows({}, found, found, {}, i);
            m_rows.move(found, i);
            endMoveRows();
        }
        if (m_rows.at(i) != rows.at(i)) {
            m_rows[i] = rows.at(i);
            Q_EMIT dataChanged(index(i), index(i));
        }
    }
    if (count() != before) {
        Q_EMIT countChanged();
    }
}
