#pragma once

#include "EntityDescriptor.h"
#include "StoreError.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSharedPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

struct sqlite3_stmt;
struct sqlite3_value;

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
    //
    // With `checkIntegrity` the file is checked first (SQLite's quick check).
    // A file that is not a database, or fails the check, throws Damaged and is
    // left as it is; a full disk or a missing permission stays Open.
    static QSharedPointer<StoreContainer> open(const QString &filePath, const Schema &schema,
                                               bool checkIntegrity = false);

    ~StoreContainer();
    StoreContainer(const StoreContainer &) = delete;
    StoreContainer &operator=(const StoreContainer &) = delete;

    QString filePath() const { return m_filePath; }
    // A random id the file is given when it is made (or first opened by a
    // version that gives one) and keeps for its life: tells this file from one
    // made afresh in its place. Empty when none could be given (a file that
    // cannot be written).
    QString identity() const { return m_identity; }
    // The file held no table when it was opened: a store made just now.
    bool isNew() const { return m_isNew; }
    const Schema &schema() const { return m_schema; }
    bool hasEntity(const Store::EntityDescriptor &entity) const;

    // Sees the text of every statement before it runs (tests and diagnostics).
    void setStatementObserver(std::function<void(const QString &sql)> observer);

    // Runs one statement with bound values; throws StoreError(failure) with the
    // database's message when it fails. The statement is prepared anew; one
    // that changes the schema (CREATE, ALTER, DROP) drops the kept statements.
    // Anything but a SELECT counts as a write to every entity (see readStamp).
    QSqlQuery execute(const QString &sql, const QVariantList &values, StoreError::Kind failure);
    // Whether the connection is inside a transaction begun by a statement
    // (BEGIN…), not merely reading in autocommit mode.
    bool inTransaction() const;

    // What the rows of one entity, as this container reads them, depend on:
    // the writes through this container that may have touched them and the
    // file's data version, which moves with every commit of another
    // connection (another container or process). Two equal stamps of one
    // entity mean its rows are as they were.
    struct ReadStamp {
        quint64 local = 0;
        qint64 external = 0;
        bool operator==(const ReadStamp &) const = default;
    };
    ReadStamp readStamp(const Store::EntityDescriptor &entity);
    // The rows one commit of a context wrote, by entity: their keys, or
    // nullopt when the database may have changed rows no key names (a delete
    // cascading to the rows that point at the deleted one).
    using WrittenRows = QHash<const Store::EntityDescriptor *, std::optional<QSet<qint64>>>;
    void noteWritten(const WrittenRows &rows);
    // The keys of the rows of `entity` written through this container since
    // the stamp `since` of this connection; nullopt when that cannot be told
    // (a raw statement, rows without keys, or more commits than are kept).
    std::optional<QSet<qint64>> keysWrittenSince(const Store::EntityDescriptor &entity, quint64 since) const;

    // Runs one statement through the prepared statement kept for its text
    // (prepared on first use, kept for the container's life). The statement
    // is lent to one Statement at a time and reset when that ends; a second
    // use of the same text while the first is still read gets a statement of
    // its own. Throws StoreError(failure) as execute() does.
    class Statement {
    public:
        Statement(StoreContainer &container, const QString &sql, const QVariantList &values,
                  StoreError::Kind failure);
        ~Statement();
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;

        // The rows are read straight from SQLite's statement, not through
        // Qt's row cache; binding and running stay with QSqlQuery. A step that
        // fails part-way throws the statement's failure kind: the rows read so
        // far are never passed off as the whole answer.
        bool next();
        // The column as Qt's SQLite driver answers it: NULL as a null QString
        // variant, INTEGER as qint64, REAL as double, TEXT as QString, BLOB as
        // QByteArray.
        QVariant value(int column) const;
        // value(column).toLongLong(), without the variant for an integer.
        qint64 key(int column) const;
        // Store::Values::fromColumn(kind, value(column)), without the
        // intermediate variant for the usual storage of each kind.
        QVariant field(Store::Kind kind, int column) const;

        struct Kept; // a kept statement and whether it is lent

    private:
        void attach(StoreError::Kind failure);
        // The column's value in the current row, valid until the next step.
        sqlite3_value *cell(int column) const;
        static QString text(sqlite3_value *cell);

        // Where the rows stand after QSqlQuery::exec(), which may already have
        // stepped to the first row (and reset the statement after the last).
        enum class Rows { NotStarted, FirstPending, Reading, Done };

        QSqlQuery *m_query = nullptr;
        sqlite3_stmt *m_statement = nullptr;
        Rows m_rows = Rows::NotStarted;
        StoreError::Kind m_failure;
        QSharedPointer<Kept> m_kept; // null for a statement of its own
        QSqlQuery m_own;
    };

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
    void createTables(bool checkIntegrity);
    // Reads the file's identity, giving it one when it has none.
    void settleIdentity();
    TablePlan planOf(const Store::EntityDescriptor &entity) const;
    // Compares the table of `plan` with the file. With `change`, makes what is
    // missing (inside the caller's transaction) and answers true; without,
    // answers whether anything is missing. Throws StoreError(Open) for what
    // cannot be brought up to date.
    bool bringUpToDate(const TablePlan &plan, bool change);
    void dropKeptStatements();
    void fillFolded(const QString &table, const QString &source, const QString &target);

    QString m_filePath;
    Schema m_schema;
    QString m_identity;
    bool m_isNew = false;
    QString m_connectionName;
    QSqlDatabase m_database;
    std::function<void(const QString &)> m_observer;
    QHash<QString, QSharedPointer<Statement::Kept>> m_kept; // by SQL text
    quint64 m_writes = 0;                                   // writes counted so far
    quint64 m_lastWriteToAll = 0;                           // the count at the last raw write
    QHash<const Store::EntityDescriptor *, quint64> m_lastWriteTo;
    struct Commit {
        quint64 number = 0;
        std::optional<QSet<qint64>> keys;
    };
    static constexpr qsizetype keptCommits = 32; // per entity
    QHash<const Store::EntityDescriptor *, QList<Commit>> m_commits;
    QHash<const Store::EntityDescriptor *, quint64> m_forgotten; // the newest commit no longer kept
};
