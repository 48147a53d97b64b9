#pragma once

#include "library/Craft.h"
#include "library/LibrarySchema.h"
#include "library/Note.h"
#include "library/NoteAttachment.h"
#include "library/NoteTask.h"
#include "library/wire/FetchNoteDTO.h"
#include "platform/async/ManualClock.h"
#include "platform/store/Store.h"
#include "sync/NoteSyncStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

// A fresh account library in a temporary folder, a context on it, a manual
// clock and builders for server notes as the backend sends them.
class SyncStoreTest : public ::testing::Test {
protected:
    static inline const QString untitled = QStringLiteral("Untitled Note");
    static QDateTime utc(const char *text) {
        return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    }

    QString libraryPath() const { return m_dir.filePath(QStringLiteral("Accounts/42/Library.store")); }
    QSharedPointer<StoreContainer> open() const {
        return StoreContainer::open(libraryPath(), LibrarySchema::accountSchema());
    }

    // A server note with every required key and the given overrides
    // (a null value in `overrides` sends null).
    static QJsonObject serverNote(qint64 id, const QJsonObject &overrides = {}) {
        QJsonObject note{
            {QStringLiteral("id"), id},
            {QStringLiteral("title"), QStringLiteral("Note %1").arg(id)},
            {QStringLiteral("text"), QStringLiteral("Text %1").arg(id)},
            {QStringLiteral("summary"), QStringLiteral("Summary %1").arg(id)},
            {QStringLiteral("status"), QStringLiteral("COMPLETED")},
            {QStringLiteral("createdAt"), QStringLiteral("2026-01-02T10:00:00.250Z")},
            {QStringLiteral("updatedAt"), QStringLiteral("2026-01-03T10:00:00.500Z")},
            {QStringLiteral("isPinned"), false},
            {QStringLiteral("isLocked"), false},
            {QStringLiteral("noteType"), QStringLiteral("AUDIO")},
        };
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            note.insert(it.key(), it.value());
        }
        return note;
    }
    static QList<FetchNoteDTO> page(const QList<QJsonObject> &notes) {
        QList<FetchNoteDTO> items;
        for (const auto &note : notes) {
            items.append(FetchNoteDTO::fromJson(note));
        }
        return items;
    }

    // Upserts through a fresh context and store, as each sync path does.
    void upsert(const QList<QJsonObject> &notes) {
        StoreContext context(m_container);
        NoteSyncStore store(context, untitled, clock);
        store.upsert(page(notes));
    }
    // The stored notes with that server id, read through a fresh context.
    QList<Note *> stored(StoreContext &context, qint64 serverId) const {
        return context.fetch<Note>(Store::FetchDescriptor(
            Store::Predicate::equals(QStringLiteral("serverNoteId"), QString::number(serverId))));
    }
    Note *only(StoreContext &context, qint64 serverId) const {
        const auto notes = stored(context, serverId);
        EXPECT_EQ(notes.size(), 1) << "server id " << serverId;
        return notes.value(0);
    }
    // Runs raw SQL on the library file through a connection of its own.
    void sql(const QString &statement) const {
        const QString name = QStringLiteral("raw-%1").arg(QUuid::createUuid().toString());
        {
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(libraryPath());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }
    qint64 noteRows() const {
        StoreContext context(m_container);
        return context.fetchCount<Note>();
    }

    QTemporaryDir m_dir;
    ManualClock clock{QDateTime(QDate(2026, 2, 1), QTime(12, 0), Qt::UTC)};
    QSharedPointer<StoreContainer> m_container = open();
};
