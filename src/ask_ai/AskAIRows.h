#pragma once

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// A list model of rows given as maps (one entry per role name) that changes
// by rows: setRows() compares the new rows with the shown ones by their "key"
// and removes, moves, inserts or updates only the rows that differ, so a
// ListView keeps its items (and its position) across a change. Keys are unique.
class AskAIRows : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit AskAIRows(QByteArrayList roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<QVariantMap> &rows() const { return m_rows; }
    // The value of `role` in `row`; invalid outside the list.
    Q_INVOKABLE QVariant value(int row, const QString &role) const;

Q_SIGNALS:
    void countChanged();

protected:
    void setRows(const QList<QVariantMap> &next);

private:
    int indexOfKey(const QVariant &key, int from) const;
    // Row `row` becomes `next`, announced with the roles that differ.
    void update(int row, const QVariantMap &next);

    QByteArrayList m_roles;
    QList<QVariantMap> m_rows;
};
