/*
 * Carries one recording from start through finish and save to discard, around a recorder that it
 * owns and whose phase decides which steps are open. start() keeps the import target, finish()
 * stops the recorder and tells the caller whether save() may follow, and save() awaits the file
 * and its import before the recorder is emptied. The notch flags and the panel follow along, so
 * that a recording that leaves the notch can still be shown. Both coroutines check after a wait
 * that the session still exists, and save() also compares a generation id that sign-out replaces.
 * Leftover files go through the same review, save and discard path, one after another.
 */
#include "RecordingSession.h"

#include "capture/MeetingConsentQuestion.h"
#include "capture/RecordingImporting.h"
#include "capture/RecordingPanel.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/audio/RecordingFiles.h"
#include "platform/core/AppNotices.h"
#include "platform/core/Log.h"
#include "platform/defaults/Defaults.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "services/AnalyticsEvent.h"
#include "services/AnalyticsManager.h"
#include "services/L10n.h"
#include "services/PrivacyConsentManager.h"

#include <QCoroSignal>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <utility>

namespace {

QString sessionText(const char *key, const char *english) {
    return L10n::text(QString::fromUtf8(key), QString::fromUtf8(english));
}

// Lets a caller that is no coroutine run save(). The pointer is checked before the call, and
// save() guards its own waits against the session's destruction.
QCoro::Task<void> saveDetached(QPointer<RecordingSession> session) {
    if (!session) {
        co_return;
    }
    QCoro::Task<bool> saving = session->save();
    co_await std::move(saving);
}

} // namespace

RecordingSession::RecordingSession(QObject *parent) : RecordingSession(Collaborators(), parent) {}

RecordingSession::RecordingSession(Collaborators collaborators, QObject *parent)
    : QObject(parent), m_collaborators(std::move(collaborators)), m_saveGeneration(QUuid::createUuid()) {
    // Only collaborators left unset are filled in, so a caller can replace one and keep the
    // defaults of the others.
    if (!m_collaborators.consentNeeded) {
        m_collaborators.consentNeeded = [] {
            return PrivacyConsentManager::shared().needsConsent();
        };
    }
    if (!m_collaborators.defaults) {
        m_collaborators.defaults = &JsonFileDefaults::standard();
    }
    if (!m_collaborators.analytics) {
        m_collaborators.analytics = &AnalyticsManager::shared();
    }
    // Needs the session's analytics settled just above: the recorder then reports to the same
    // manager unless it was given its own.
    if (!m_collaborators.recorder.analytics) {
        m_collaborators.recorder.analytics = m_collaborators.analytics;
    }
    m_recorder = new MicrophoneRecorder(m_collaborators.recorder, this);

    connect(m_recorder, &MicrophoneRecorder::changed, this, &RecordingSession::changed);
    connect(m_recorder, &MicrophoneRecorder::phaseChanged, this, &RecordingSession::phaseChanged);
    connect(m_recorder->meetingConsent(), &MeetingConsentQuestion::askingChanged, this,
            &RecordingSession::meetingQuestionChanged);
    // Every signal listed here is forwarded to changed(). isCapturing and isBusy have changed() as
    // their notifier, so a save that starts or ends refreshes isBusy through isSavingChanged.
    for (auto signal : {&RecordingSession::isSavingChanged, &RecordingSession::errorChanged,
                        &RecordingSession::titleChanged, &RecordingSession::needsConsentChanged,
                        &RecordingSession::savingInNotchChanged}) {
        connect(this, signal, this, &RecordingSession::changed);
    }
    // The cast gives null when there is no GUI application object, and then nothing is connected.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state != Qt::ApplicationActive) {
                        applicationDidResignActive();
                    }
                });
    }
}

RecordingSession::~RecordingSession() = default;

QString RecordingSession::finishResultName(FinishResult result) {
    switch (result) {
    case FinishResult::Saved:
        return QStringLiteral("saved");
    case FinishResult::NeedsConsent:
        return QStringLiteral("needsConsent");
    case FinishResult::Failed:
        return QStringLiteral("failed");
    case FinishResult::Nothing:
        break;
    }
    return QStringLiteral("nothing");
}

bool RecordingSession::isCapturing() const {
    const auto phase = m_recorder->phase();
    return phase == MicrophoneRecorder::Phase::Recording || phase == MicrophoneRecorder::Phase::Paused;
}

// Wider than isCapturing(): a stopped recording waiting in Review also counts as busy, so a new
// start cannot replace it before it is saved or discarded.
bool RecordingSession::isBusy() const {
    return m_recorder->phase() != MicrophoneRecorder::Phase::Ready || m_isSaving;
}

void RecordingSession::applicationDidResignActive() {
    if (isCapturing()) {
        surfaceRecorder();
    }
}

// Start ---------------------------------------------------------------------

QCoro::Task<void> RecordingSession::start(std::shared_ptr<RecordingImporting> home, bool surface,
                                          std::optional<RecordingMode> mode) {
    // A second start never touches the recording in hand; at most it brings the panel forward.
    if (isBusy()) {
        if (surface) {
            showPanel();
        }
        co_return;
    }
    if (!canStartCapture()) {
        setError(sessionText("mac.recording.error.dictationActive",
                      "Finish or discard your dictation before starting a recording."));
        co_return;
    }
    if (mode) {
        m_recorder->selectMode(*mode);
    }
    // Set before the wait, because the recorder may already be capturing, and may be finished by
    // the user, by the time start() resumes.
    m_home = std::move(home);
    setTitle(QString());
    setError(std::nullopt);
    m_surfacedInNotch = false;

    // The session can be destroyed while the recorder starts, so no member may be read after the
    // wait until this guard has been checked.
    LifetimeGuard alive(this);
    // Holds only for the length of the recorder's start; meetingQuestionChanged() reads it to tell
    // whether the question needs the panel.
    m_surfacingStart = surface;
    QCoro::Task<void> starting = m_recorder->start();
    co_await std::move(starting);
    if (!alive) {
        co_return;
    }
    m_surfacingStart = false;
    // Read and cleared in one step, so that the next start does not inherit the answer.
    const bool questionInPanel = std::exchange(m_questionInPanel, false);
    if (surface && isCapturing()) {
        surfaceRecorder();
        // The panel came forward only for the question. Once the notch has taken the recording it
        // is put away; without the notch it stays, since it now shows the recording.
        if (questionInPanel && m_inNotch) {
            orderPanelOut();
        }
        co_return;
    }
    // The start ended with no recording, so the panel that asked the question has nothing left to
    // show.
    if (questionInPanel && !m_recorder->hasRecording()) {
        orderPanelOut();
    }
    if (m_recorder->error()) {
        setError(m_recorder->error());
    }
}

// A meeting recording waits on its question; a start from outside the
// capture panel (the menu bar, a meeting prompt) has no other place that
// shows it, so the floating panel comes forward to ask it.
void RecordingSession::meetingQuestionChanged() {
    // The signal also fires when the asking ends, which needs no action here. The panel is then
    // ordered front directly, because showPanel() refuses while there is no recording.
    if (!m_surfacingStart || !m_recorder->meetingConsent()->asking()) {
        return;
    }
    m_questionInPanel = true;
    orderPanelFront();
}

// Surfaces ------------------------------------------------------------------

void RecordingSession::surfaceRecorder() {
    if (!m_recorder->hasRecording() || m_inNotch) {
        return;
    }
    // Only a running or paused recording is offered to the notch; one already in review goes
    // straight to the panel.
    if (isCapturing()) {
        QPointer<RecordingSession> self(this);
        // The fallback may be called long after this method returned, so it holds a guarded
        // pointer and does nothing once the session is gone or has left the notch. It does not
        // call hideFromNotch(), as the notch has already given the recording up.
        const bool shown = showInNotch([self] {
            if (!self || !self->m_inNotch) {
                return;
            }
            self->m_inNotch = false;
            self->setSavingInNotch(false);
            self->showPanel();
        });
        if (shown) {
            m_inNotch = true;
            // Unlike m_inNotch, this stays set after the recording leaves the notch, so finish()
            // and save() know to open the panel when the user still has something to decide.
            m_surfacedInNotch = true;
            return;
        }
    }
    showPanel();
}

void RecordingSession::showPanel() {
    if (!m_recorder->hasRecording()) {
        return;
    }
    orderPanelFront();
}

void RecordingSession::orderPanelFront() {
    if (!m_panel && makePanel) {
        m_panel = makePanel(*this);
    }
    if (!m_panel) {
        return;
    }
    // Placed only while hidden, so a panel that is already on screen is not moved by being raised
    // again.
    if (!m_panel->isVisible()) {
        m_panel->placePanel();
    }
    m_panel->orderFront();
}

void RecordingSession::orderPanelOut() {
    if (m_panel) {
        m_panel->orderOut();
    }
}

// Safe to call on any path, since it does nothing outside the notch. The flags are cleared before
// the hook runs, so a fallback called from within it finds m_inNotch false and does not open the
// panel.
void RecordingSession::leaveNotch() {
    if (!m_inNotch) {
        return;
    }
    m_inNotch = false;
    setSavingInNotch(false);
    hideFromNotch();
}

void RecordingSession::phaseChanged(MicrophoneRecorder::Phase phase) {
    // While finish() stops the recorder or a save shows in the notch, the phase leaves Recording
    // as planned, and those methods decide when the notch is left. This handler covers a capture
    // that ends in another way.
    if (!m_inNotch || m_finishing || m_savingInNotch) {
        return;
    }
    if (phase != MicrophoneRecorder::Phase::Recording && phase != MicrophoneRecorder::Phase::Paused) {
        leaveNotch();
    }
}

// Finish and save -----------------------------------------------------------

RecordingSession::FinishResult RecordingSession::finish() {
    if (m_isSaving) {
        return FinishResult::Failed;
    }
    // Keeps phaseChanged() from closing the notch during the stop, so that the same notch row can
    // go on to show the save.
    m_finishing = true;
    m_recorder->stop();
    m_recorder->stopPlayback();
    m_finishing = false;

    if (!m_recorder->fileURL()) {
        // The notch is kept if the recorder is still capturing after the stop, because it is then
        // still showing a live recording.
        if (!isCapturing()) {
            leaveNotch();
        }
        return FinishResult::Failed;
    }
    if (m_collaborators.consentNeeded()) {
        setNeedsConsent(true);
        if (!isCapturing()) {
            leaveNotch();
        }
        // The notch has just been left, so a recording that was shown there moves to the panel,
        // where it stays reachable while the consent is open.
        if (m_surfacedInNotch) {
            showPanel();
        }
        return FinishResult::NeedsConsent;
    }
    // Only marks the notch as saving. The import itself begins when the caller runs save(), which
    // leaves the notch on each of its ways out once it has begun.
    if (m_inNotch) {
        setSavingInNotch(true);
    }
    return FinishResult::Saved;
}

QCoro::Task<bool> RecordingSession::save() {
    if (m_isSaving) {
        co_return false;
    }
    // Needs a stopped recording with a file and a home to import into. Returning here leaves the
    // recorder untouched, so the recording is not lost.
    if (m_recorder->phase() != MicrophoneRecorder::Phase::Review || !m_recorder->fileURL() || !m_home) {
        leaveNotch();
        co_return false;
    }
    // Compared again after the waits: stopForSignOut() replaces the member, so a differing value
    // means that the account signed out in between.
    const QUuid generation = m_saveGeneration;
    m_recorder->stopPlayback();
    setIsSaving(true);
    setError(std::nullopt);
    LifetimeGuard alive(this);

    // The file may still be being completed after the stop.
    while (m_recorder->isFinishingFile()) {
        // The signal only wakes the loop, which then reads the state again; a change that leaves
        // the file unfinished simply waits once more.
        auto completing = qCoro(m_recorder, &MicrophoneRecorder::isFinishingFileChanged);
        co_await std::move(completing);
        if (!alive) {
            co_return false;
        }
    }
    // All conditions are tested a second time, since a sign-out during the wait resets m_home and
    // renews the generation even though a save is running.
    if (m_saveGeneration != generation || m_recorder->phase() != MicrophoneRecorder::Phase::Review ||
        !m_recorder->fileURL() || !m_home) {
        leaveNotch();
        setIsSaving(false);
        co_return false;
    }

    // A copy of the shared pointer keeps the home alive through the import and for reading its
    // error, even if m_home is reset meanwhile. Path and title are copied too, so an edit of the
    // title during the import does not reach it.
    std::shared_ptr<RecordingImporting> home = m_home;
    const QString path = *m_recorder->fileURL();
    const std::optional<QString> title = m_title;
    bool succeeded = false;
    try {
        QCoro::Task<bool> importing = home->importAudio(path, title);
        succeeded = co_await std::move(importing);
    } catch (const std::exception &) {
        // An import that throws is a failed import: the recording stays to
        // retry, and the session must not stay saving for ever.
        succeeded = false;
    }
    if (!alive) {
        co_return false;
    }

    if (m_saveGeneration != generation) {
        // Signed out meanwhile: the result belongs to no one now.
        leaveNotch();
        setIsSaving(false);
        co_return false;
    }
    // Must come before leaveNotch(), which clears m_savingInNotch and would leave this test false.
    if (succeeded && m_savingInNotch) {
        savedFromNotch();
    }
    leaveNotch();
    if (succeeded) {
        // The recorder lets go of its recording only after the import has succeeded; on failure it
        // is kept for a retry or an export.
        m_recorder->discard();
        orderPanelOut();
        m_home.reset();
        m_surfacedInNotch = false;
        AppNotices::instance().post(AppNotices::RemoteContentChanged);
        // Cleared before the next leftover is offered, because offerNextLeftover() returns at once
        // while isBusy() is true.
        setIsSaving(false);
        offerNextLeftover();
        co_return true;
    } else {
        // The home's own message wins over the general one. It is then cleared there, as the
        // session now shows it.
        setError(home->actionError().value_or(sessionText(
            "mac.recording.error.saveFailed", "Couldn’t save your recording. Retry or export the audio.")));
        home->clearActionError();
        if (m_surfacedInNotch) {
            showPanel();
        }
    }
    setIsSaving(false);
    co_return succeeded;
}

// The consent is stored before the save begins. save() does not ask for it, so this order is what
// keeps an import from running ahead of the recorded answer.
void RecordingSession::acceptConsentAndSave() {
    m_collaborators.defaults->set(PrivacyConsentManager::kAcceptedKey, true);
    setNeedsConsent(false);
    saveDetached(QPointer<RecordingSession>(this));
}

void RecordingSession::discard() {
    // A running import still needs the recording's file, so discarding waits until the save has
    // ended.
    if (m_isSaving) {
        return;
    }
    leaveNotch();
    // Tested before the recorder is emptied, so that a discard with nothing recorded is not
    // counted as a cancelled recording.
    if (m_recorder->hasRecording()) {
        m_collaborators.analytics->track(AnalyticsEvent::plain(AnalyticsEvent::Kind::RecordingCancelled));
    }
    m_recorder->discard();
    m_home.reset();
    setError(std::nullopt);
    setNeedsConsent(false);
    m_surfacedInNotch = false;
    orderPanelOut();
    offerNextLeftover();
}

void RecordingSession::stopForSignOut() {
    // Tells a save that is waiting to drop its result. m_isSaving is left alone here; the
    // interrupted save() clears it when it resumes.
    m_saveGeneration = QUuid::createUuid();
    // Ends the offering of leftovers too, so that none is saved into the home of the account that
    // signed out.
    m_leftoverHome.reset();
    leaveNotch();
    m_recorder->interrupt();
    m_home.reset();
    orderPanelOut();
    if (m_recorder->hasRecording()) {
        setError(sessionText("mac.recording.error.signedOut",
                      "Recording stopped because you signed out. Export or discard it before starting "
                      "another recording."));
    } else {
        setError(std::nullopt);
    }
}

// Leftovers -----------------------------------------------------------------

void RecordingSession::offerLeftoverRecordings(std::shared_ptr<RecordingImporting> home) {
    if (!home || isBusy()) {
        return;
    }
    m_leftoverHome = std::move(home);
    // Starts a new round: a leftover that was passed over in an earlier round may be offered
    // again.
    m_leftoversOffered.clear();
    offerNextLeftover();
}

bool RecordingSession::hasLeftoverRecordings() const {
    try {
        // Listing can throw; that counts as having none, so callers need no handling of their own.
        return !RecordingFiles::leftovers().isEmpty();
    } catch (const std::exception &) {
        return false;
    }
}

void RecordingSession::offerNextLeftover() {
    // Called after each save and discard, and returns at once when no round of leftovers is under
    // way.
    if (!m_leftoverHome || isBusy()) {
        return;
    }
    // If the listing fails the list stays empty, the loop is skipped and the round ends below.
    QStringList leftovers;
    try {
        leftovers = RecordingFiles::leftovers();
    } catch (const std::exception &error) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Recording"),
                    QStringLiteral("Leftover recordings can't be listed: ") + QString::fromUtf8(error.what()));
    }
    for (const QString &path : leftovers) {
        // Each is offered once per run: one the user leaves alone stays for the next start.
        if (m_leftoversOffered.contains(path)) {
            continue;
        }
        // Noted before the file is examined, so one that cannot be read is not tried again in this
        // round. With A already offered, B without audio and C with audio, one call skips A,
        // removes B and shows C.
        m_leftoversOffered.append(path);
        // Cut off before its first whole packet (a crash right after the
        // start): there is nothing in it to offer or save.
        bool holdsAudio = true;
        try {
            holdsAudio = RecordingFiles::holdsAudio(path);
        } catch (const std::exception &error) {
            Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Recording"),
                        QStringLiteral("A leftover recording can't be read now: ") +
                            QString::fromUtf8(error.what()));
            continue; // kept for a later start
        }
        if (!holdsAudio) {
            discardEmptyLeftover(path);
            continue;
        }
        // On a refusal the round stays open, and the next call goes on with the following file,
        // since this one is already noted.
        if (!m_recorder->reviewRecoveredFile(path)) {
            return;
        }
        m_home = m_leftoverHome;
        setTitle(QString());
        setError(std::nullopt);
        m_surfacedInNotch = false;
        showPanel();
        return;
    }
    // Reached only when no file is left to offer; dropping the home closes the round and releases
    // it.
    m_leftoverHome.reset();
}

void RecordingSession::discardEmptyLeftover(const QString &path) {
    QFile::remove(path);
    Log::tagged(QStringLiteral("ℹ️"), QStringLiteral("Recording"),
                QStringLiteral("Removed a leftover recording that held no audio"));
    // The alert hook is optional; without it the removal is only logged.
    if (m_collaborators.recorder.alert) {
        m_collaborators.recorder.alert(
            sessionText("mac.recording.alert.emptyRemoved", "Empty recording removed"),
            sessionText("mac.recording.alert.emptyRemovedMessage",
                        "A recording that was cut off as it started held no audio, so it was removed instead "
                        "of being offered back."));
    }
}

// Setters -------------------------------------------------------------------

void RecordingSession::setTitle(const QString &title) {
    // Like the setters below, it signals only a real change, so writing the same value again does
    // not set off another round of changed().
    if (m_title == title) {
        return;
    }
    m_title = title;
    Q_EMIT titleChanged();
}

void RecordingSession::setNeedsConsent(bool needsConsent) {
    if (m_needsConsent == needsConsent) {
        return;
    }
    m_needsConsent = needsConsent;
    Q_EMIT needsConsentChanged();
}

void RecordingSession::setIsSaving(bool saving) {
    if (m_isSaving == saving) {
        return;
    }
    m_isSaving = saving;
    Q_EMIT isSavingChanged();
}

void RecordingSession::setError(std::optional<QString> error) {
    // The comparison covers the absent state as well: clearing an error that is not set stays
    // silent, while an absent error and an empty text count as different.
    if (m_error == error) {
        return;
    }
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void RecordingSession::setSavingInNotch(bool saving) {
    if (m_savingInNotch == saving) {
        return;
    }
    m_savingInNotch = saving;
    Q_EMIT savingInNotchChanged();
}
