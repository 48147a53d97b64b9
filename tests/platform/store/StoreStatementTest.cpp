/*
 * Checks StoreContainer::Statement against a real SQLite file: that it reads values as Qt's own
 * driver does, runs each statement once per use, and turns a step that fails part way into a
 * StoreError. The tests write through the container, then walk the rows with next() and read
 * columns with value(), key() and field(). Several run the same SQL twice, because a statement is
 * kept after its first use and the second use takes another path. The fixture gives each test a
 * new store in a temporary folder.
 */
#include "TestEntities.h"
#include "platform/store/Store.h"
#include "platform/store/StoreValues.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Store;

namespace {

// A readable account of a variant for failure messages.
std::string describe(const QVariant &value) {
    // Validity comes first, because an invalid variant has no type name to print.
    if (!value.isValid()) {
        return "invalid";
    }
    QString text = QString::fromLatin1(value.typeName()) +
                   (value.isNull() ? QStringLiteral(" null ") : QStringLiteral(" "));
    // Bytes are shown as hex, since they need not be text. Both branches stop at 40 bytes or
    // characters, so the 200,000-character sample does not flood a failure message.
    if (value.typeId() == QMetaType::QByteArray) {
        text += QString::fromLatin1(value.toByteArray().left(40).toHex());
    } else {
        text += value.toString().left(40);
    }
    return text.toStdString();
}

// Same type, same nullness and the same value, down to a null string or array
// against an empty one.
void expectSame(const QVariant &expected, const QVariant &actual, const std::string &what) {
    // The trace is added to each failure below, so a bare mismatch of two booleans still names the
    // sample and both values.
    SCOPED_TRACE(what + ": expected " + describe(expected) + ", got " + describe(actual));
    EXPECT_EQ(expected.isValid(), actual.isValid());
    EXPECT_EQ(expected.typeId(), actual.typeId());
    EXPECT_EQ(expected.isNull(), actual.isNull());
    // Equality alone is too weak: Qt takes a null QString and an empty one as equal, and compares
    // numbers of different types by value. The checks around it close those gaps.
    EXPECT_TRUE(expected == actual);
    if (expected.typeId() == QMetaType::QString) {
        EXPECT_EQ(expected.toString().isNull(), actual.toString().isNull());
        EXPECT_EQ(expected.toString().size(), actual.toString().size());
    }
    if (expected.typeId() == QMetaType::QByteArray) {
        EXPECT_EQ(expected.toByteArray().isNull(), actual.toByteArray().isNull());
    }
}

class StoreStatementTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("Library.store")); }

    QTemporaryDir m_dir;
    // The order of the members matters. The folder must exist before path() is used here, and
    // members are destroyed in reverse, so the container lets go of its file before the folder is
    // deleted.
    QSharedPointer<StoreContainer> m_container = StoreContainer::open(path(), testSchema());
};

// Every storage class and the awkward values of each, read through the
// store's statement and through Qt's own driver on a second connection: the
// raw value, the key and every kind of field must come out the same.
TEST_F(StoreStatementTest, RowsReadAsQtsDriverReadsThem) {
    struct Case {
        const char *name;
        QString sqlValue; // an SQL expression: each row's value is stored as the expression gives it
    };
    const QString largeText = QStringLiteral("long ").repeated(40'000);
    // The near-UUIDs sit at the edges of a hex digit check: '/' and ':' are the characters just
    // outside 0 to 9, '@' and '`' come just before 'A' and 'a', and 'g' follows 'f'. A range that
    // is off by one would accept them. The CAST samples store bytes as text that is not proper
    // UTF-8 or that a decoder may treat specially, such as FF, or C3 followed by 28, which is no
    // continuation byte.
    const QList<Case> cases{
        {"null", QStringLiteral("NULL")},
        {"empty text", QStringLiteral("''")},
        {"ascii text", QStringLiteral("'Follow up 42'")},
        {"large text", QLatin1Char('\'') + largeText + QLatin1Char('\'')},
        {"large non-ascii text",
         QStringLiteral("'%1'").arg(QStringLiteral("Réunion d’équipe 🎙 ").repeated(5'000))},
        {"non-ascii text", QStringLiteral("'Réunion d’équipe — 会议 🎙'")},
        {"text with a NUL inside", QStringLiteral("'a' || char(0) || 'b'")},
        {"invalid UTF-8", QStringLiteral("CAST(X'41FF42C328' AS TEXT)")},
        {"encoded surrogate", QStringLiteral("CAST(X'EDA080' AS TEXT)")},
        {"noncharacter U+FFFE", QStringLiteral("CAST(X'EFBFBE' AS TEXT)")},
        {"byte order mark", QStringLiteral("CAST(X'EFBBBF41' AS TEXT)")},
        {"uuid", QStringLiteral("'6f1c2b9e-3a4d-4e5f-8a7b-1c2d3e4f5a6b'")},
        {"uuid in braces, upper case", QStringLiteral("'{6F1C2B9E-3A4D-4E5F-8A7B-1C2D3E4F5A6B}'")},
        {"uuid with a non-ascii letter", QStringLiteral("'6f1c2b9e-3a4d-4e5f-8a7b-1c2d3e4f5a6é'")},
        {"uuid with a letter past f", QStringLiteral("'6f1c2b9e-3a4d-4e5f-8a7b-1c2d3e4f5a6g'")},
        {"uuid with the signs beside the digits", QStringLiteral("':f1c2b9e-3a4d-4e5f-8a7b-1c2d3e4f5a6/'")},
        {"uuid with the signs beside the letters", QStringLiteral("'6f1c2b9e-3a4d-@e5f-8a7b-1c2d3e4f5a6`'")},
        {"uuid with a dash moved", QStringLiteral("'6f1c2b9e3-a4d-4e5f-8a7b-1c2d3e4f5a6b'")},
        {"uuid with one brace", QStringLiteral("'{6f1c2b9e-3a4d-4e5f-8a7b-1c2d3e4f5a6b'")},
        {"uuid without dashes", QStringLiteral("'6f1c2b9e3a4d4e5f8a7b1c2d3e4f5a6b'")},
        {"number as text", QStringLiteral("'12abc'")},
        {"zero", QStringLiteral("0")},
        {"one", QStringLiteral("1")},
        {"negative", QStringLiteral("-42")},
        {"largest integer", QStringLiteral("9223372036854775807")},
        {"smallest integer", QStringLiteral("-9223372036854775807 - 1")},
        {"milliseconds of a date", QStringLiteral("1700000000123")},
        {"real", QStringLiteral("2.5")},
        {"negative real", QStringLiteral("-0.1")},
        {"huge real", QStringLiteral("1e300")},
        {"empty blob", QStringLiteral("X''")},
        {"blob", QStringLiteral("X'00FF10'")},
        {"blob of a uuid's text", QStringLiteral("CAST('6f1c2b9e-3a4d-4e5f-8a7b-1c2d3e4f5a6b' AS BLOB)")},
        {"large blob", QStringLiteral("zeroblob(300000)")},
    };
    // An untyped column keeps each value in the storage class it came in.
    m_container->execute(QStringLiteral("CREATE TABLE Sample (pk INTEGER PRIMARY KEY, value)"), {},
                         StoreError::Kind::Save);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        // The value is put into the SQL itself, because a bound string would be stored as text and
        // not evaluated. The keys run from 1, so reading by pk gives the rows in the order of the
        // cases.
        m_container->execute(
            QStringLiteral("INSERT INTO Sample (pk, value) VALUES (?, %1)").arg(cases[i].sqlValue), {i + 1},
            StoreError::Kind::Save);
    }

    QList<QVariant> driverValues;
    {
        // The connection and its query live in this block because removeDatabase() below must find
        // neither in use.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("driver"));
        db.setDatabaseName(path());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // This has to be set before exec(). The rows are read once from front to back, so the
        // driver need not keep them.
        query.setForwardOnly(true);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT value FROM Sample ORDER BY pk")));
        while (query.next()) {
            driverValues.append(query.value(0));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("driver"));
    // The loop below uses one index for both lists, so a missing row has to stop the test here.
    ASSERT_EQ(driverValues.size(), cases.size());

    const QList<std::pair<Kind, const char *>> kinds{
        {Kind::Uuid, "uuid"},   {Kind::Text, "text"}, {Kind::Date, "date"},   {Kind::Double, "double"},
        {Kind::Int64, "int64"}, {Kind::Bool, "bool"}, {Kind::Bytes, "bytes"},
    };
    // This reads the same rows in the same order as the driver's query, so row i belongs to
    // cases[i] and driverValues[i].
    StoreContainer::Statement statement(*m_container, QStringLiteral("SELECT value FROM Sample ORDER BY pk"),
                                        {}, StoreError::Kind::Fetch);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const std::string name = cases[i].name;
        ASSERT_TRUE(statement.next()) << name;
        const QVariant &expected = driverValues[i];
        expectSame(expected, statement.value(0), name + ", raw value");
        // The key must follow Qt's conversion and not SQLite's: for the text '12abc' Qt gives 0,
        // where SQLite's own integer read would give 12.
        EXPECT_EQ(expected.toLongLong(), statement.key(0)) << name;
        for (const auto &[kind, kindName] : kinds) {
            // Each value is read as each kind, also where the two do not fit, such as a blob read
            // as a date. What Values::fromColumn makes of the driver's value is the measure for
            // field().
            expectSame(Values::fromColumn(kind, expected), statement.field(kind, 0),
                       name + ", as " + kindName);
        }
    }
    // The second call matters: SQLite starts a finished statement over when it is stepped again,
    // so the end has to be remembered.
    EXPECT_FALSE(statement.next());
    EXPECT_FALSE(statement.next());
}

// The driver runs a statement on its first row before the rows are read; a
// statement it ran to its end must not run again when its rows are asked for,
// neither when it is prepared nor when its kept statement is used again.
TEST_F(StoreStatementTest, EachStatementRunsOnceWhateverItsRows) {
    m_container->execute(QStringLiteral("CREATE TABLE Counter (pk INTEGER PRIMARY KEY, n INTEGER)"), {},
                         StoreError::Kind::Save);
    // The inner SELECT puts the rows in pk order before they are joined, as in "1,1,2,2". Over an
    // empty table group_concat still gives one row, holding NULL, so "no row" would mean that the
    // read itself went wrong.
    const auto stored = [this] {
        StoreContainer::Statement rows(
            *m_container, QStringLiteral("SELECT group_concat(n) FROM (SELECT n FROM Counter ORDER BY pk)"),
            {}, StoreError::Kind::Fetch);
        return rows.next() ? rows.value(0).toString() : QStringLiteral("no row");
    };
    struct Case {
        const char *name;
        QString sql;
        int uses;
        QList<QList<qint64>> rows; // the first column of each row read, by use
        QString storedAfter;
    };
    // The cases build on each other in one table, so their order matters. Two plain inserts take
    // keys 1 and 2, and the two returning ones give 3 and 4. Two updates then add 10 each, turning
    // 1,1,2,2 into 21,21,22,22, which the selects must leave as it is. An insert that ran twice
    // per use would show up as 1,1,1,1 after the first case.
    const QList<Case> cases{
        {"insert without rows",
         QStringLiteral("INSERT INTO Counter (n) VALUES (1)"),
         2,
         {{}, {}},
         QStringLiteral("1,1")},
        {"insert returning its key",
         QStringLiteral("INSERT INTO Counter (n) VALUES (2) RETURNING pk"),
         2,
         {{3}, {4}},
         QStringLiteral("1,1,2,2")},
        {"update of every row",
         QStringLiteral("UPDATE Counter SET n = n + 10"),
         2,
         {{}, {}},
         QStringLiteral("21,21,22,22")},
        {"select of no rows",
         QStringLiteral("SELECT n FROM Counter WHERE n < 0"),
         2,
         {{}, {}},
         QStringLiteral("21,21,22,22")},
        {"select of one row",
         QStringLiteral("SELECT n FROM Counter WHERE pk = 3"),
         2,
         {{22}, {22}},
         QStringLiteral("21,21,22,22")},
        {"select of every row",
         QStringLiteral("SELECT n FROM Counter ORDER BY pk"),
         2,
         {{21, 21, 22, 22}, {21, 21, 22, 22}},
         QStringLiteral("21,21,22,22")},
    };
    for (const Case &c : cases) {
        for (int use = 0; use < c.uses; ++use) { // prepared, then kept
            QList<qint64> rows;
            {
                // The statement ends with this block, before its next use and before stored()
                // reads the table.
                StoreContainer::Statement statement(*m_container, c.sql, {}, StoreError::Kind::Save);
                while (statement.next()) {
                    rows.append(statement.key(0));
                }
                // One more step past the end. For an insert or update a restart here would change
                // the table, which the stored values would show.
                EXPECT_FALSE(statement.next()) << c.name;
            }
            EXPECT_EQ(rows, c.rows[use]) << c.name << ", use " << use;
        }
        // Checked after both uses, so the expected text holds the effect of two runs.
        EXPECT_EQ(stored(), c.storedAfter) << c.name;
    }
}

} // namespace

// A step that fails after some rows (here SQLite's integer overflow on the
// third row) is a failed read: the two rows before it must not come back as
// the whole answer, and the kept statement still reads again afterwards.
TEST_F(StoreStatementTest, AStepFailingPartWayIsAFailureNotAShortAnswer) {
    m_container->execute(QStringLiteral("CREATE TABLE Numbers (pk INTEGER PRIMARY KEY)"), {}, StoreError::Kind::Save);
    for (int i = 0; i < 4; ++i) {
        // DEFAULT VALUES lets SQLite number the rows, here 1 to 4.
        m_container->execute(QStringLiteral("INSERT INTO Numbers DEFAULT VALUES"), {}, StoreError::Kind::Save);
    }
    // abs() of the smallest 64-bit integer has no 64-bit result, so SQLite raises an error, but
    // only in the row whose pk equals the bound number. Ordering by the primary key needs no
    // sorting beforehand, so the rows before it are handed out first.
    const QString sql = QStringLiteral(
        "SELECT CASE WHEN pk = ? THEN abs(-9223372036854775807 - 1) ELSE pk END FROM Numbers ORDER BY pk");
    for (int use = 0; use < 2; ++use) { // prepared, then kept
        // Declared outside the try block so that the rows read before the exception can still be
        // checked after it.
        QList<qint64> rows;
        try {
            StoreContainer::Statement statement(*m_container, sql, {3}, StoreError::Kind::Fetch);
            while (statement.next()) {
                rows.append(statement.key(0));
            }
            // Reached only if the loop ended without an exception, which would pass off two rows
            // as the full result.
            ADD_FAILURE() << "use " << use << ": the rows ended quietly after " << rows.size();
        } catch (const StoreError &error) {
            // The kind given to the statement when it was made is the one its error must carry,
            // also when the failure comes later, in next().
            EXPECT_EQ(error.kind(), StoreError::Kind::Fetch) << "use " << use;
        }
        EXPECT_EQ(rows, (QList<qint64>{1, 2})) << "use " << use;
    }
    // No row has pk 0, so the overflowing branch is not evaluated and the same SQL, which has just
    // failed twice, must now give all four rows. An error left over in the kept statement would
    // show here.
    StoreContainer::Statement whole(*m_container, sql, {0}, StoreError::Kind::Fetch);
    QList<qint64> rows;
    while (whole.next()) {
        rows.append(whole.key(0));
    }
    EXPECT_EQ(rows, (QList<qint64>{1, 2, 3, 4}));
}
