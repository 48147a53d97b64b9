#pragma once

#include "Predicate.h"

#include <QAbstractListModel>
#include <QPointer>

class StoreContext;
class StoreObject;
class StoreContainer;

// A list model over one fetch that fetches again after every save to the same
// store file (any context, any container). Roles: "object" (the StoreObject)
// and one role per stored field, named after the field (external bytes are
// left out). A failed fetch keeps the previous rows and sets `error`.
class LiveQueryModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    enum Role {
        ObjectRole = Qt::UserRole + 1, // the row's StoreObject
        FirstFieldRole,                // FirstFieldRole + attribute index: that field's value
    };

    LiveQueryModel(StoreContext *context, const Store::EntityDescriptor &entity,
                   Store::FetchDescriptor descriptor, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    QString error() const { return m_error; }
    StoreObject *objectAt(int row) const;

    void setFetchDescriptor(Store::FetchDescriptor descriptor);
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void countChanged();
    void errorChanged();

private:
    void onDidSave(StoreContainer *container);
    void setError(const QString &error);

    QPointer<StoreContext> m_context;
    const Store::EntityDescriptor *m_entity;
    Store::FetchDescriptor m_descriptor;
    QList<QPointer<StoreObject>> m_rows;
    QString m_error;
};
