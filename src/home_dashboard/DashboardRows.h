#pragma once

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The rows of one dashboard list (recent notes with their day titles,
// starred cards, due tasks): each row a map of the named roles. A new set of
// rows changes only the rows that differ; rows are matched by their "key"
// role, so a row that stays keeps its delegate (and its hover state).
class DashboardRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Filled by the dashboard's view models")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // `roles`: the role names, "key" among them.
    explicit DashboardRows(QByteArrayList roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<QVariantMap> &rows() const { return m_rows; }
    // The value of role `name` in row `row` (tests and callers outside QML).
    Q_INVOKABLE QVariant value(int row, const QString &name) const;

    void update(QList<QVariantMap> rows);

Q_SIGNALS:
    void countChanged();

private:
    QByteArrayList m_roles;
    QList<QVariantMap> m_rows;
};
