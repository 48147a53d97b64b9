#pragma once

#include "home/HomeViewModel.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class Defaults;
class Note;
class Sleeper;

struct NoteDraftKeeperDependencies {
    // Where kept drafts survive a restart; the standard defaults when null.
    Defaults *defaults = nullptr;
    // The busy wait's sleeps; the system sleeper when null.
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
    };

    // How one save attempt ended.
    enum class Outcome { saved, unchanged, refused, offline, failed, notAllowed, gone, alreadySaving };

    static constexpr int busyWaitLimit = 40;
    static constexpr std::chrono::milliseconds busyWaitStep{250};
    static inline const QString defaultsKeyPrefix = QStringLiteral("mac.note.drafts.");

    NoteDraftKeeper(HomeViewModel &home, NoteDraftKeeperDependencies dependencies, QObject *parent = nullptr);
    ~NoteDraftKeeper() override;

    // The keeper of `home`, made as its child with the app's collaborators on first use.
    static NoteDraftKeeper &of(HomeViewModel &home);
    static void setDefaultDependencies(NoteDraftKeeperDependencies dependencies);

    std::optional<Draft> draft(const QUuid &noteID) const;
    // A kept draft whose last save did not go through.
    bool isUnsaved(const QUuid &noteID) const;

    // Records an edit of the title and/or the body; `allowed` is whether the
    // note may be changed right now (readable).
    void edit(Note *note, const std::optional<QString> &title, const std::optional<QString> &text, bool allowed);
    // Sends the draft of the note (after waiting while the model is busy).
    QCoro::Task<Outcome> save(QUuid noteID);
    // Starts save() from the event loop, without waiting for it.
    void saveSoon(const QUuid &noteID);
    // Sends again every kept draft whose last attempt ended in one of `statuses`.
    void retry(const QSet<Status> &statuses);

Q_SIGNALS:
    void draftChanged(const QUuid &noteID);

private:
    QString storageKey() const;
    void load();
    void persist();
    void setStatus(const QUuid &noteID, Status status);
    Note *noteFor(const QUuid &noteID) const;

private Q_SLOTS:
    void onOnlineChanged(bool online);

private:
    HomeViewModel &m_home;
    NoteDraftKeeperDependencies m_deps;
    QHash<QUuid, Draft> m_drafts;
    QHash<QUuid, QPointer<Note>> m_notes;
    QSet<QUuid> m_saving;
    QSet<QUuid> m_again;
};
