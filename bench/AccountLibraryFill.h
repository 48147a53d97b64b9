#pragma once

// The account library the home benchmarks read: 10,000 notes. A quarter have
// audio (every hundredth of those still waiting for its upload), every
// twentieth is pinned, every tenth trashed, every fifth tagged "Work"; one
// task per 50 notes.

#include "library/LibrarySchema.h"
#include "library/Note.h"
#include "library/NoteTask.h"
#include "platform/store/Store.h"

#include <QDateTime>
#include <QUuid>

inline QSharedPointer<StoreContainer> makeBenchAccountLibrary(const QString &path) {
    auto container = StoreContainer::open(path, LibrarySchema::accountSchema());
    StoreContext context(container);
    const auto base = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    for (int i = 0; i < 10'000; ++i) {
        auto *note = new Note;
        note->setId(QUuid::createUuid());
        note->setTitle(QStringLiteral("Meeting %1 – Réunion d’équipe").arg(i));
        note->setTimestamp(base.addSecs(i));
        note->setLastEdited(base.addSecs((i * 7919) % 10'000));
        note->setText(QString(400, QLatin1Char('t')));
        if (i % 4 == 0) {
            note->setAudioLength(60 + i % 600);
            if (i % 100 == 0) {
                note->setLocalAudioPath(QStringLiteral("/audio/%1.m4a").arg(i));
            } else {
                note->setServerNoteId(QString::number(i));
                note->setServerAudioUrl(QStringLiteral("https://files.example/%1.m4a").arg(i));
            }
        }
        note->setIsPinned(i % 20 == 0);
        note->setIsTrashed(i % 10 == 3 ? std::optional<bool>(true) : std::nullopt);
        if (i % 5 == 1) {
            note->setTagName(QStringLiteral("Work"));
        }
        context.insert(note);
        if (i % 50 == 0) {
            auto *task = new NoteTask;
            task->setId(QUuid::createUuid());
            task->setTitle(QStringLiteral("Follow up %1").arg(i));
            task->setTimestamp(base.addSecs(i));
            note->appendTask(task);
        }
    }
    context.save();
    return container;
}

// The account library of the home-load benchmarks: 10,000 notes, all synced
// (or, with `uploadsWaiting`, every hundredth audio note still waiting for its
// upload), a quarter with audio, every twentieth pinned, every tenth trashed;
// one task per note, 10,000 in all.
inline QSharedPointer<StoreContainer> makeBenchTaskLibrary(const QString &path, bool uploadsWaiting) {
    auto container = StoreContainer::open(path, LibrarySchema::accountSchema());
    StoreContext context(container);
    const auto base = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    for (int i = 0; i < 10'000; ++i) {
        auto *note = new Note;
        note->setId(QUuid::createUuid());
        note->setTitle(QStringLiteral("Meeting %1 – Réunion d’équipe").arg(i));
        note->setTimestamp(base.addSecs(i));
        note->setLastEdited(base.addSecs((i * 7919) % 10'000));
        note->setText(QString(400, QLatin1Char('t')));
        const bool waiting = uploadsWaiting && i % 400 == 0;
        if (!waiting) {
            note->setServerNoteId(QString::number(i));
        }
        if (i % 4 == 0) {
            note->setAudioLength(60 + i % 600);
            if (waiting) {
                note->setLocalAudioPath(QStringLiteral("/audio/%1.m4a").arg(i));
            } else {
                note->setServerAudioUrl(QStringLiteral("https://files.example/%1.m4a").arg(i));
            }
        }
        note->setIsPinned(i % 20 == 0);
        note->setIsTrashed(i % 10 == 3 ? std::optional<bool>(true) : std::nullopt);
        context.insert(note);
        auto *task = new NoteTask;
        task->setId(QUuid::createUuid());
        task->setTitle(QStringLiteral("Follow up %1").arg(i));
        task->setTimestamp(base.addSecs((i * 3571) % 10'000));
        note->appendTask(task);
    }
    context.save();
    return container;
}
