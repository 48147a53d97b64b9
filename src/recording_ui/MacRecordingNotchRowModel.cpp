/*
 * Presents a running recording as a compact row: state, clock, levels, pause button and a stop
 * button that asks for confirmation. Values are read from the session and its recorder on demand,
 * and their change signals, like a language change, are passed on as one changed signal. The row's
 * own state is the hover flag and the open stop question. That question ends by confirmation, by
 * cancelling, by the pointer leaving or by a timed wait.
 */
#include "recording_ui/MacRecordingNotchRowModel.h"

#include "app/services/L10n.h"
#include "app/services/LanguageManager.h"
#include "capture/MacRecordingSession.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"
#include "recording_ui/RecordingDurationText.h"

namespace {

using L10n::text;

// Runs a task whose result nobody waits for. The lambda captures nothing on purpose: the task is
// moved into its parameter, which lives in the coroutine frame until the wait is over, while a
// capture would die with the temporary lambda.
template <typename T> void detachNotch(QCoro::Task<T> task) {
    [](QCoro::Task<T> running) -> QCoro::Task<void> {
        co_await std::move(running);
    }(std::move(task));
}

} // namespace

// The session must already have a recorder, as it is dereferenced here and kept by reference.
// Without a sleeper the shared system one times the stop question.
MacRecordingNotchRowModel::MacRecordingNotchRowModel(MacRecordingSession &session, Sleeper *sleeper,
                                                     QObject *parent)
    : QObject(parent), m_session(session), m_recorder(*session.recorder()),
      m_sleeper(sleeper ? *sleeper : SystemSleeper::shared()) {
    connect(&m_session, &MacRecordingSession::changed, this, &MacRecordingNotchRowModel::changed);
    connect(&m_session, &MacRecordingSession::savingInNotchChanged, this,
            &MacRecordingNotchRowModel::changed);
    connect(&m_recorder, &MacMicrophoneRecorder::changed, this, &MacRecordingNotchRowModel::changed);
    connect(&LanguageManager::shared(), &LanguageManager::retranslate, this, &MacRecordingNotchRowModel::changed);
}

MacRecordingNotchRowModel::~MacRecordingNotchRowModel() {
    m_timeout.cancel();
}

void MacRecordingNotchRowModel::setHovering(bool hovering) {
    if (m_hovering == hovering) {
        return;
    }
    m_hovering = hovering;
    // Leaving the row also closes an open stop question. The flag is already updated by then, so a
    // listener to the signal sent from there reads the new hover state.
    if (!hovering) {
        cancelStopConfirmation();
    }
    Q_EMIT changed();
}

QString MacRecordingNotchRowModel::line() const {
    return m_session.savingInNotch() ? QStringLiteral("saving") : QStringLiteral("recording");
}

bool MacRecordingNotchRowModel::paused() const {
    return m_recorder.phase() == MacMicrophoneRecorder::Phase::Paused;
}

QList<float> MacRecordingNotchRowModel::levels() const {
    const int count = m_hovering ? kHoverLevels : kLevels;
    const QList<float> &all = m_recorder.levels();
    // Keeps the newest levels, which are at the end: with 10 levels and a count of 4, mid(6)
    // returns those at index 6 to 9. The list is a copy, so flattening it below leaves the
    // recorder's levels alone.
    QList<float> shown = all.size() <= count ? all : all.mid(all.size() - count);
    if (paused()) {
        // Flat while paused.
        for (float &level : shown) {
            level = 0;
        }
    }
    return shown;
}

QString MacRecordingNotchRowModel::clockText() const {
    return recordingDurationText(m_recorder.duration());
}

QString MacRecordingNotchRowModel::pauseSymbol() const {
    return paused() ? QStringLiteral("play.fill") : QStringLiteral("pause.fill");
}

QString MacRecordingNotchRowModel::pauseText() const {
    return paused() ? text("mac.recording.resumeRecording", "Resume recording")
                    : text("mac.recording.pauseRecording", "Pause recording");
}

QString MacRecordingNotchRowModel::accessibleName() const {
    return MacRecordingModes::noteTitle(m_recorder.mode());
}

QVariantMap MacRecordingNotchRowModel::texts() const {
    return {
        {QStringLiteral("saving"), text("mac.recording.savingRecording", "Saving recording\u2026")},
        {QStringLiteral("audioLevel"), text("mac.recording.audioLevel", "Audio level")},
        {QStringLiteral("finishAndSave"), text("mac.meeting.prompt.finishAndSave", "Finish and save")},
        {QStringLiteral("stop"), text("mac.recording.finishAndSaveRecording", "Finish and save recording")},
        {QStringLiteral("showRecorder"), text("mac.menuBar.showRecorder", "Show Recorder")},
    };
}

// Goes by the recorder's phase and keeps no flag here, so the button cannot drift from the
// recorder. The row updates through the recorder's changed signal.
void MacRecordingNotchRowModel::togglePause() {
    if (paused()) {
        m_recorder.resume();
    } else {
        m_recorder.pause();
    }
}

void MacRecordingNotchRowModel::setConfirmingStop(bool confirming) {
    if (m_confirmingStop != confirming) {
        m_confirmingStop = confirming;
        Q_EMIT changed();
    }
}

void MacRecordingNotchRowModel::beginStopConfirmation() {
    setConfirmingStop(true);
    // Asking again restarts the window: the earlier wait is cancelled and the new one gets its own
    // token, so the old wait cannot close the renewed question.
    m_timeout.cancel();
    m_timeout = CancelToken();
    detachNotch(endConfirmationLater(m_timeout));
}

QCoro::Task<void> MacRecordingNotchRowModel::endConfirmationLater(CancelToken cancel) {
    LifetimeGuard alive(this);
    try {
        QCoro::Task<void> waiting = m_sleeper.sleep(kConfirmWindow, cancel);
        co_await std::move(waiting);
    } catch (const CancelledError &) {
        co_return;
    }
    // The model may be gone or the question settled by the time the wait resumes. The guard and
    // the token are local to the coroutine, so both can be checked before a member is touched.
    if (!alive || cancel.isCancelled()) {
        co_return;
    }
    setConfirmingStop(false);
}

void MacRecordingNotchRowModel::confirmStop() {
    // Only an open question finishes: a late press after it ended does nothing.
    if (!m_confirmingStop) {
        return;
    }
    // The question is closed before finishing, so a second press returns above. Saving starts only
    // when finish reports Saved, and it runs on without being waited for.
    m_timeout.cancel();
    setConfirmingStop(false);
    if (m_session.finish() == MacRecordingSession::FinishResult::Saved) {
        detachNotch(m_session.save());
    }
}

void MacRecordingNotchRowModel::cancelStopConfirmation() {
    m_timeout.cancel();
    setConfirmingStop(false);
}

void MacRecordingNotchRowModel::showRecorder() {
    m_session.showPanel();
}
