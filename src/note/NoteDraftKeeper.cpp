/*
 * Keeps edits of notes until they are saved, and sends them through the home model. edit() records
 * a draft, and save() runs one loop per note that sends the values, then drops the draft or leaves
 * it with a status saying why it is still there. That status decides which event retries it: the
 * home model turning idle, the connection returning or a new start. Drafts read from the defaults
 * wait in m_unmatched until resolveKept() finds their note, and write() stores waiting and live
 * drafts together.
 */
#include "note/NoteDraftKeeper.h"

#include "account/DefaultsSessionStore.h"
#include "backend/NetworkError.h"
#include "home/HomeViewModel.h"
#include "library/Note.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppNotices.h"
#include "platform/core/Log.h"
#include "platform/defaults/Defaults.h"
#include "services/Connectivity.h"

#include <QCoreApplication>
#include <QVariantMap>
#include <memory>

namespace {

// Returned by reference so setDefaultDependencies() can replace it. A keeper takes its own copy
// when built, so a later change reaches only keepers made afterwards.
NoteDraftKeeperDependencies &keeperDefaultDependencies() {
    static NoteDraftKeeperDependencies deps;
    return deps;
}

// These names are stored with the drafts and compared when read back, so changing "offline" would
// make drafts kept as offline load as failed.
QString statusName(NoteDraftKeeper::Status status) {
    switch (status) {
    case NoteDraftKeeper::Status::editing:
        return QStringLiteral("editing");
    case NoteDraftKeeper::Status::saving:
        return QStringLiteral("saving");
    case NoteDraftKeeper::Status::refused:
        return QStringLiteral("refused");
    case NoteDraftKeeper::Status::offline:
        return QStringLiteral("offline");
    case NoteDraftKeeper::Status::failed:
        return QStringLiteral("failed");
    }
    return {};
}

bool keeperHasText(const std::optional<QString> &value) {
    return value && !value->isEmpty();
}

// The text of the body may be sent: a note without audio, outside the trash.
bool bodyEditable(const Note &note) {
    // One sign of audio is enough: a note of length 0 with a server URL still counts as a
    // recording. An absent trash flag counts as not trashed.
    const bool audio =
        note.audioLength() > 0 || keeperHasText(note.localAudioPath()) || keeperHasText(note.serverAudioUrl());
    return !audio && !note.isTrashed().value_or(false);
}

// The prefix tells resolveKept() which id the rest of the key is. Both are part of the stored
// data: a key with neither prefix matches no note.
const QString serverKeyPrefix = QStringLiteral("server:");
const QString localKeyPrefix = QStringLiteral("local:");

QString localKey(const QUuid &noteID) {
    // One fixed spelling of the UUID, so that load() can compare keys as text.
    return localKeyPrefix + noteID.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QString> usableServerID(const std::optional<QString> &id) {
    // An empty id counts as none; otherwise all notes with an empty id would share the key
    // "server:".
    return id && !id->isEmpty() ? id : std::nullopt;
}

// Missing fields read as empty or false. A draft stored as editing, saving or refused comes back
// as failed, and only offline keeps its status.
NoteDraftKeeper::Draft draftFromStored(const QVariantMap &entry) {
    NoteDraftKeeper::Draft draft;
    draft.title = entry.value(QStringLiteral("title")).toString();
    draft.text = entry.value(QStringLiteral("text")).toString();
    draft.titleEdited = entry.value(QStringLiteral("titleEdited")).toBool();
    draft.textEdited = entry.value(QStringLiteral("textEdited")).toBool();
    draft.editAllowed = entry.value(QStringLiteral("editAllowed")).toBool();
    // Whatever it was doing, it did not reach the backend in that run.
    draft.status =
        entry.value(QStringLiteral("status")).toString() == statusName(NoteDraftKeeper::Status::offline)
            ? NoteDraftKeeper::Status::offline
            : NoteDraftKeeper::Status::failed;
    return draft;
}

QVariantMap storedFromDraft(const NoteDraftKeeper::Draft &draft) {
    return QVariantMap{{QStringLiteral("title"), draft.title},
                       {QStringLiteral("text"), draft.text},
                       {QStringLiteral("titleEdited"), draft.titleEdited},
                       {QStringLiteral("textEdited"), draft.textEdited},
                       {QStringLiteral("editAllowed"), draft.editAllowed},
                       {QStringLiteral("status"), statusName(draft.status)}};
}

// What one send did, shared between save() and the sender: whether performMutation() called it at
// all, and what it threw. save() needs both to tell a refusal from a failed send.
struct Attempt {
    bool ran = false;
    std::exception_ptr failure;
};

// The arguments are taken by value because the coroutine may still be suspended after the lambda
// that started it has returned.
QCoro::Task<void> sendRecorded(HomeViewModel *home, QPointer<Note> note, QString title, QString text,
                               bool pinned, std::shared_ptr<Attempt> attempt) {
    attempt->ran = true;
    try {
        auto sending = home->sendNoteUpdate(note.data(), title, text, HomeViewModel::TagChange::keep(),
                                            pinned, std::nullopt);
        co_await std::move(sending);
    } catch (...) {
        attempt->failure = std::current_exception();
        // Thrown on so that performMutation() sees the failure too; the recorded copy is for
        // save().
        throw;
    }
}

bool isOffline(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const NetworkError &) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace

NoteDraftKeeper::NoteDraftKeeper(HomeViewModel &home, NoteDraftKeeperDependencies dependencies,
                                 QObject *parent)
    : QObject(parent), m_home(home), m_deps(dependencies) {
    // Dependencies left null get their defaults here, before load(), which already reads the
    // defaults and may schedule a write.
    if (!m_deps.defaults) {
        m_deps.defaults = &m_home.sessionDefaults();
    }
    if (!m_deps.sleeper) {
        m_deps.sleeper = &SystemSleeper::shared();
    }
    if (!m_deps.connectivity) {
        m_deps.connectivity = &Connectivity::shared();
    }
    // The account is read once, so the keys stay those of the account the keeper was built for.
    const std::optional<qint64> account = m_home.accountID();
    m_storageKey = DefaultsSessionStore::accountKey(account, DefaultsSessionStore::noteDraftsItem);
    m_legacyKey = legacyKeyPrefix + (account ? QString::number(*account) : QStringLiteral("none"));
    load();
    connect(&m_home, &HomeViewModel::idleChanged, this, [this] {
        if (m_home.isIdle()) {
            // Refused drafts are those the home model did not let through, so its turning idle is
            // the moment to try them again.
            retry({Status::refused});
        }
    });
    // A connection by name is checked only at run time: after renaming the signal or the slot this
    // still compiles but no longer connects.
    connect(m_deps.connectivity, SIGNAL(isOnlineChanged(bool)), this, SLOT(onOnlineChanged(bool)));
    // A note a refresh brings in may be the one a kept draft is waiting for;
    // one still missing after a completed refresh is gone.
    connect(&m_home, &HomeViewModel::notesChanged, this, [this] { resolveKept(false); });
    connect(&m_home, &HomeViewModel::lastSyncedChanged, this, [this] { resolveKept(true); });
    // Whatever ends the session or the app finds the drafts written.
    for (const QString &notice : {AppNotices::TokenRefreshRefused, AppNotices::SessionEnding}) {
        AppNotices::instance().observe(notice, this, [this](const QVariantMap &) { flush(); });
    }
    if (QCoreApplication *application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &NoteDraftKeeper::flush);
    }
    // Drafts an earlier run or session could not send go out now that the library is open.
    if (!m_drafts.isEmpty()) {
        // The drafts are picked when the event loop runs this, so one edited in the meantime has
        // status editing and is left out.
        QMetaObject::invokeMethod(
            this,
            [this] {
                retry({Status::refused, Status::offline, Status::failed});
            },
            Qt::QueuedConnection);
    }
}

NoteDraftKeeper::~NoteDraftKeeper() {
    // A delayed write still pending finds the keeper gone and does nothing, so the last changes
    // are written here.
    flush();
}

NoteDraftKeeper &NoteDraftKeeper::of(HomeViewModel &home) {
    return of(home, keeperDefaultDependencies());
}

// One keeper per home model, found again as its direct child and owned by it. When one exists the
// dependencies passed are ignored. Two keepers for the same account would overwrite each other's
// drafts under the same key.
NoteDraftKeeper &NoteDraftKeeper::of(HomeViewModel &home, const NoteDraftKeeperDependencies &dependencies) {
    if (auto *kept = home.findChild<NoteDraftKeeper *>(QString(), Qt::FindDirectChildrenOnly)) {
        return *kept;
    }
    return *new NoteDraftKeeper(home, dependencies, &home);
}

void NoteDraftKeeper::setDefaultDependencies(NoteDraftKeeperDependencies dependencies) {
    keeperDefaultDependencies() = dependencies;
}

std::optional<NoteDraftKeeper::Draft> NoteDraftKeeper::draft(const QUuid &noteID) const {
    const auto found = m_drafts.constFind(noteID);
    if (found == m_drafts.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

// False also for a note without a draft, and for one still being typed or sent; those two states
// are what isSending() reports.
bool NoteDraftKeeper::isUnsaved(const QUuid &noteID) const {
    const auto found = m_drafts.constFind(noteID);
    return found != m_drafts.constEnd() &&
           (found->status == Status::refused || found->status == Status::offline ||
            found->status == Status::failed);
}

bool NoteDraftKeeper::isSending() const {
    return std::any_of(m_drafts.cbegin(), m_drafts.cend(), [](const Draft &draft) {
        return draft.status == Status::saving || draft.status == Status::editing;
    });
}

void NoteDraftKeeper::edit(Note *note, const std::optional<QString> &title,
                           const std::optional<QString> &text, bool allowed) {
    if (!note || (!title && !text)) {
        return;
    }
    const QUuid id = note->id();
    // Creates the draft at the first edit. The part not edited is refreshed from the note at each
    // call, so the draft holds a full title and text.
    Draft &draft = m_drafts[id];
    if (!draft.titleEdited) {
        draft.title = note->title();
    }
    if (!draft.textEdited) {
        draft.text = note->text();
    }
    if (title) {
        draft.title = *title;
        draft.titleEdited = true;
    }
    if (text) {
        draft.text = *text;
        draft.textEdited = true;
    }
    // Permission once given lasts as long as the draft, so an edit made while allowed can still be
    // sent after the note is locked again.
    draft.editAllowed = draft.editAllowed || allowed;
    draft.serverNoteID = usableServerID(note->serverNoteId());
    // save() compares this number before and after sending to learn whether the draft changed
    // meanwhile.
    ++draft.revision;
    // A running save keeps its status; when it succeeds and finds a newer revision, it sets
    // editing itself.
    if (draft.status != Status::saving) {
        draft.status = Status::editing;
    }
    m_notes.insert(id, note);
    persist();
    Q_EMIT draftChanged(id);
}

void NoteDraftKeeper::saveSoon(const QUuid &noteID) {
    // Started from the event loop: the caller may be a page going away in
    // the middle of its window's update.
    QMetaObject::invokeMethod(
        this,
        [this, noteID] {
            // A QCoro task starts at once and runs on after its task object is dropped, so the
            // result can be ignored here.
            auto saving = save(noteID);
            Q_UNUSED(saving);
        },
        Qt::QueuedConnection);
}

void NoteDraftKeeper::retry(const QSet<Status> &statuses) {
    QList<QUuid> due;
    for (auto it = m_drafts.constBegin(); it != m_drafts.constEnd(); ++it) {
        if (statuses.contains(it->status)) {
            due.append(it.key());
        }
    }
    for (const QUuid &id : due) {
        saveSoon(id);
    }
}

void NoteDraftKeeper::onOnlineChanged(bool online) {
    if (online) {
        // Refused drafts are left out: they wait for the home model, not for the connection.
        retry({Status::offline, Status::failed});
    }
}

// Sends one note's draft, going round again when it changed and another save was asked for
// meanwhile. Say revision 3 is being sent, the user types (revision 4) and save() is called: that
// call only marks m_again and returns alreadySaving. Once 3 is saved the draft stays, since its
// revision differs, and the next round sends 4. Sends for one note thus never overlap.
QCoro::Task<NoteDraftKeeper::Outcome> NoteDraftKeeper::save(QUuid noteID) {
    if (m_saving.contains(noteID)) {
        m_again.insert(noteID);
        co_return Outcome::alreadySaving;
    }
    if (!m_drafts.contains(noteID)) {
        co_return Outcome::unchanged;
    }
    // The keeper and the home model can each go during a wait, so each is checked afterwards.
    LifetimeGuard alive(this);
    QPointer<HomeViewModel> home(&m_home);
    m_saving.insert(noteID);
    Outcome outcome = Outcome::unchanged;
    for (;;) {
        // Cleared before the values are read, as this round will pick up whatever was typed until
        // then.
        m_again.remove(noteID);
        setStatus(noteID, Status::saving);

        // A busy model is waited for a while; the values are read afterwards.
        int waits = 0;
        // After busyWaitLimit waits the send is tried even if the model is still busy. If it is
        // turned away, the draft becomes refused and is retried when the model turns idle.
        while (home && !home->isIdle() && waits < busyWaitLimit) {
            auto sleeping = m_deps.sleeper->sleep(busyWaitStep);
            co_await std::move(sleeping);
            if (!alive) {
                co_return Outcome::gone;
            }
            ++waits;
        }
        if (!home || !m_drafts.contains(noteID)) {
            outcome = Outcome::unchanged;
            break;
        }
        // A copy, because m_drafts can change while the send is awaited; its revision records what
        // was sent.
        const Draft draft = m_drafts.value(noteID);
        Note *note = noteFor(noteID);
        if (!note) {
            // The note is gone from the library: nothing is left to save it into.
            m_drafts.remove(noteID);
            persist();
            Q_EMIT draftChanged(noteID);
            outcome = Outcome::gone;
            break;
        }
        QString title = note->title();
        // A blank title is not sent: "  Plan " goes out as "Plan", while "   " keeps the note's
        // own title.
        if (draft.titleEdited && !draft.title.trimmed().isEmpty()) {
            title = draft.title.trimmed();
        }
        // Both values are sent even when one was edited; an edited text gives way to the note's
        // own when the body may not be changed.
        const QString text = draft.textEdited && bodyEditable(*note) ? draft.text : note->text();
        // An edit that was undone, or that amounts to the note's present values, ends here without
        // a send.
        if (title == note->title() && text == note->text()) {
            if (m_drafts.value(noteID).revision == draft.revision) {
                m_drafts.remove(noteID);
                persist();
                Q_EMIT draftChanged(noteID);
            } else {
                setStatus(noteID, Status::editing);
            }
            outcome = Outcome::unchanged;
        } else if (note->isLocked().value_or(false) && !draft.editAllowed &&
                   home->unlockedNoteID() != std::optional<QUuid>(noteID)) {
            // A locked note needs an allowed edit or has to be the one now unlocked. The draft is
            // kept and tried again when the home model next turns idle.
            setStatus(noteID, Status::refused);
            outcome = Outcome::notAllowed;
        } else {
            auto attempt = std::make_shared<Attempt>();
            QPointer<Note> target(note);
            // Title and text are all that should change, so the present pin state is sent along
            // with them.
            const bool pinned = note->isPinned();
            auto guarded = home->performMutation([home, target, title, text, pinned, attempt]() {
                return sendRecorded(home.data(), target, title, text, pinned, attempt);
            });
            const bool done = co_await std::move(guarded);
            // With the keeper gone, no member may be touched, not even to clear the marks in
            // m_saving.
            if (!alive) {
                co_return Outcome::gone;
            }
            // The home model never called the sender, so nothing was sent and the draft waits for
            // it to turn idle.
            if (!attempt->ran) {
                setStatus(noteID, Status::refused);
                outcome = Outcome::refused;
            } else if (done) {
                // Dropped only if it is still the revision that was sent. Newer typing stays as an
                // editing draft, although the outcome of this round is saved.
                if (m_drafts.contains(noteID) && m_drafts.value(noteID).revision == draft.revision) {
                    m_drafts.remove(noteID);
                    persist();
                    Q_EMIT draftChanged(noteID);
                } else {
                    setStatus(noteID, Status::editing);
                }
                outcome = Outcome::saved;
            } else if (isOffline(attempt->failure)) {
                setStatus(noteID, Status::offline);
                outcome = Outcome::offline;
            } else {
                setStatus(noteID, Status::failed);
                outcome = Outcome::failed;
            }
        }
        // A save asked for while this one ran goes out now when the draft
        // changed meanwhile and the way is clear.
        const bool clear = outcome == Outcome::saved || outcome == Outcome::unchanged;
        // After a refusal or a failure the loop ends even if another save was asked for; the next
        // attempt comes from retry() or a new call.
        if (!(clear && m_again.contains(noteID) && m_drafts.contains(noteID))) {
            break;
        }
    }
    m_again.remove(noteID);
    // Without this, later saves of the note would all return alreadySaving.
    m_saving.remove(noteID);
    co_return outcome;
}

void NoteDraftKeeper::setStatus(const QUuid &noteID, Status status) {
    auto found = m_drafts.find(noteID);
    if (found == m_drafts.end() || found->status == status) {
        return;
    }
    found->status = status;
    // Saving is a passing state and would load as failed anyway, so it does not cause a write of
    // its own.
    if (status != Status::saving) {
        persist();
    }
    Q_EMIT draftChanged(noteID);
}

Note *NoteDraftKeeper::noteFor(const QUuid &noteID) const {
    // The held pointer turns null when its note object is destroyed; the library is then asked by
    // id.
    if (Note *held = m_notes.value(noteID)) {
        return held;
    }
    try {
        return m_home.library().noteWithID(noteID);
    } catch (...) {
        return nullptr;
    }
}

QString NoteDraftKeeper::storageKey() const {
    return m_storageKey;
}

QString NoteDraftKeeper::legacyKey() const {
    return m_legacyKey;
}

QString NoteDraftKeeper::storedKeyFor(const QUuid &noteID, const Draft &draft) const {
    std::optional<QString> serverID = draft.serverNoteID;
    if (const QPointer<Note> held = m_notes.value(noteID)) {
        // A note uploaded since the edit is kept under its server id from now on.
        if (const std::optional<QString> uploaded = usableServerID(held->serverNoteId())) {
            serverID = uploaded;
        }
    }
    // A note with server id 42 is kept as "server:42", one never uploaded under "local:" and its
    // UUID. The id stored in the draft serves when no note object is held.
    return serverID ? serverKeyPrefix + *serverID : localKey(noteID);
}

void NoteDraftKeeper::load() {
    QVariantMap stored = m_deps.defaults->dictionary(storageKey()).value_or(QVariantMap());
    // An earlier version kept them under the notes' local ids, outside the account's keys.
    const std::optional<QVariantMap> legacy = m_deps.defaults->dictionary(legacyKey());
    if (legacy) {
        for (auto it = legacy->constBegin(); it != legacy->constEnd(); ++it) {
            const QUuid id(it.key());
            // Keys that are no UUID are skipped, and an entry already kept under the current key
            // wins over the older one.
            if (!id.isNull() && !stored.contains(localKey(id))) {
                stored.insert(localKey(id), it.value());
            }
        }
    }
    // Everything read starts out unmatched; resolveKept() moves over the drafts whose note is
    // already in the library.
    m_unmatched = stored;
    resolveKept(false);
    if (legacy) {
        // Written at once and before the old key is removed, so the drafts are in at least one
        // place throughout.
        write();
        m_deps.defaults->remove(legacyKey());
    }
}

// Goes through the waiting drafts and turns those whose note is found into live ones. With
// dropMissing, a draft whose note was looked up without error and not found is discarded; without
// it, such a draft goes on waiting.
void NoteDraftKeeper::resolveKept(bool dropMissing) {
    if (m_unmatched.isEmpty()) {
        return;
    }
    bool changed = false;
    QList<QUuid> matched;
    for (auto it = m_unmatched.begin(); it != m_unmatched.end();) {
        // A reference into the map entry, so it must not be used once the entry is erased below.
        const QString &key = it.key();
        Note *note = nullptr;
        bool readable = true;
        try {
            if (key.startsWith(serverKeyPrefix)) {
                note = m_home.library().noteWithServerID(key.mid(serverKeyPrefix.size()));
            } else if (key.startsWith(localKeyPrefix)) {
                const QUuid id(key.mid(localKeyPrefix.size()));
                note = id.isNull() ? nullptr : m_home.library().noteWithID(id);
            }
        } catch (const std::exception &) {
            readable = false; // asked again later
        }
        if (note && m_drafts.contains(note->id())) {
            // Typed again in this run before the kept one was matched: the newer one stands.
            it = m_unmatched.erase(it);
            changed = true;
        } else if (note) {
            Draft draft = draftFromStored(it.value().toMap());
            draft.serverNoteID = usableServerID(note->serverNoteId());
            m_drafts.insert(note->id(), draft);
            m_notes.insert(note->id(), note);
            matched.append(note->id());
            it = m_unmatched.erase(it);
            changed = true;
        } else if (dropMissing && readable && !note) {
            Log::tagged(
                QStringLiteral("⚠️"), QStringLiteral("Drafts"),
                QStringLiteral("A kept draft's note is no longer in the library; the draft goes with it"));
            it = m_unmatched.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed) {
        persist();
    }
    // Announced after the loop, when both maps are settled, so a listener calling back into the
    // keeper cannot disturb the iteration.
    for (const QUuid &id : matched) {
        Q_EMIT draftChanged(id);
    }
}

// Gathers changes into one write: the first starts a wait of writeInterval, and those during it
// only mark the drafts dirty. Further typing does not prolong the wait, so steady typing cannot
// put the write off.
void NoteDraftKeeper::persist() {
    m_dirty = true;
    if (m_writeScheduled) {
        return;
    }
    m_writeScheduled = true;
    auto writing = writeLater();
    Q_UNUSED(writing);
}

QCoro::Task<void> NoteDraftKeeper::writeLater() {
    LifetimeGuard alive(this);
    try {
        auto sleeping = m_deps.sleeper->sleep(writeInterval);
        co_await std::move(sleeping);
    } catch (...) {
        // A wait ended early: written now all the same.
    }
    if (!alive) {
        co_return;
    }
    // Cleared so that the next change starts a new wait. If flush() was called during this one and
    // nothing changed since, the call below writes nothing.
    m_writeScheduled = false;
    flush();
}

void NoteDraftKeeper::flush() {
    if (m_dirty) {
        write();
    }
}

void NoteDraftKeeper::write() {
    m_dirty = false;
    // Starts from the unmatched drafts: the whole stored value is replaced, so leaving them out
    // would lose those whose note has not appeared yet. A live draft under the same key takes
    // precedence.
    QVariantMap stored = m_unmatched;
    for (auto it = m_drafts.constBegin(); it != m_drafts.constEnd(); ++it) {
        stored.insert(storedKeyFor(it.key(), *it), storedFromDraft(*it));
    }
    // With no drafts left the key is removed instead of storing an empty map.
    if (stored.isEmpty()) {
        m_deps.defaults->remove(storageKey());
    } else {
        m_deps.defaults->set(storageKey(), stored);
    }
}
