/*
 * Presents the running recording as bindable values for the notch and runs the two-step stop.
 * Values are read live from the recorder and the session; only the hover flag, the open question
 * and its cancel token are kept here. Session, recorder and language signals all lead to the one
 * changed(), so a view reads everything again. beginStopConfirmation() opens the question and
 * starts a timed wait, which a confirmation, a cancellation, a new question or destruction
 * cancels.
 */
#include "recording_ui/RecordingNotchRowModel.h"

#include "capture/RecordingSession.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"
#include "recording_ui/RecordingDurationText.h"
#include "services/L10n.h"
#include "services/LanguageManager.h"

namespace {

using L10n::text;

template <typename T> void detachNotch(QCoro::Task<T> task) {
    [](QCoro::Task<T> running) -> QCoro::Task<void> {
        co_await std::move(running);
    }(std::move(task));
}

} // namespace

// The recorder is bound once from the session, so session.recorder() must not be null here, and
// both objects must outlive the model.
RecordingNotchRowModel::RecordingNotchRowModel(RecordingSession &session, Sleeper *sleeper, QObject *parent)
    : QObject(parent), m_session(session), m_recorder(*session.recorder()),
      m_sleeper(sleeper ? *sleeper : SystemSleeper::shared()) {
    connect(&m_session, &RecordingSession::changed, this, &RecordingNotchRowModel::changed);
    connect(&m_session, &RecordingSession::savingInNotchChanged, this, &RecordingNotchRowModel::changed);
    connect(&m_recorder, &MicrophoneRecorder::changed, this, &RecordingNotchRowModel::changed);
    connect(&LanguageManager::shared(), &LanguageManager::retranslate, this,
            &RecordingNotchRowModel::changed);
}

RecordingNotchRowModel::~RecordingNotchRowModel() {
    m_timeout.cancel();
}

void RecordingNotchRowModel::setHovering(bool hovering) {
    if (m_hovering == hovering) {
        return;
    }
    // Set before the question is cancelled, since that may emit changed() and listeners must
    // already see the new hover state.
    m_hovering = hovering;
    if (!hovering) {
        cancelStopConfirmation();
    }
    Q_EMIT changed();
}

QString RecordingNotchRowModel::line() const {
    return m_session.savingInNotch() ? QStringLiteral("saving") : QStringLiteral("recording");
}

bool RecordingNotchRowModel::paused() const {
    return m_recorder.phase() == MicrophoneRecorder::Phase::Paused;
}

QList<float> RecordingNotchRowModel::levels() const {
    const int count = m_hovering ? kHoverLevels : kLevels;
    const QList<float> &all = m_recorder.levels();
    // Takes the newest levels from the end: of 50 levels, mid(30) leaves 20, or mid(42) leaves 8
    // while hovered. A shorter list is returned as it is, without padding.
    QList<float> shown = all.size() <= count ? all : all.mid(all.size() - count);
    if (paused()) {
        // Flat while paused.
        for (float &level : shown) {
            level = 0;
        }
    }
    return shown;
}

QString RecordingNotchRowModel::clockText() const {
    return recordingDurationText(m_recorder.duration());
}

QString RecordingNotchRowModel::pauseSymbol() const {
    return paused() ? QStringLiteral("play.fill") : QStringLiteral("pause.fill");
}

QString RecordingNotchRowModel::pauseText() const {
    return paused() ? text("mac.recording.resumeRecording", "Resume recording")
                    : text("mac.recording.pauseRecording", "Pause recording");
}

QString RecordingNotchRowModel::accessibleName() const {
    return RecordingModes::noteTitle(m_recorder.mode());
}

QVariantMap RecordingNotchRowModel::texts() const {
    return {
        {QStringLiteral("saving"), text("mac.recording.savingRecording", "Saving recording\u2026")},
        {QStringLiteral("audioLevel"), text("mac.recording.audioLevel", "Audio level")},
        {QStringLiteral("finishAndSave"), text("mac.meeting.prompt.finishAndSave", "Finish and save")},
        {QStringLiteral("stop"), text("mac.recording.finishAndSaveRecording", "Finish and save recording")},
        {QStringLiteral("showRecorder"), text("mac.menuBar.showRecorder", "Show Recorder")},
    };
}

void RecordingNotchRowModel::togglePause() {
    if (paused()) {
        m_recorder.resume();
    } else {
        m_recorder.pause();
    }
}

// Emits only on a real change, so cancelling with no question open stays silent.
void RecordingNotchRowModel::setConfirmingStop(bool confirming) {
    if (m_confirmingStop != confirming) {
        m_confirmingStop = confirming;
        Q_EMIT changed();
    }
}

void RecordingNotchRowModel::beginStopConfirmation() {
    setConfirmingStop(true);
    // The old wait is cancelled before the token is replaced, or it could close the new question
    // early. Called at 0 s and again at 3 s, the question ends at 7 s, not 4 s.
    m_timeout.cancel();
    m_timeout = CancelToken();
    detachNotch(endConfirmationLater(m_timeout));
}

QCoro::Task<void> RecordingNotchRowModel::endConfirmationLater(CancelToken cancel) {
    // The model may be destroyed during the wait, so the guard is consulted before a member is
    // touched again.
    LifetimeGuard alive(this);
    try {
        QCoro::Task<void> waiting = m_sleeper.sleep(kConfirmWindow, cancel);
        co_await std::move(waiting);
    } catch (const CancelledError &) {
        co_return;
    }
    // The sleep may also finish normally just as the token is cancelled, so the token is checked
    // here besides the exception.
    if (!alive || cancel.isCancelled()) {
        co_return;
    }
    setConfirmingStop(false);
}

void RecordingNotchRowModel::confirmStop() {
    // Only an open question finishes: a late press after it ended does nothing.
    if (!m_confirmingStop) {
        return;
    }
    m_timeout.cancel();
    // The question is closed before finish(), so a repeated press returns at the check above.
    setConfirmingStop(false);
    if (m_session.finish() == RecordingSession::FinishResult::Saved) {
        detachNotch(m_session.save());
    }
}

void RecordingNotchRowModel::cancelStopConfirmation() {
    m_timeout.cancel();
    setConfirmingStop(false);
}

void RecordingNotchRowModel::showRecorder() {
    m_session.showPanel();
}
