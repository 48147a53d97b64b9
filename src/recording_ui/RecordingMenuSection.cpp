/*
 * Turns the state of the recording session and the answers of the hooks into texts, visibility and
 * enabled flags for a menu, and turns menu presses back into session or hook calls. Nothing is
 * cached: form() is worked out afresh on each call, and the status text, the live meeting entry
 * and the starts build on it. Three session signals are folded into changed(), after which a
 * listener reads the getters again. The hooks are only polled, so a new answer from one of them
 * does not raise changed() by itself.
 */
#include "recording_ui/RecordingMenuSection.h"

#include "capture/RecordingSession.h"
#include "services/L10n.h"

namespace {

using L10n::text;

// The task is handed over as a parameter, not a capture: parameters are moved into the coroutine
// frame, while the temporary lambda is gone once this call returns.
template <typename T> void detachMenu(QCoro::Task<T> task) {
    [](QCoro::Task<T> running) -> QCoro::Task<void> {
        co_await std::move(running);
    }(std::move(task));
}

} // namespace

RecordingMenuSection::RecordingMenuSection(RecordingSession &session, Hooks hooks, QObject *parent)
    : QObject(parent), m_session(session), m_hooks(std::move(hooks)) {
    // The braced list needs one common type, so a signal with other parameters cannot simply be
    // added here.
    for (auto signal :
         {&RecordingSession::changed, &RecordingSession::isSavingChanged, &RecordingSession::errorChanged}) {
        connect(&m_session, signal, this, &RecordingMenuSection::changed);
    }
}

RecordingMenuSection::Form RecordingMenuSection::form() const {
    if (m_session.isCapturing()) {
        return Form::Capturing;
    }
    // A save in progress rules out Preparing: with isSaving() true and the phase at
    // RequestingPermission, the result comes from isBusy() below.
    if (!m_session.isSaving() &&
        m_session.recorder()->phase() == MicrophoneRecorder::Phase::RequestingPermission) {
        return Form::Preparing;
    }
    return m_session.isBusy() ? Form::Busy : Form::Idle;
}

QString RecordingMenuSection::statusText() const {
    switch (form()) {
    case Form::Capturing:
        // While capturing, a phase other than Recording reads as paused.
        return m_session.recorder()->phase() == MicrophoneRecorder::Phase::Recording
                   ? m_session.recorder()->sourceDescription()
                   : text("mac.menuBar.recordingPaused", "Recording paused");
    case Form::Preparing:
        return text("mac.recording.preparing", "Preparing audio capture\u2026");
    case Form::Busy:
        return m_session.isSaving() ? text("mac.menuBar.savingRecording", "Saving recording\u2026")
                                    : text("mac.menuBar.recordingReady", "Recording ready to save");
    case Form::Idle:
        break;
    }
    return QString();
}

bool RecordingMenuSection::showLiveMeeting() const {
    return form() == Form::Idle && m_hooks.liveMeeting().has_value();
}

QString RecordingMenuSection::liveMeetingText() const {
    // An absent name becomes an empty string, so this can be called in any form.
    return L10n::formatWithDefault(QStringLiteral("mac.menuBar.recordMeetingIn"),
                                   QStringLiteral("Record meeting in %@"),
                                   m_hooks.liveMeeting().value_or(QString()));
}

bool RecordingMenuSection::startsEnabled() const {
    return m_hooks.hasLibrary();
}

QString RecordingMenuSection::voiceNoteText() const {
    return L10n::text(QStringLiteral("noteDetails.title.audio"));
}

QString RecordingMenuSection::meetingText() const {
    return text("mac.menuBar.meetingAllSystemAudio", "Meeting \u00b7 All System Audio");
}

QString RecordingMenuSection::showRecorderText() const {
    return text("mac.menuBar.showRecorder", "Show Recorder");
}

QString RecordingMenuSection::finishText() const {
    return text("mac.menuBar.finishAndSave", "Finish & Save");
}

QString RecordingMenuSection::errorText() const {
    return m_session.errorText();
}

void RecordingMenuSection::showRecorder() {
    m_session.showPanel();
}

void RecordingMenuSection::finishAndSave() {
    // Saving starts only on the Saved result; the menu does not wait for it to end.
    if (m_session.finish() == RecordingSession::FinishResult::Saved) {
        detachMenu(m_session.save());
    }
}

void RecordingMenuSection::startVoiceNote() {
    // Checked again at the press, because the state may have changed since the menu was drawn.
    if (form() == Form::Idle && startsEnabled()) {
        m_hooks.startVoiceNote();
    }
}

void RecordingMenuSection::startMeeting() {
    if (form() == Form::Idle && startsEnabled()) {
        m_hooks.startMeeting();
    }
}

void RecordingMenuSection::recordLiveMeeting() {
    if (form() != Form::Idle || !startsEnabled() || !m_hooks.liveMeeting()) {
        return;
    }
    m_hooks.recordLiveMeeting();
}
