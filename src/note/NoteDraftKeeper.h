#pragma once

#include "home/HomeViewModel.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <optional>

class Defaults;
class Note;
class Sleeper;

struct NoteDraftKeeperDependencies {
    // Where kept drafts survive a restart; the home model's session defaults when null.
    Defaults *defaults = nullptr;
    // The busy wait's and the coalesced writes' sleeps; the system sleeper when null.
    Sleeper *sleeper = nullptr;
    // Anything with isOnline and isOnlineChanged(bool); the shared monitor when null.
    QObject *connectivity = nullptr;
};

// What the user typed into a note's title and body, kept per account and
// note until the backend has accepted it. A save that is refused (model
// busy), fails (offline, server error) or outlives its screen keeps the draft:
// it is sent again when the home model turns idle (after a refusal) or the
// network comes back (after a failure), and the note screen seeds its fields
// from it when the note is opened again. Only the fields the user edited are
// taken from the draft; the others are read from the note when the request
// goes out, so a newer value synced meanwhile is not overwritten. Lives as a
// child of its home model (one account). Main thread.
//
// The drafts are kept with the account's data, under its per-account key
// "note_drafts" (removed with the account), each under the note's server id
// ("server:<id>"), which a library downloaded afresh gives the same note, or
// for a note never uploaded under its local id ("local:<UUID>"). Drafts kept
// from an earlier run or session are sent again once the library is open. A
// draft whose note is not in the library yet waits for it; once a refresh has
// brought the library up to date without it, its note is gone and so is the
// draft. Drafts an earlier version kept under "mac.note.drafts.<account>"
// are taken over once.
//
// Edits are written to the defaults coalesced, at most once per
// writeInterval: a crash loses at most the typing of that last interval.
// Leaving a note, a refused session, the app quitting and the keeper going
// away write at once.
class NoteDraftKeeper : public QObject {
    Q_OBJECT
public:
    enum class Status { editing, saving, refused, offline, failed };
    Q_ENUM(Status)

    struct Draft {
        QString title;
        QString text;
        bool titleEdited = false;
        bool textEdited = false;
        // The note could be read and changed when the user typed this (a
        // locked note that was unlocked then): the save goes out even after
        // the unlock was forgotten.
        bool editAllowed = false;
        Status status = Status::editing;
        // Grows with every edit; tells a save whether it sent the latest text.
        quint64 revision = 0;
        // The note's server id when it had one (what the draft is kept under).
        std::optional<QString> serverNoteID;
    };

    // How one save attempt ended.
    enum class Outcome { saved, unchanged, refused, offline, failed, notAllowed, gone, alreadySaving };

    static constexpr int busyWaitLimit = 40;
    static constexpr std::chrono::milliseconds busyWaitStep{250};
    // The most typing a crash can lose.
    static constexpr std::chrono::milliseconds writeInterval{300};
    // The per-account item (DefaultsSessionStore::noteDraftsItem) and the
    // global key an earlier version kept each account's drafts under.
    static inline const QString legacyKeyPrefix = QStringLiteral("mac.note.drafts.");

    NoteDraftKeeper(HomeViewModel &home, NoteDraftKeeperDependencies dependencies, QObject *parent = nullptr);
    ~NoteDraftKeeper() override;

    // The keeper of `home`, made as its child with `dependencies` (the app's
    // collaborators when none are given) on first use.
    static NoteDraftKeeper &of(HomeViewModel &home);
    static NoteDraftKeeper &of(HomeViewModel &home, const NoteDraftKeeperDependencies &dependencies);
    static void setDefaultDependencies(NoteDraftKeeperDependencies dependencies);

    std::optional<Draft> draft(const QUuid &noteID) const;
    // A kept draft whose last save did not go through.
    bool isUnsaved(const QUuid &noteID) const;
    // Edits the backend has not taken yet (typed, on their way, refused or failed).
    int unsentCount() const { return int(m_drafts.size()); }
    // Whether one of them is on its way: being typed (its save follows the
    // pause) or being sent (waiting out a busy model or a slow service included).
    bool isSending() const;

    // Records an edit of the title and/or the body; `allowed` is whether the
    // note may be changed right now (readable).
    void edit(Note *note, const std::optional<QString> &title, const std::optional<QString> &text, bool allowed);
    // Sends the draft of the note (after waiting while the model is busy).
    QCoro::Task<Outcome> save(QUuid noteID);
    // Starts save() from the event loop, without waiting for it.
    void saveSoon(const QUuid &noteID);
    // Sends again every kept draft whose last attempt ended in one of `statuses`.
    void retry(const QSet<Status> &statuses);
    // Writes what is not written yet at once.
    void flush();

Q_SIGNALS:
    void draftChanged(const QUuid &noteID);

private:
    QString storageKey() const;
    QString legacyKey() const;
    void load();
    // Matches the kept drafts not matched to a note yet with the library's
    // notes; with `dropMissing`, those whose note is not there are dropped.
    void resolveKept(bool dropMissing);
    // Marks the drafts for writing; written after writeInterval, or by flush().
    void persist();
    QCoro::Task<void> writeLater();
    void write();
    void setStatus(const QUuid &noteID, Status status);
    Note *noteFor(const QUuid &noteID) const;
    // Where a draft is kept: its note's server id when it has one, else its local id.
    QString storedKeyFor(const QUuid &noteID, const Draft &draft) const;

private Q_SLOTS:
    void onOnlineChanged(bool online);

private:
    HomeViewModel &m_home;
    NoteDraftKeeperDependencies m_deps;
    // Fixed at the start: the home model's account does not change.
    QString m_storageKey;
    QString m_legacyKey;
    QHash<QUuid, Draft> m_drafts;
    QHash<QUuid, QPointer<Note>> m_notes;
    // Stored drafts whose note the library does not hold (yet), as stored.
    QVariantMap m_unmatched;
    QSet<QUuid> m_saving;
    QSet<QUuid> m_again;
    bool m_dirty = false;
    bool m_writeScheduled = false;
};
