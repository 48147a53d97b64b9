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

    // Creates missing folders and tables and brings a file of an older schema
    // up to date in one transaction: missing columns are added (a required one
    // with the empty value of its kind), missing indexes and unique indexes
    // made, and user_version raised to the schema's. Throws StoreError:
    // FileSystem when the folder cannot be made, Open when the database cannot
    // be opened or cannot be brought to fit the schema (a column of another
    // type, rows that cannot take a new required column, duplicates in a
    // column that must be unique…); such a file is left unchanged.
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
    // What one entity needs of its table.
    struct ColumnPlan {
        QString name;
        QString type;
        bool notNull = false;
        bool unique = false;
        QString references; // the REFERENCES clause of a relation column
        QString fillValue;  // SQL literal a required column added to existing rows takes; empty: none
        QString foldedFrom; // the column whose folded text this shadow column holds
    };
    struct IndexPlan {
        QString name;
        QStringList columns;
    };
    struct TablePlan {
        QString table;
        QList<ColumnPlan> columns; // after "pk", in table order
        QList<IndexPlan> indexes;
        QStringList sideTables;
    };
    // One column as the file has it.
    struct StoredColumn {
        QString type; // upper case
        bool notNull = false;
        bool hasDefault = false;
        bool primaryKey = false;
    };

    StoreContainer(QString filePath, Schema schema, QString connectionName);
    void createTables();
    TablePlan planOf(const Store::EntityDescriptor &entity) const;
    // Compares the table of `plan` with the file. With `change`, makes what is
    // missing (inside the caller's transaction) and answers true; without,
    // answers whether anything is missing. Throws StoreError(Open) for what
    // cannot be brought up to date.
    bool bringUpToDate(const TablePlan &plan, bool change);
    void fillFolded(const QString &table, const QString &source, const QString &target);

    QString m_filePath;
    Schema m_schema;
    QString m_connectionName;
    QSqlDatabase m_database;
    std::function<void(const QString &)> m_observer;
};
