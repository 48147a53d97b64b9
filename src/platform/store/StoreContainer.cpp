#include "StoreContainer.h"

#include "platform/core/PrivateFiles.h"

#include "StoreValues.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <atomic>

using namespace Store;

namespace {

QString quoted(const QString &name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString errorText(const QSqlQuery &query) {
    const QSqlError error = query.lastError();
    QString text = error.databaseText();
    if (text.isEmpty()) {
        text = error.driverText();
    }
    if (text.isEmpty()) {
        text = QStringLiteral("statement failed");
    }
    return text;
}

} // namespace

QSharedPointer<StoreContainer> StoreContainer::open(const QString &filePath, const Schema &schema) {
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        throw StoreError(StoreError::Kind::FileSystem, QStringLiteral("cannot create ") + folder);
    }
    // The store, and the side files SQLite makes with the store's mode, are the owner's only.
    if (!PrivateFiles::ensureFile(filePath)) {
        throw StoreError(StoreError::Kind::FileSystem, QStringLiteral("cannot create ") + filePath);
    }
    for (const QString &side : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        if (QFileInfo::exists(filePath + side)) {
            PrivateFiles::restrictFile(filePath + side);
        }
    }
    static std::atomic<int> counter{0};
    const QString connection = QStringLiteral("corvane-store-%1").arg(++counter);
    QSharedPointer<StoreContainer> container(new StoreContainer(filePath, schema, connection));
    container->createTables();
    return container;
}

StoreContainer::StoreContainer(QString filePath, Schema schema, QString connectionName)
    : m_filePath(QFileInfo(filePath).absoluteFilePath()), m_schema(std::move(schema)),
      m_connectionName(std::move(connectionName)) {
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_database.setDatabaseName(m_filePath);
    m_database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_database.open()) {
        const QString text = m_database.lastError().text();
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw StoreError(StoreError::Kind::Open, text);
    }
}

StoreContainer::~StoreContainer() {
    if (m_database.isValid()) {
        m_database.close();
    }
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool StoreContainer::hasEntity(const EntityDescriptor &entity) const {
    for (const auto accessor : m_schema.entities) {
        if (&accessor() == &entity) {
            return true;
        }
    }
    return false;
}

void StoreContainer::setStatementObserver(std::function<void(const QString &)> observer) {
    m_observer = std::move(observer);
}

QSqlQuery StoreContainer::execute(const QString &sql, const QVariantList &values, StoreError::Kind failure) {
    if (m_observer) {
        m_observer(sql);
    }
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        throw StoreError(failure, errorText(query));
    }
    for (const auto &value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        throw StoreError(failure, errorText(query));
    }
    return query;
}

void StoreContainer::createTables() {
    const auto run = [this](const QString &sql) {
        execute(sql, {}, StoreError::Kind::Open);
    };
    // A file that is not a database fails here, on its first read.
    run(QStringLiteral("PRAGMA journal_mode=WAL"));
    run(QStringLiteral("PRAGMA foreign_keys=ON"));
    run(QStringLiteral("PRAGMA synchronous=NORMAL"));

    for (const auto accessor : m_schema.entities) {
        const EntityDescriptor &entity = accessor();
        // AUTOINCREMENT: a key is never reused, so an identity map elsewhere never
        // mistakes a new record for a deleted one.
        QStringList columns{QStringLiteral("pk INTEGER PRIMARY KEY AUTOINCREMENT")};
        QStringList statements;
        for (int i = 0; i < entity.attributes().size(); ++i) {
            const auto &attribute = entity.attributes()[i];
            if (attribute.flags & External) {
                statements.append(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (owner INTEGER PRIMARY KEY "
                                                 "REFERENCES %2(pk) ON DELETE CASCADE, data BLOB)")
                                      .arg(quoted(entity.sideTable(i)), quoted(entity.name())));
                continue;
            }
            QString column = quoted(attribute.column) + QLatin1Char(' ') + Values::sqlType(attribute.kind);
            if (!attribute.optional) {
                column += QStringLiteral(" NOT NULL");
            }
            if (attribute.flags & Unique) {
                column += QStringLiteral(" UNIQUE");
            }
            columns.append(column);
            if (attribute.flags & Folded) {
                columns.append(quoted(entity.foldedColumn(i)) + QStringLiteral(" TEXT"));
            }
        }
        for (int i = 0; i < entity.relations().size(); ++i) {
            const auto &relation = entity.relations()[i];
            if (!hasEntity(relation.target())) {
                throw StoreError(StoreError::Kind::Open, entity.name() + QStringLiteral(".") + relation.name +
                                                             QStringLiteral(" points outside the schema"));
            }
            const int inverse = entity.inverseIndex(i);
            if (relation.toMany()) {
                if (inverse < 0) {
                    throw StoreError(StoreError::Kind::Open, entity.name() + QStringLiteral(".") +
                                                                 relation.name +
                                                                 QStringLiteral(" needs an inverse to-one"));
                }
                continue;
            }
            const bool cascade = inverse >= 0 && relation.target().relations()[inverse].toMany() &&
                                 relation.target().relations()[inverse].deleteRule == DeleteRule::Cascade;
            columns.append(QStringLiteral("%1 INTEGER REFERENCES %2(pk) ON DELETE %3")
                               .arg(quoted(relation.column()), quoted(relation.target().name()),
                                    cascade ? QStringLiteral("CASCADE") : QStringLiteral("SET NULL")));
            statements.append(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                                  .arg(quoted(entity.name() + QStringLiteral("__") + relation.column()),
                                       quoted(entity.name()), quoted(relation.column())));
        }
        for (const auto &index : entity.indexes()) {
            QStringList indexColumns;
            for (const auto &name : index) {
                indexColumns.append(quoted(entity.attributes()[entity.requireAttribute(name)].column));
            }
            statements.append(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                                  .arg(quoted(entity.name() + QStringLiteral("__") + index.join(u'_')),
                                       quoted(entity.name()), indexColumns.join(QStringLiteral(", "))));
        }
        run(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                .arg(quoted(entity.name()), columns.join(QStringLiteral(", "))));
        for (const auto &statement : statements) {
            run(statement);
        }
    }

    auto version = execute(QStringLiteral("PRAGMA user_version"), {}, StoreError::Kind::Open);
    if (version.next() && version.value(0).toInt() == 0) {
        version.finish();
        run(QStringLiteral("PRAGMA user_version=%1").arg(m_schema.version));
    }
}
