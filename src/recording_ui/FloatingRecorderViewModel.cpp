/*
 * Turns the state of a recording session and its recorder into values a view can show as they are,
 * and passes button presses back to the two. Little is stored here beyond the expansion choice,
 * the discard prompt, the last export failure and the last reported height; the rest is read
 * afresh from session and recorder. The change signals connected in the constructor all end in
 * emitChanged(), which makes bound views read again and reports the height when the layout
 * switches. Both objects are held by reference, so they must outlive this one.
 */
#include "recording_ui/FloatingRecorderViewModel.h"

#include "recording_ui/RecordingExport.h"

#include "capture/RecordingSession.h"
#include "recording_ui/CaptureViewModel.h"
#include "recording_ui/RecordingDurationText.h"
#include "recording_ui/RecordingPanelPlacement.h"
#include "services/L10n.h"
#include "services/LanguageManager.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {

using L10n::text;

// Fires a task the caller does not wait for.
template <typename T> void detachFloating(QCoro::Task<T> task) {
    // The task is passed as a parameter, not captured: parameters move into the coroutine's frame
    // and live until it ends, while captures would die with this temporary lambda.
    [](QCoro::Task<T> running) -> QCoro::Task<void> {
        co_await std::move(running);
    }(std::move(task));
}

} // namespace

// The recorder pointer is dereferenced at once, so the session must already have a recorder.
FloatingRecorderViewModel::FloatingRecorderViewModel(RecordingSession &session, QObject *parent)
    : QObject(parent), m_session(session), m_recorder(*session.recorder()) {
    // Only a default: the member is public, so a caller can put another way of choosing the
    // destination in its place.
    chooseExportFile = [](const QString &suggestedName, std::function<void(const QUrl &)> chosen) {
        RecordingExport::chooseFile(text("mac.noteDetails.share.export", "Export"), suggestedName,
                                    std::move(chosen));
    };
    // One loop can connect all five because these signals share a single member pointer type; a
    // signal with other arguments would need its own connect.
    for (auto signal :
         {&RecordingSession::changed, &RecordingSession::isSavingChanged, &RecordingSession::errorChanged,
          &RecordingSession::titleChanged, &RecordingSession::needsConsentChanged}) {
        connect(&m_session, signal, this, &FloatingRecorderViewModel::emitChanged);
    }
    connect(&m_recorder, &MicrophoneRecorder::changed, this, &FloatingRecorderViewModel::emitChanged);
    // The getters look up their texts on each read, so a language switch only has to announce a
    // change.
    connect(&LanguageManager::shared(), &LanguageManager::retranslate, this,
            &FloatingRecorderViewModel::emitChanged);
    // Records the starting height, so that the first change is not reported as a height change
    // unless the layout really differs.
    m_lastHeight = panelHeight();
}

void FloatingRecorderViewModel::emitChanged() {
    Q_EMIT changed();
    const int height = panelHeight();
    if (height != m_lastHeight) {
        // Stored before the signal goes out: a slot that leads back into emitChanged() then
        // compares against the new height and does not report it twice.
        m_lastHeight = height;
        Q_EMIT panelHeightChanged(height);
    }
}

void FloatingRecorderViewModel::setExpanded(bool expanded) {
    if (m_expanded != expanded) {
        m_expanded = expanded;
        emitChanged();
    }
}

// The stored choice is only overridden, not changed. A recorder left compact opens up when
// capturing ends or an error appears, and is compact again once capture runs without one.
bool FloatingRecorderViewModel::isExpanded() const {
    return m_expanded || !m_session.isCapturing() || m_recorder.error().has_value();
}

int FloatingRecorderViewModel::panelHeight() const {
    return isExpanded() ? RecordingPanelPlacement::kExpandedHeight : RecordingPanelPlacement::kCompactHeight;
}

void FloatingRecorderViewModel::setConfirmDiscard(bool shown) {
    if (m_confirmDiscard != shown) {
        m_confirmDiscard = shown;
        emitChanged();
    }
}

QString FloatingRecorderViewModel::modeTitle() const {
    return RecordingModes::noteTitle(m_recorder.mode());
}

// Follows the stored choice, because that is what toggleExpanded() flips; a layout forced open
// does not alter the symbol.
QString FloatingRecorderViewModel::expandSymbol() const {
    return m_expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
}

QString FloatingRecorderViewModel::expandTooltip() const {
    return m_expanded ? text("mac.recording.collapseRecorder", "Collapse recorder")
                      : text("mac.recording.expandRecorder", "Expand recorder");
}

bool FloatingRecorderViewModel::dotRed() const {
    return m_recorder.phase() == Phase::Recording;
}

QString FloatingRecorderViewModel::clockText() const {
    return recordingDurationText(m_recorder.duration());
}

// Keeps the newest levels, which sit at the end: with 20 levels and a limit of 14, mid(6) returns
// the last 14. Shorter lists are returned whole, without padding.
QList<float> FloatingRecorderViewModel::levels() const {
    const QList<float> &all = m_recorder.levels();
    return all.size() <= kLevelCount ? all : all.mid(all.size() - kLevelCount);
}

double FloatingRecorderViewModel::meterOpacity() const {
    return m_session.isCapturing() ? 0.8 : 0.3;
}

bool FloatingRecorderViewModel::showControls() const {
    return m_session.isCapturing();
}

QString FloatingRecorderViewModel::pauseSymbol() const {
    return m_recorder.phase() == Phase::Recording ? QStringLiteral("pause.fill")
                                                  : QStringLiteral("play.fill");
}

QString FloatingRecorderViewModel::pauseTooltip() const {
    return m_recorder.phase() == Phase::Recording ? text("mac.recording.pauseRecording", "Pause recording")
                                                  : text("mac.recording.resumeRecording", "Resume recording");
}

// The order decides when several states hold at once: saving hides the consent question, and the
// question hides the review. The view matches on these exact strings.
QString FloatingRecorderViewModel::statusBlock() const {
    if (m_session.isSaving()) {
        return QStringLiteral("saving");
    }
    if (m_session.needsConsent()) {
        return QStringLiteral("consent");
    }
    if (m_recorder.phase() == Phase::Review) {
        return QStringLiteral("review");
    }
    return QStringLiteral("capturing");
}

// The first message present wins: session error, recorder error, failed export, then the neutral
// text. An export failure therefore stays hidden while either of the others is set.
QString FloatingRecorderViewModel::reviewMessage() const {
    if (!m_session.errorText().isEmpty()) {
        return m_session.errorText();
    }
    if (!m_recorder.errorText().isEmpty()) {
        return m_recorder.errorText();
    }
    if (m_exportError) {
        return *m_exportError;
    }
    return text("mac.recording.panel.stopped", "Recording stopped. Save it without opening the app.");
}

bool FloatingRecorderViewModel::saveNoteEnabled() const {
    return m_session.hasHome() && !m_session.isSaving();
}

bool FloatingRecorderViewModel::showExport() const {
    return m_recorder.hasRecording();
}

QString FloatingRecorderViewModel::title() const {
    return m_session.title();
}

// No signal is sent from here; the session's titleChanged comes back through emitChanged().
void FloatingRecorderViewModel::setTitle(const QString &title) {
    m_session.setTitle(title);
}

QString FloatingRecorderViewModel::recorderError() const {
    return m_recorder.errorText();
}

// Being paused outranks a notice, so a notice shows only once the recorder has left the paused
// phase.
QString FloatingRecorderViewModel::statusLineKind() const {
    if (m_recorder.phase() == Phase::Paused) {
        return QStringLiteral("paused");
    }
    if (m_recorder.notice()) {
        return QStringLiteral("notice");
    }
    return QStringLiteral("source");
}

// Branches on statusLineKind() instead of testing the recorder again, so text and kind cannot
// disagree.
QString FloatingRecorderViewModel::statusLine() const {
    const QString kind = statusLineKind();
    if (kind == QLatin1String("paused")) {
        return text("mac.recording.panel.paused", "Paused \u00b7 Resume when you\u2019re ready");
    }
    if (kind == QLatin1String("notice")) {
        return m_recorder.noticeText();
    }
    return m_recorder.sourceDescription();
}

bool FloatingRecorderViewModel::footerEnabled() const {
    return !m_session.isSaving();
}

// Built anew on each read, which is how a language change reaches these labels. The keys are the
// contract with the view.
QVariantMap FloatingRecorderViewModel::texts() const {
    return {
        {QStringLiteral("drag"), text("mac.recording.dragRecorder", "Drag recorder")},
        {QStringLiteral("audioLevel"), text("mac.recording.audioLevel", "Audio level")},
        {QStringLiteral("finish"), text("mac.recording.finishAndSaveRecording", "Finish and save recording")},
        {QStringLiteral("saving"), text("mac.recording.savingRecording", "Saving recording\u2026")},
        {QStringLiteral("consent"), text("mac.recording.panel.consent",
                                         "Send this audio to Corvane for transcription and AI processing?")},
        {QStringLiteral("continueAndSave"), text("mac.recording.continueAndSave", "Continue & Save")},
        {QStringLiteral("saveNote"), text("mac.recording.saveNote", "Save Note")},
        {QStringLiteral("export"), text("mac.noteDetails.share.export", "Export")},
        {QStringLiteral("titlePlaceholder"),
         text("mac.recording.titlePlaceholder", "Recording title (optional)")},
        {QStringLiteral("discardEllipsis"), text("mac.recording.discardEllipsis", "Discard\u2026")},
        {QStringLiteral("localNotice"),
         text("mac.recording.panel.localNotice", "Audio stays on this computer until saved")},
        {QStringLiteral("discardTitle"), text("mac.recording.discard.title", "Discard this recording?")},
        {QStringLiteral("discardMessage"),
         text("mac.recording.panel.discardMessage", "The captured audio will be permanently removed.")},
        {QStringLiteral("keepAudio"), text("mac.recording.keepAudio", "Keep Audio")},
        {QStringLiteral("discard"), L10n::text(QStringLiteral("recording.discard"))},
    };
}

QColor FloatingRecorderViewModel::noticeColor(bool dark) {
    return CaptureViewModel::noticeColor(dark);
}

void FloatingRecorderViewModel::togglePause() {
    if (m_recorder.phase() == Phase::Recording) {
        m_recorder.pause();
    } else {
        m_recorder.resume();
    }
}

// save() starts only when finish() returns Saved. It is detached, so this returns without waiting
// and progress arrives through the session's signals.
void FloatingRecorderViewModel::finish() {
    if (m_session.finish() == RecordingSession::FinishResult::Saved) {
        detachFloating(m_session.save());
    }
}

void FloatingRecorderViewModel::continueConsent() {
    m_session.acceptConsentAndSave();
}

// Only raises the prompt, and not during a save; discard() does the removal once the user
// confirms.
void FloatingRecorderViewModel::requestDiscard() {
    if (footerEnabled()) {
        setConfirmDiscard(true);
    }
}

void FloatingRecorderViewModel::discard() {
    // The prompt goes down first, so views told of the discard no longer see it as open.
    setConfirmDiscard(false);
    m_session.discard();
}

void FloatingRecorderViewModel::chooseExport() {
    const QString source = m_recorder.filePath();
    if (source.isEmpty()) {
        return;
    }
    // The dialog may outlive this object, so the callback holds a guarded pointer. The source path
    // is captured by value and stays the file the user asked to export, even if the recorder has
    // moved on.
    QPointer<FloatingRecorderViewModel> self(this);
    chooseExportFile(QFileInfo(source).fileName(), [self, source](const QUrl &destination) {
        const std::optional<bool> copied = self ? RecordingExport::copy(source, destination) : std::nullopt;
        // Empty when this object is gone or when copy() has no result to report. Past this check
        // `self` is known to be alive.
        if (!copied) {
            return;
        }
        // A successful copy also clears the message left by an earlier failure.
        self->m_exportError = *copied ? std::nullopt : std::optional<QString>(RecordingExport::failureText());
        self->emitChanged();
    });
}
