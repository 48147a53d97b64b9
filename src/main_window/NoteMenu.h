#pragma once

#include "backend/TagItem.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <optional>

class Note;

// The actions of one note, as its context menu and the card's More actions
// menu list them: Restore and Delete Permanently… for a trashed note, Unlock
// note for a locked one that is not unlocked for viewing, else the full menu
// (retry of a waiting upload, star, lock, regeneration, AI crafts, tag, copy,
// share, move to trash). Built afresh each time a menu opens.
class NoteMenu {
public:
    // What the menu reads of the window model.
    struct State {
        bool busy = false; // a refresh or another change runs
        std::optional<QUuid> unlockedNoteID;
        QList<TagItem> tags;
        bool tagsEnabled = false;
        bool regenerating = false; // a regeneration of this note runs
    };

    struct Entry {
        enum class Kind { action, separator, submenu };
        Kind kind = Kind::action;
        // What a click runs: "retryUpload", "togglePinned", "toggleLock",
        // "regenerateTitle", "regenerateSummary", "aiCrafts", "tagNone",
        // "tag" (with tagID), "copyText", "share", "moveToTrash", "restore",
        // "deletePermanently", "unlock"; the submenu is "tagMenu".
        QString action;
        QString text;
        QString symbol;
        bool enabled = true;
        bool destructive = false;
        qint64 tagID = 0;
        QList<Entry> items; // submenu only

        // {kind, action, text, symbol, enabled, destructive, tagID, items}.
        QVariantMap toVariant() const;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    enum class Form { trashed, locked, full };

    static Form form(const Note &note, const State &state);
    static QList<Entry> entries(const Note &note, const State &state);
    static QVariantList toVariant(const QList<Entry> &entries);
};
