#pragma once

#include "platform/store/Predicate.h"

#include <QString>
#include <optional>

// Which notes a library list shows, turned into a store fetch over Note.
//
//   NoteLibraryQuery query;
//   query.search = text;
//   query.tag = QStringLiteral("Work");
//   QList<Note *> page = context.fetch<Note>(query.fetchDescriptor(30, 0));
//
// `audioOnly` and `textOnly` are not part of the fetch; the caller applies
// them to the fetched notes.
struct NoteLibraryQuery {
    QString search;             // title contains it, ignoring case and accents; empty: no search
    bool pinnedOnly = false;    // only pinned notes (not in the trash)
    std::optional<QString> tag; // only notes with exactly this tag name (not in the trash)
    bool trashed = false;       // the trash instead of the library
    bool audioOnly = false;
    bool textOnly = false;

    // Notes in the trash whose title matches `search`.
    Store::Predicate trashPredicate() const;
    // Notes not in the trash matching `pinnedOnly`, `tag` and `search`.
    Store::Predicate libraryPredicate() const;
    // The predicate for `trashed`, newest edit first (then newest timestamp),
    // at most `limit` notes (all when absent) after skipping `offset`.
    Store::FetchDescriptor fetchDescriptor(std::optional<qint64> limit, qint64 offset) const;
};
