#include "StoreContainer.h"

#include "platform/core/Log.h"
#include "platform/core/PrivateFiles.h"

#include "StoreValues.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <QUuid>
#include <array>
#include <atomic>
#include <cstring>
#include <optional>
#include <sqlite3.h>

using namespace Store;

namespace {

QString quoted(const QString &name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The failure a statement reports: one that finds the file is not a
// database, or a damaged one, while opening is Damaged.
StoreError::Kind failureKind(const QSqlQuery &query, StoreError::Kind requested) {
    if (requested != StoreError::Kind::Open) {
        return requested;
    }
    bool ok = false;
    const int code = query.lastError().nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) ? StoreError::Kind::Damaged : requested;
}

// The table that holds the file's identity (one row).
const QString identityTable = QStringLiteral("_StoreIdentity");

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

// The value a required column added to existing rows starts with: the empty
// value of its kind as stored; none for the kinds whose empty value is NULL.
QString fillLiteral(Kind kind) {
    switch (kind) {
    case Kind::Text:
        return QStringLiteral("''");
    case Kind::Double:
        return QStringLiteral("0.0");
    case Kind::Int64:
    case Kind::Bool:
        return QStringLiteral("0");
    case Kind::Bytes:
        return QStringLiteral("X''");
    case Kind::Uuid:
    case Kind::Date:
        break;
    }
    return {};
}

// The value of each hexadecimal digit, -1 for any other byte.
constexpr std::array<signed char, 256> hexDigits = [] {
    std::array<signed char, 256> digits{};
    digits.fill(-1);
    for (int i = 0; i < 10; ++i) {
        digits['0' + i] = static_cast<signed char>(i);
    }
    for (int i = 0; i < 6; ++i) {
        digits['a' + i] = static_cast<signed char>(10 + i);
        digits['A' + i] = static_cast<signed char>(10 + i);
    }
    return digits;
}();

// The usual text of a UUID ("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", in braces
// or not) read directly: a home load reads tens of thousands. Anything else
// is left to QUuid's own reading.
std::optional<QUuid> canonicalUuid(const char *bytes, qsizetype size) {
    if (size == 38 && bytes[0] == '{' && bytes[37] == '}') {
        ++bytes;
        size = 36;
    }
    if (size != 36) {
        return std::nullopt;
    }
    if (bytes[8] != '-' || bytes[13] != '-' || bytes[18] != '-' || bytes[23] != '-') {
        return std::nullopt;
    }
    // Where each of the 16 bytes' two digits start.
    static constexpr int starts[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    char raw[16];
    int invalid = 0;
    for (int i = 0; i < 16; ++i) {
        const int high = hexDigits[quint8(bytes[starts[i]])];
        const int low = hexDigits[quint8(bytes[starts[i] + 1])];
        invalid |= high | low; // negative once any digit is not one
        raw[i] = char(high << 4 | low);
    }
    if (invalid < 0) {
        return std::nullopt;
    }
    return QUuid::fromRfc4122(QByteArrayView(raw, sizeof raw));
}

// Text SQLite holds as plain ASCII reads the same from its bytes as through
// SQLite's own UTF-16 conversion.
bool isAscii(const char *bytes, qsizetype size) {
    quint64 seen = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, sizeof word);
        seen |= word;
    }
    for (; i < size; ++i) {
        seen |= quint8(bytes[i]);
    }
    return (seen & 0x8080808080808080ULL) == 0;
}

} // namespace

QSharedPointer<StoreContainer> StoreContainer::open(const QString &filePath, const Schema &schema,
                                                    bool checkIntegrity) {
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!PrivateFiles::makeFolder(folder)) {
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
    container->createTables(checkIntegrity);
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
    dropKeptStatements();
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
    static const QRegularExpression schemaChange(QStringLiteral("^\\s*(CREATE|ALTER|DROP)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
    if (schemaChange.match(sql).hasMatch()) {
        dropKeptStatements();
    }
    if (!sql.trimmed().startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive)) {
        m_lastWriteToAll = ++m_writes;
    }
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        throw StoreError(failureKind(query, failure), errorText(query));
    }
    for (const auto &value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        throw StoreError(failureKind(query, failure), errorText(query));
    }
    return query;
}

bool StoreContainer::inTransaction() const {
    const QVariant handle = m_database.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        return sqlite3_get_autocommit(*static_cast<sqlite3 *const *>(handle.constData())) == 0;
    }
    throw StoreError(StoreError::Kind::Fetch,
                     QStringLiteral("the database driver gives no SQLite connection"));
}

StoreContainer::ReadStamp StoreContainer::readStamp(const Store::EntityDescriptor &entity) {
    ReadStamp stamp;
    stamp.local = qMax(m_lastWriteToAll, m_lastWriteTo.value(&entity));
    Statement version(*this, QStringLiteral("PRAGMA data_version"), {}, StoreError::Kind::Fetch);
    stamp.external = version.next() ? version.key(0) : -1;
    return stamp;
}

void StoreContainer::noteWritten(const WrittenRows &rows) {
    ++m_writes;
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        m_lastWriteTo.insert(it.key(), m_writes);
        auto &commits = m_commits[it.key()];
        commits.append({m_writes, it.value()});
        if (commits.size() > keptCommits) {
            m_forgotten.insert(it.key(), commits.takeFirst().number);
        }
    }
}

std::optional<QSet<qint64>> StoreContainer::keysWrittenSince(const Store::EntityDescriptor &entity,
                                                            quint64 since) const {
    if (m_lastWriteToAll > since || m_forgotten.value(&entity) > since) {
        return std::nullopt;
    }
    QSet<qint64> keys;
    for (const Commit &commit : m_commits.value(&entity)) {
        if (commit.number <= since) {
            continue;
        }
        if (!commit.keys) {
            return std::nullopt;
        }
        keys.unite(*commit.keys);
    }
    return keys;
}

struct StoreContainer::Statement::Kept {
    explicit Kept(const QSqlDatabase &database) : query(database) {}
    QSqlQuery query;
    bool lent = false;
};

void StoreContainer::dropKeptStatements() {
    for (const auto &kept : std::as_const(m_kept)) {
        if (!kept->lent) {
            kept->query.finish();
        }
    }
    m_kept.clear(); // a statement still lent goes when its Statement ends
}

StoreContainer::Statement::Statement(StoreContainer &container, const QString &sql,
                                     const QVariantList &values, StoreError::Kind failure)
    : m_failure(failure) {
    if (container.m_observer) {
        container.m_observer(sql);
    }
    auto kept = container.m_kept.value(sql);
    if (!kept) {
        auto fresh = QSharedPointer<Kept>::create(container.m_database);
        fresh->query.setForwardOnly(true);
        if (!fresh->query.prepare(sql)) {
            throw StoreError(failure, errorText(fresh->query));
        }
        container.m_kept.insert(sql, fresh);
        kept = fresh;
    }
    if (kept->lent) {
        // Still being read further up the stack (a change signal fetching the
        // same thing): never reset it under its reader.
        m_own = QSqlQuery(container.m_database);
        m_own.setForwardOnly(true);
        if (!m_own.prepare(sql)) {
            throw StoreError(failure, errorText(m_own));
        }
        m_query = &m_own;
    } else {
        kept->lent = true;
        m_kept = kept;
        m_query = &kept->query;
    }
    try {
        attach(failure);
    } catch (...) {
        if (m_kept) {
            m_kept->lent = false;
        }
        throw;
    }
    // Counts the steps exec() takes, to tell a statement it ran from one it never stepped.
    sqlite3_stmt_status(m_statement, SQLITE_STMTSTATUS_VM_STEP, 1);
    for (int i = 0; i < values.size(); ++i) {
        m_query->bindValue(i, values[i]);
    }
    if (!m_query->exec()) {
        const QString text = errorText(*m_query);
        m_query->finish();
        if (m_kept) {
            // Prepared anew next time, in case the statement itself went bad.
            m_kept->lent = false;
            if (container.m_kept.value(sql) == m_kept) {
                container.m_kept.remove(sql);
            }
        }
        throw StoreError(failure, text);
    }
    if (sqlite3_data_count(m_statement) > 0) {
        m_rows = Rows::FirstPending; // exec() stepped onto the first row
    } else if (sqlite3_stmt_status(m_statement, SQLITE_STMTSTATUS_VM_STEP, 0) > 0) {
        m_rows = Rows::Done; // exec() ran it to its end: stepping again would run it twice
    }
}

void StoreContainer::Statement::attach(StoreError::Kind failure) {
    const QVariant handle = m_query->result() ? m_query->result()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0) {
        m_statement = *static_cast<sqlite3_stmt *const *>(handle.constData());
    }
    if (!m_statement) {
        throw StoreError(failure, QStringLiteral("the database driver gives no SQLite statement"));
    }
}

StoreContainer::Statement::~Statement() {
    // Reset, so that no read stays open between uses (it would hold the
    // connection on an old snapshot of the file).
    m_query->finish();
    if (m_kept) {
        m_kept->lent = false;
    }
}

bool StoreContainer::Statement::next() {
    switch (m_rows) {
    case Rows::FirstPending:
        m_rows = Rows::Reading;
        return true;
    case Rows::NotStarted:
    case Rows::Reading: {
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW) {
            m_rows = Rows::Reading;
            return true;
        }
        m_rows = Rows::Done;
        if (result != SQLITE_DONE) {
            throw StoreError(m_failure, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement))));
        }
        return false;
    }
    case Rows::Done:
        break;
    }
    return false;
}

sqlite3_value *StoreContainer::Statement::cell(int column) const {
    // One call under the connection's lock per cell, not one for its type and
    // one for each reading of it: the cell's value stays as it is until the
    // next step, and the statement is only used on its container's thread.
    return sqlite3_column_value(m_statement, column);
}

QString StoreContainer::Statement::text(sqlite3_value *cell) {
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(cell));
    const int size = sqlite3_value_bytes(cell);
    if (bytes && isAscii(bytes, size)) {
        return QString::fromLatin1(bytes, size);
    }
    // Anything else is decoded by SQLite, as Qt's driver has it decoded.
    const void *units = sqlite3_value_text16(cell);
    return QString(static_cast<const QChar *>(units),
                   qsizetype(sqlite3_value_bytes16(cell)) / qsizetype(sizeof(QChar)));
}

QVariant StoreContainer::Statement::value(int column) const {
    sqlite3_value *const value = cell(column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_value_blob(value));
        return QVariant(QByteArray(data, sqlite3_value_bytes(value)));
    }
    default:
        return QVariant(text(value));
    }
}

qint64 StoreContainer::Statement::key(int column) const {
    sqlite3_value *const value = cell(column);
    if (sqlite3_value_type(value) == SQLITE_INTEGER) {
        return sqlite3_value_int64(value);
    }
    return this->value(column).toLongLong();
}

QVariant StoreContainer::Statement::field(Kind kind, int column) const {
    // Each value is made by its own QVariant constructor, not through its
    // meta type: a home load makes tens of thousands.
    sqlite3_value *const value = cell(column);
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL) {
        return {};
    }
    if (type == SQLITE_INTEGER) {
        const qint64 number = sqlite3_value_int64(value);
        switch (kind) {
        case Kind::Int64:
            return QVariant(qlonglong(number));
        case Kind::Bool:
            return QVariant(number != 0);
        case Kind::Date:
            return QVariant(QDateTime::fromMSecsSinceEpoch(number, Qt::UTC));
        case Kind::Double:
            return QVariant(double(number));
        case Kind::Uuid:
        case Kind::Text:
        case Kind::Bytes:
            break;
        }
    } else if (type == SQLITE_FLOAT && kind == Kind::Double) {
        return QVariant(sqlite3_value_double(value));
    } else if (type == SQLITE_TEXT && kind == Kind::Text) {
        return QVariant(text(value));
    } else if (type == SQLITE_TEXT && kind == Kind::Uuid) {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
        const int size = sqlite3_value_bytes(value);
        if (bytes) {
            if (const std::optional<QUuid> uuid = canonicalUuid(bytes, size)) {
                return QVariant(*uuid);
            }
            if (isAscii(bytes, size)) {
                return QVariant(QUuid::fromString(QLatin1StringView(bytes, size)));
            }
        }
    }
    return Values::fromColumn(kind, this->value(column));
}

void StoreContainer::createTables(bool checkIntegrity) {
    const auto run = [this](const QString &sql) {
        execute(sql, {}, StoreError::Kind::Open);
    };
    // A file that is not a database fails here, on its first read.
    run(QStringLiteral("PRAGMA journal_mode=WAL"));
    if (checkIntegrity) {
        // Checked before anything is written to it.
        QSqlQuery check = execute(QStringLiteral("PRAGMA quick_check"), {}, StoreError::Kind::Open);
        QStringList problems;
        while (check.next() && problems.size() < 5) {
            problems.append(check.value(0).toString());
        }
        check.finish();
        if (problems != QStringList{QStringLiteral("ok")}) {
            throw StoreError(StoreError::Kind::Damaged, problems.join(QStringLiteral("; ")));
        }
    }
    run(QStringLiteral("PRAGMA foreign_keys=ON"));
    run(QStringLiteral("PRAGMA synchronous=NORMAL"));
    {
        QSqlQuery tables = execute(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"),
                                   {}, StoreError::Kind::Open);
        m_isNew = tables.next() && tables.value(0).toLongLong() == 0;
    }

    QList<TablePlan> plans;
    for (const auto accessor : m_schema.entities) {
        plans.append(planOf(accessor()));
    }

    const auto storedVersion = [this] {
        auto version = execute(QStringLiteral("PRAGMA user_version"), {}, StoreError::Kind::Open);
        return version.next() ? version.value(0).toInt() : 0;
    };
    // A file that fits (the usual case) is only read: no write lock is taken.
    bool fits = storedVersion() >= m_schema.version;
    for (int i = 0; fits && i < plans.size(); ++i) {
        fits = !bringUpToDate(plans[i], false);
    }
    if (fits) {
        settleIdentity();
        return;
    }

    // Every change is one transaction: a file is either brought up to date
    // completely or left as it was and refused. The write lock is taken first
    // and the file read again under it, so two containers opening one file
    // never change its tables at the same time.
    run(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const TablePlan &plan : plans) {
            bringUpToDate(plan, true);
        }
        // A file of a newer schema that fits keeps its number.
        if (storedVersion() < m_schema.version) {
            run(QStringLiteral("PRAGMA user_version=%1").arg(m_schema.version));
        }
        run(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            run(QStringLiteral("ROLLBACK"));
        } catch (const StoreError &) {
            // Nothing left to roll back: the failure above is what counts.
        }
        throw;
    }
    settleIdentity();
}

void StoreContainer::settleIdentity() {
    const QString read = QStringLiteral("SELECT \"identity\" FROM %1 LIMIT 1").arg(quoted(identityTable));
    const auto stored = [&]() -> QString {
        QSqlQuery present = execute(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                                   "AND name = ?"),
                                    {identityTable}, StoreError::Kind::Open);
        if (!present.next() || present.value(0).toLongLong() == 0) {
            return {};
        }
        present.finish();
        QSqlQuery row = execute(read, {}, StoreError::Kind::Open);
        return row.next() ? row.value(0).toString() : QString();
    };
    m_identity = stored();
    if (!m_identity.isEmpty()) {
        return;
    }
    // Given under the write lock, after reading again: two containers opening
    // one file agree on one identity.
    try {
        execute(QStringLiteral("BEGIN IMMEDIATE"), {}, StoreError::Kind::Open);
        try {
            m_identity = stored();
            if (m_identity.isEmpty()) {
                execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"identity\" TEXT NOT NULL)")
                            .arg(quoted(identityTable)),
                        {}, StoreError::Kind::Open);
                const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
                execute(QStringLiteral("INSERT INTO %1 (\"identity\") VALUES (?)").arg(quoted(identityTable)),
                        {made}, StoreError::Kind::Open);
                execute(QStringLiteral("COMMIT"), {}, StoreError::Kind::Open);
                m_identity = made;
            } else {
                execute(QStringLiteral("COMMIT"), {}, StoreError::Kind::Open);
            }
        } catch (const StoreError &) {
            m_identity.clear();
            execute(QStringLiteral("ROLLBACK"), {}, StoreError::Kind::Open);
            throw;
        }
    } catch (const StoreError &error) {
        // A file that cannot be written still opens; it just has no identity.
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Store"),
                    QStringLiteral("The store could not be given an identity: ") + error.detail());
    }
}

StoreContainer::TablePlan StoreContainer::planOf(const EntityDescriptor &entity) const {
    TablePlan plan;
    plan.table = entity.name();
    for (int i = 0; i < entity.attributes().size(); ++i) {
        const auto &attribute = entity.attributes()[i];
        if (attribute.flags & External) {
            plan.sideTables.append(entity.sideTable(i));
            continue;
        }
        ColumnPlan column;
        column.name = attribute.column;
        column.type = Values::sqlType(attribute.kind);
        column.notNull = !attribute.optional;
        column.unique = attribute.flags & Unique;
        column.fillValue = fillLiteral(attribute.kind);
        plan.columns.append(column);
        if (attribute.flags & Folded) {
            ColumnPlan folded;
            folded.name = entity.foldedColumn(i);
            folded.type = QStringLiteral("TEXT");
            folded.foldedFrom = attribute.column;
            plan.columns.append(folded);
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
                throw StoreError(StoreError::Kind::Open, entity.name() + QStringLiteral(".") + relation.name +
                                                             QStringLiteral(" needs an inverse to-one"));
            }
            continue;
        }
        const bool cascade = inverse >= 0 && relation.target().relations()[inverse].toMany() &&
                             relation.target().relations()[inverse].deleteRule == DeleteRule::Cascade;
        ColumnPlan column;
        column.name = relation.column();
        column.type = QStringLiteral("INTEGER");
        column.references = QStringLiteral("REFERENCES %1(pk) ON DELETE %2")
                                .arg(quoted(relation.target().name()),
                                     cascade ? QStringLiteral("CASCADE") : QStringLiteral("SET NULL"));
        plan.columns.append(column);
        plan.indexes.append({entity.name() + QStringLiteral("__") + relation.column(), {relation.column()}});
    }
    for (const auto &index : entity.indexes()) {
        QStringList columns;
        for (const auto &name : index) {
            columns.append(entity.attributes()[entity.requireAttribute(name)].column);
        }
        plan.indexes.append({entity.name() + QStringLiteral("__") + index.join(u'_'), columns});
    }
    return plan;
}

bool StoreContainer::bringUpToDate(const TablePlan &plan, bool change) {
    const auto run = [this](const QString &sql) {
        execute(sql, {}, StoreError::Kind::Open);
    };
    const auto refuse = [&plan](const QString &why) {
        throw StoreError(StoreError::Kind::Open, plan.table + QStringLiteral(": ") + why);
    };
    const QString table = quoted(plan.table);

    // What the file holds: columns by name, then indexes.
    QHash<QString, StoredColumn> stored;
    {
        auto info = execute(QStringLiteral("PRAGMA table_info(%1)").arg(table), {}, StoreError::Kind::Open);
        while (info.next()) {
            stored.insert(info.value(1).toString(),
                          {info.value(2).toString().toUpper(), info.value(3).toInt() != 0,
                           !info.value(4).isNull(), info.value(5).toInt() != 0});
        }
    }

    if (stored.isEmpty()) {
        if (!change) {
            return true;
        }
        // AUTOINCREMENT: a key is never reused, so an identity map elsewhere never
        // mistakes a new record for a deleted one.
        QStringList columns{QStringLiteral("pk INTEGER PRIMARY KEY AUTOINCREMENT")};
        for (const ColumnPlan &column : plan.columns) {
            QString definition = quoted(column.name) + QLatin1Char(' ') + column.type;
            if (column.notNull) {
                definition += QStringLiteral(" NOT NULL");
            }
            if (column.unique) {
                definition += QStringLiteral(" UNIQUE");
            }
            if (!column.references.isEmpty()) {
                definition += QLatin1Char(' ') + column.references;
            }
            columns.append(definition);
        }
        run(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(QStringLiteral(", "))));
    } else {
        const auto key = stored.constFind(QStringLiteral("pk"));
        if (key == stored.constEnd() || !key->primaryKey || key->type != QStringLiteral("INTEGER")) {
            refuse(QStringLiteral("no integer primary key \"pk\""));
        }
        QSet<QString> wanted{QStringLiteral("pk")};
        bool hasRows = false;
        {
            auto rows = execute(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(table), {},
                                StoreError::Kind::Open);
            hasRows = rows.next() && rows.value(0).toBool();
        }
        for (const ColumnPlan &column : plan.columns) {
            wanted.insert(column.name);
            const auto found = stored.constFind(column.name);
            if (found != stored.constEnd()) {
                if (found->type != column.type) {
                    refuse(column.name + QStringLiteral(" holds ") + found->type + QStringLiteral(", not ") +
                           column.type);
                }
                if (found->notNull && !column.notNull) {
                    refuse(column.name + QStringLiteral(" cannot be empty in this file"));
                }
                continue;
            }
            // A column added to existing rows: a required one takes the empty
            // value of its kind; kinds whose empty value is stored as NULL (UUID,
            // date) cannot be given one, so rows without it cannot be brought up
            // to date. A unique column gets its unique index below.
            if (!change) {
                return true;
            }
            QString definition = quoted(column.name) + QLatin1Char(' ') + column.type;
            if (column.notNull) {
                if (column.fillValue.isEmpty() && hasRows) {
                    refuse(QStringLiteral("rows have no value for the new required column ") + column.name);
                }
                definition += QStringLiteral(" NOT NULL");
                if (!column.fillValue.isEmpty()) {
                    definition += QStringLiteral(" DEFAULT ") + column.fillValue;
                }
            }
            if (!column.references.isEmpty()) {
                definition += QLatin1Char(' ') + column.references;
            }
            run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, definition));
            if (!column.foldedFrom.isEmpty() && hasRows) {
                fillFolded(plan.table, column.foldedFrom, column.name);
            }
        }
        // A column of a later schema is left alone unless it would make every insert fail.
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
            if (!wanted.contains(it.key()) && it->notNull && !it->hasDefault) {
                refuse(QStringLiteral("the unknown column ") + it.key() + QStringLiteral(" must be filled"));
            }
        }
    }

    for (const QString &side : plan.sideTables) {
        bool exists = false;
        {
            auto found = execute(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                 {side}, StoreError::Kind::Open);
            exists = found.next();
        }
        if (exists) {
            continue;
        }
        if (!change) {
            return true;
        }
        run(QStringLiteral("CREATE TABLE %1 (owner INTEGER PRIMARY KEY REFERENCES %2(pk) ON DELETE CASCADE, "
                           "data BLOB)")
                .arg(quoted(side), table));
    }

    // Indexes: the named ones by name; a unique column needs a unique index on
    // exactly that column, whatever its name (UNIQUE in a column makes one of SQLite's own).
    QSet<QString> indexNames;
    QList<QStringList> uniqueIndexes;
    {
        QList<QString> uniqueNames;
        {
            auto list = execute(QStringLiteral("PRAGMA index_list(%1)").arg(table), {}, StoreError::Kind::Open);
            while (list.next()) {
                indexNames.insert(list.value(1).toString());
                if (list.value(2).toInt() != 0) {
                    uniqueNames.append(list.value(1).toString());
                }
            }
        }
        for (const QString &name : uniqueNames) {
            QStringList columns;
            auto info = execute(QStringLiteral("PRAGMA index_info(%1)").arg(quoted(name)), {},
                                StoreError::Kind::Open);
            while (info.next()) {
                columns.append(info.value(2).toString());
            }
            uniqueIndexes.append(columns);
        }
    }
    for (const ColumnPlan &column : plan.columns) {
        if (!column.unique || uniqueIndexes.contains(QStringList{column.name})) {
            continue;
        }
        if (!change) {
            return true;
        }
        const QString name = plan.table + QStringLiteral("__") + column.name + QStringLiteral("__unique");
        try {
            run(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2(%3)").arg(quoted(name), table, quoted(column.name)));
        } catch (const StoreError &error) {
            // A library written before this column was unique may hold the same value twice.
            // Its rows stay readable; lookups by this column do not depend on the index.
            Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Store"),
                        plan.table + QStringLiteral(".") + column.name +
                            QStringLiteral(" holds repeated values; kept without a unique index"));
        }
    }
    for (const IndexPlan &index : plan.indexes) {
        if (indexNames.contains(index.name)) {
            continue;
        }
        if (!change) {
            return true;
        }
        QStringList columns;
        for (const QString &column : index.columns) {
            columns.append(quoted(column));
        }
        run(QStringLiteral("CREATE INDEX %1 ON %2(%3)")
                .arg(quoted(index.name), table, columns.join(QStringLiteral(", "))));
    }
    return change;
}

void StoreContainer::fillFolded(const QString &table, const QString &source, const QString &target) {
    QList<std::pair<qint64, QString>> rows;
    {
        auto query = execute(QStringLiteral("SELECT pk, %1 FROM %2").arg(quoted(source), quoted(table)), {},
                             StoreError::Kind::Open);
        while (query.next()) {
            rows.append({query.value(0).toLongLong(), query.value(1).toString()});
        }
    }
    const QString update =
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE pk = ?").arg(quoted(table), quoted(target));
    for (const auto &[pk, text] : rows) {
        execute(update, {Values::folded(text), pk}, StoreError::Kind::Open);
    }
}
