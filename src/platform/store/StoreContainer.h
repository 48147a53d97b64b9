#pragma once

#include "EntityDescriptor.h"
#include "StoreError.h"

#include <QList>
#include <QSharedPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>

// One opened store file with its schema: a SQLite connection of its own (WAL,
// foreign keys on, busy timeout). Every open() answers a new container, also
// for a file that is already open; several containers on one file work side
// by side. Contexts (StoreContext) hold the container alive.
class StoreContainer {
public:
    struct Schema {
        QList<Store::EntityAccessor> entities; // e.g. {&Note::entityDescriptor, &NoteTask::entityDescriptor}
        int version = 1;                       // kept in PRAGMA user_version
    };

    // Creates missing folders and tables. Throws StoreError: FileSystem when
    // the folder cannot be made, Open when the database cannot be opened or
    // does not fit the schema.
    static QSharedPointer<StoreContainer> open(const QString &filePath, const Schema &schema);

    ~StoreContainer();
    StoreContainer(const StoreContainer &) = delete;
    StoreContainer &operator=(const StoreContainer &) = delete;

    QString filePath() const { return m_filePath; }
    const Schema &schema() const { return m_schema; }
    bool hasEntity(const Store::EntityDescriptor &entity) const;

    // Sees the text of every statement before it runs (tests and diagnostics).
    void setStatementObserver(std::function<void(const QString &sql)> observer);

    // Runs one statement with bound values; throws StoreError(failure) with the
    // database's message when it fails.
    QSqlQuery execute(const QString &sql, const QVariantList &values, StoreError::Kind failure);

private:
    StoreContainer(QString filePath, Schema schema, QString connectionName);
    void createTables();

    QString m_filePath;
    Schema m_schema;
    QString m_connectionName;
    QSqlDatabase m_database;
    std::function<void(const QString &)> m_observer;
};
