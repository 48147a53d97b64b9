/*
 * Exercises a typed key-value store kept in a JSON file, and its in-memory sibling where only the
 * shared interface matters. Most file tests set values through one store, open another on the same
 * path and compare what that one reads. Writing happens on another thread, so a test that looks at
 * the file itself calls flush() first. Each file test works in its own temporary directory.
 */
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/defaults/MemoryDefaults.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// storedType is the type expected when the value is read back, which can differ from the type that
// went in: plainInt is set as an int and returns as LongLong.
struct TypedCase {
    const char *key;
    QVariant value;
    QMetaType::Type storedType;
};

const QList<TypedCase> &typedCases() {
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: passing through one would give
    // ...992. The 3.0 must come back as a double although it is whole. The byte array states its
    // length of 3 because its first byte is zero and would otherwise end the C string.
    static const QList<TypedCase> cases = {
        {"int", QVariant::fromValue<qint64>(42), QMetaType::LongLong},
        {"bigInt", QVariant::fromValue<qint64>(9007199254740993LL), QMetaType::LongLong},
        {"plainInt", QVariant(7), QMetaType::LongLong},
        {"text42", QVariant(QStringLiteral("42")), QMetaType::QString},
        {"emptyText", QVariant(QString()), QMetaType::QString},
        {"flag", QVariant(true), QMetaType::Bool},
        {"ratio", QVariant(0.1), QMetaType::Double},
        {"wholeDouble", QVariant(3.0), QMetaType::Double},
        {"bytes", QVariant(QByteArray("\x00\xff\x10", 3)), QMetaType::QByteArray},
        {"list", QVariant(QVariantList{QVariant::fromValue<qint64>(1), QStringLiteral("1"), false}),
         QMetaType::QVariantList},
        {"dict", QVariant(QVariantMap{{"n", QVariant::fromValue<qint64>(5)}, {"d", 5.5}, {"s", QStringLiteral("x")}}),
         QMetaType::QVariantMap},
    };
    return cases;
}

} // namespace

TEST(JsonFileDefaults, EveryValueKeepsItsTypeAcrossAReload) {
    QTemporaryDir dir;
    // The nested directory does not exist yet, so the store has to create it before it can write.
    const QString path = dir.filePath(QStringLiteral("nested/defaults.json"));
    {
        // The inner scope destroys the first store before the second is opened, so the values can
        // reach the second only through the file.
        JsonFileDefaults defaults(path);
        for (const auto &c : typedCases()) {
            ASSERT_TRUE(defaults.set(QString::fromLatin1(c.key), c.value)) << c.key;
        }
    }
    JsonFileDefaults reloaded(path);
    for (const auto &c : typedCases()) {
        const QVariant value = reloaded.value(QString::fromLatin1(c.key));
        // The type is checked on its own because QVariant's == can call numbers of different types
        // equal, such as an int 7 and a qint64 7.
        EXPECT_EQ(value.typeId(), int(c.storedType)) << c.key;
        // The comparison is with the normalized form, not the original value, since setting may
        // widen a type. Every row must therefore be one that normalized() accepts, or the
        // dereference has nothing to read.
        EXPECT_EQ(value, *Defaults::normalized(c.value)) << c.key;
    }
    // Equal counts show that the reload neither lost a key nor added one of its own.
    EXPECT_EQ(reloaded.keys().size(), typedCases().size());
}

// Settings hold private data: the file is the owner's only, whatever the
// umask, also when an earlier version left it readable by others.
TEST(JsonFileDefaults, TheFileIsTheOwnersOnly) {
    // With a mask of 022 a plainly created file would be readable by group and others, so the
    // tighter result has to come from the store. The mask belongs to the whole process, which is
    // why the old one is kept and put back at the end.
    const mode_t previous = ::umask(022);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Corvane/defaults.json"));
    JsonFileDefaults defaults(path);
    defaults.set(QStringLiteral("user_email"), QStringLiteral("ada@example.com"));
    // set() may return before the file exists, so permissions can be inspected only after flush().
    defaults.flush();
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(QFile::permissions(dir.filePath(QStringLiteral("Corvane"))) & QFile::ReadOther, QFile::Permissions());
    // Loosening the permissions by hand and then changing a value shows that they are tightened on
    // a later write too, and not just when the file is created.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther | QFile::ReadGroup);
    defaults.set(QStringLiteral("user_name"), QStringLiteral("Ada"));
    defaults.flush();
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    ::umask(previous);
}

// The file is written off the caller's thread: however quick the changes, the
// file ends with the last, and a store opened on it in the same process reads it.
TEST(JsonFileDefaults, TheFileEndsWithTheLastChange) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    JsonFileDefaults defaults(path);
    for (int n = 0; n < 200; ++n) {
        defaults.set(QStringLiteral("n"), n);
    }
    defaults.set(QStringLiteral("last"), QStringLiteral("kept"));
    // The first store is still open and has not been flushed, yet the second must read 199, the
    // last of the values 0 to 199.
    EXPECT_EQ(JsonFileDefaults(path).integer(QStringLiteral("n")), 199);
    // QFile goes round the store and sees just what is on disk, so the pending write has to be
    // finished first.
    defaults.flush();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("kept"));
}

// An exit does not cut off a change made just before it, also in the app's own
// store, which is never destroyed. (No writer thread runs here before the fork.)
TEST(JsonFileDefaults, AChangeJustBeforeExitIsInTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("exit/defaults.json"));
    // The statement runs in a child process, so the parent can learn the value only from the file.
    // std::exit neither deletes the heap-allocated store nor unwinds the stack, so the write
    // cannot rely on the store's destructor, and the child does not remove the temporary directory
    // the parent reads next.
    EXPECT_EXIT(
        {
            auto *store = new JsonFileDefaults(path);
            store->set(QStringLiteral("quit_with"), QStringLiteral("Ctrl+Q"));
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(JsonFileDefaults(path).string(QStringLiteral("quit_with")), QStringLiteral("Ctrl+Q"));
}

TEST(Defaults, TypedReadsDoNotConvertBetweenTypes) {
    MemoryDefaults defaults;
    defaults.set(QStringLiteral("text"), QStringLiteral("42"));
    defaults.set(QStringLiteral("number"), 42);
    defaults.set(QStringLiteral("yes"), QStringLiteral("true"));
    EXPECT_FALSE(defaults.integer(QStringLiteral("text")).has_value());
    EXPECT_EQ(defaults.integer(QStringLiteral("number")), 42);
    EXPECT_FALSE(defaults.string(QStringLiteral("number")).has_value());
    // Even a widening that loses nothing, 42 to 42.0, is refused: the stored type decides which
    // accessor answers.
    EXPECT_FALSE(defaults.doubleValue(QStringLiteral("number")).has_value());
    // boolValue() returns a plain bool, so a value of the wrong type and a missing key both read
    // as false. The text "true" is not parsed.
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("yes")));
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("missing")));
    // A date has no stored form: set() reports failure and leaves the key absent.
    EXPECT_FALSE(defaults.set(QStringLiteral("unsupported"), QVariant(QDateTime::currentDateTime())));
    EXPECT_FALSE(defaults.contains(QStringLiteral("unsupported")));
}

TEST(JsonFileDefaults, RemoveAndSetInvalidDeleteAndPersist) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    JsonFileDefaults defaults(path);
    QSignalSpy changed(&defaults, &Defaults::changed);
    defaults.set(QStringLiteral("a"), 1);
    defaults.set(QStringLiteral("b"), 2);
    defaults.remove(QStringLiteral("a"));
    defaults.set(QStringLiteral("b"), QVariant());
    defaults.remove(QStringLiteral("never-there"));
    // Two sets, one removal and one set to an invalid value, which deletes, make four signals.
    // Removing a key that was not there changes nothing and emits none.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_TRUE(JsonFileDefaults(path).keys().isEmpty());
}

TEST(JsonFileDefaults, ACorruptFileStartsEmptyInsteadOfFailing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text is valid JSON, and its entries are judged one by one. "good" holds its integer as
    // text under a type tag, "bad" has the tag but text that is no number, and "odd" is not an
    // object. The last two are dropped without costing the first.
    file.write(R"({"good": {"t": "int", "v": "5"}, "bad": {"t": "int", "v": "five"}, "odd": 3})");
    file.close();
    JsonFileDefaults defaults(path);
    EXPECT_EQ(defaults.integer(QStringLiteral("good")), 5);
    EXPECT_FALSE(defaults.contains(QStringLiteral("bad")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("odd")));
}
