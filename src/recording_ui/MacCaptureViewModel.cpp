/*
 * Presents a recording session as a sheet: setup, capture, review and saving, each with its texts,
 * sizes and enabled actions. State lives in the session, recorder and microphone catalogue; their
 * signals are forwarded to one changed() signal, after which views read the getters again. User
 * actions go the other way, straight to those objects, and their results return through the same
 * signals. The sheet never closes itself: dismissRequested() asks its owner to do so. Session and
 * recorder are held by reference and must outlive this object.
 */
#include "recording_ui/MacCaptureViewModel.h"

#include "recording_ui/RecordingExport.h"

#include "app/services/L10n.h"
#include "capture/MacMicrophoneCatalog.h"
#include "capture/MacRecordingImporting.h"
#include "capture/MacRecordingSession.h"
#include "recording_ui/HomeBusyChanges.h"
#include "recording_ui/RecordingDurationText.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <limits>

namespace {

using L10n::text;

// Whole units of a value for an accessibility text; values that are not
// finite or do not fit read 0.
qint64 wholeOrZero(double value) {
    // 9.2e18 lies just under 2^63 (about 9.223e18), the limit of qint64. Converting a double
    // beyond that limit is undefined behaviour, so the test comes before the cast.
    if (!std::isfinite(value) || std::abs(value) >= 9.2e18) {
        return 0;
    }
    return qint64(std::trunc(value));
}

// Fires a task the caller does not wait for.
template <typename T> void detach(QCoro::Task<T> task) {
    // The task travels as a parameter because the coroutine frame keeps parameters until it
    // finishes; a capture would be destroyed with the temporary lambda.
    [](QCoro::Task<T> running) -> QCoro::Task<void> {
        co_await std::move(running);
    }(std::move(task));
}

} // namespace

// The session must already have its recorder, which is dereferenced here. The catalogue and the
// home state may be null. The current phase is remembered so that recorderPhaseChanged() has a
// true starting point for its first comparison.
MacCaptureViewModel::MacCaptureViewModel(MacRecordingSession &session, MacMicrophoneCatalog *microphones,
                                         std::shared_ptr<MacRecordingImporting> home, QObject *homeState,
                                         QObject *parent)
    : QObject(parent), m_session(session), m_recorder(*session.recorder()), m_microphones(microphones),
      m_home(std::move(home)), m_homeState(homeState), m_lastPhase(m_recorder.phase()) {
    // A default that callers may replace, since the member is public.
    chooseExportFile = [](const QString &suggestedName, std::function<void(const QUrl &)> chosen) {
        RecordingExport::chooseFile(text("mac.recording.exportAudio", "Export audio"), suggestedName,
                                    std::move(chosen));
    };
    connect(&m_session, &MacRecordingSession::changed, this, &MacCaptureViewModel::changed);
    connect(&m_session, &MacRecordingSession::isSavingChanged, this, &MacCaptureViewModel::changed);
    connect(&m_session, &MacRecordingSession::errorChanged, this, &MacCaptureViewModel::changed);
    connect(&m_session, &MacRecordingSession::titleChanged, this, &MacCaptureViewModel::changed);
    connect(&m_session, &MacRecordingSession::needsConsentChanged, this, &MacCaptureViewModel::changed);
    connect(&m_recorder, &MacMicrophoneRecorder::changed, this, &MacCaptureViewModel::changed);
    // Besides the general refresh, phase changes get a slot of their own, because closing the
    // sheet depends on which phase came before.
    connect(&m_recorder, &MacMicrophoneRecorder::phaseChanged, this,
            &MacCaptureViewModel::recorderPhaseChanged);
    // Without a catalogue the microphone list holds just the automatic entry, and nothing needs
    // watching.
    if (m_microphones) {
        connect(m_microphones, &MacMicrophoneCatalog::optionsChanged, this, &MacCaptureViewModel::changed);
        connect(m_microphones, &MacMicrophoneCatalog::selectedIDChanged, this, &MacCaptureViewModel::changed);
        connect(m_microphones, &MacMicrophoneCatalog::automaticNameChanged, this,
                &MacCaptureViewModel::changed);
        connect(m_microphones, &MacMicrophoneCatalog::availableSelectedIDChanged, this,
                &MacCaptureViewModel::changed);
    }
    // saveNoteEnabled() reads the home state's busy flags, so views must hear when they change.
    forwardHomeBusyChanges(m_homeState, this);
}

MacCaptureViewModel::~MacCaptureViewModel() = default;

MacCaptureViewModel::Phase MacCaptureViewModel::phase() const {
    return m_recorder.phase();
}

bool MacCaptureViewModel::isSaving() const {
    return m_session.isSaving();
}

void MacCaptureViewModel::setCompact(bool compact) {
    if (m_compact != compact) {
        m_compact = compact;
        Q_EMIT changed();
    }
}

void MacCaptureViewModel::setConfirmDiscard(bool shown) {
    if (m_confirmDiscard != shown) {
        m_confirmDiscard = shown;
        Q_EMIT changed();
    }
}

bool MacCaptureViewModel::consentShown() const {
    return m_session.needsConsent();
}

int MacCaptureViewModel::panelWidth() const {
    return m_compact ? 460 : 590;
}

// Review needs more room than the other phases: 650 instead of 470 when compact, 720 instead of
// 560 otherwise. The height thus changes with the phase as well as with the size button.
int MacCaptureViewModel::panelHeight() const {
    if (phase() == Phase::Review) {
        return m_compact ? 650 : 720;
    }
    return m_compact ? 470 : 560;
}

bool MacCaptureViewModel::showMoveButton() const {
    return m_recorder.hasRecording() && canShowFloatingRecorder();
}

// Either a panel exists already or the session has a factory that can make one. moveToFloating()
// relies on this before it lets the sheet go.
bool MacCaptureViewModel::canShowFloatingRecorder() const {
    return m_session.panel() != nullptr || bool(m_session.makePanel);
}

QString MacCaptureViewModel::sizeSymbol() const {
    return m_compact ? QStringLiteral("arrow.up.left.and.arrow.down.right")
                     : QStringLiteral("arrow.down.right.and.arrow.up.left");
}

QString MacCaptureViewModel::sizeTooltip() const {
    return m_compact ? text("mac.recording.expandRecorder", "Expand recorder")
                     : text("mac.recording.compactRecorder", "Compact recorder");
}

// Upper-cased after translation, so translators supply the title in normal case.
QString MacCaptureViewModel::modeTitle() const {
    return MacRecordingModes::noteTitle(m_recorder.mode()).toUpper();
}

QString MacCaptureViewModel::headline() const {
    if (phase() == Phase::Review) {
        return text("mac.recording.headline.review", "Make it a note.");
    }
    if (m_recorder.mode() == MacRecordingMode::Meeting) {
        return text("mac.recording.headline.meeting", "Keep the conversation.");
    }
    return text("mac.recording.headline.voiceNote", "A thought worth keeping.");
}

QString MacCaptureViewModel::statusText() const {
    // Tested before the phase, because a save has no phase of its own and would otherwise read as
    // one of the states below.
    if (isSaving()) {
        return text("mac.recording.status.saving", "Saving");
    }
    switch (phase()) {
    case Phase::RequestingPermission:
        return text("mac.recording.status.audioAccess", "Audio access");
    case Phase::Recording:
        return L10n::text(QStringLiteral("recording.title"));
    case Phase::Paused:
        return text("mac.recording.status.paused", "Paused");
    case Phase::Review:
        return text("mac.recording.status.readyToSave", "Ready to save");
    case Phase::Ready:
        break;
    }
    return text("mac.recording.status.ready", "Ready");
}

QString MacCaptureViewModel::clockText() const {
    return recordingDurationText(m_recorder.duration());
}

QString MacCaptureViewModel::clockAccessibility() const {
    // Fractions are cut off, not rounded: 83.9 seconds are announced as 83.
    return L10n::formatWithDefault(QStringLiteral("mac.recording.durationAccessibility"),
                                   QStringLiteral("Duration %d seconds"), wholeOrZero(m_recorder.duration()));
}

QString MacCaptureViewModel::subtitle() const {
    const Phase current = phase();
    // Review comes before the mode check, so a stopped meeting gets the review text too. In its
    // other phases a meeting names its audio source, and only voice notes get a line per phase.
    if (current == Phase::Review) {
        return text("mac.recording.subtitle.review", "Listen back before you save.");
    }
    if (m_recorder.mode() == MacRecordingMode::Meeting) {
        return MacRecordingModes::sourceLabel(MacRecordingMode::Meeting);
    }
    switch (current) {
    case Phase::Recording:
        return text("mac.recording.subtitle.recording", "Take your time. Let the ideas flow.");
    case Phase::Paused:
        return text("mac.recording.subtitle.paused", "A moment to gather your thoughts.");
    default:
        return text("mac.recording.subtitle.ready", "Your next idea starts here.");
    }
}

QList<float> MacCaptureViewModel::levels() const {
    return m_recorder.levels();
}

// Speaks the newest level as a whole percentage: a last level of 0.427 reads 42, an empty list 0.
// While paused the word replaces the number, since the last level no longer describes live sound.
QString MacCaptureViewModel::meterAccessibilityValue() const {
    if (phase() == Phase::Paused) {
        return text("mac.recording.status.paused", "Paused");
    }
    const QList<float> &values = m_recorder.levels();
    const qint64 percent = values.isEmpty() ? 0 : wholeOrZero(double(values.last()) * 100);
    return L10n::formatWithDefault(QStringLiteral("mac.recording.levelPercent"), QStringLiteral("%d percent"),
                                   percent);
}

// These numbers match the order of modeTitles() and the test in selectMode(); a new mode has to be
// added in all three.
int MacCaptureViewModel::modeIndex() const {
    return m_recorder.mode() == MacRecordingMode::Meeting ? 1 : 0;
}

QStringList MacCaptureViewModel::modeTitles() const {
    return {MacRecordingModes::noteTitle(MacRecordingMode::VoiceNote),
            MacRecordingModes::noteTitle(MacRecordingMode::Meeting)};
}

bool MacCaptureViewModel::showMeetingHint() const {
    return showSetup() && m_recorder.mode() == MacRecordingMode::Meeting;
}

// Entry 0 is always the automatic choice, with an empty id, and the catalogue's microphones follow
// in their own order. microphoneIndex() and selectMicrophone() depend on that shift by one.
QVariantList MacCaptureViewModel::microphoneEntries() const {
    QString automatic;
    // An unknown or empty device name falls back to a generic one, so the label never shows empty
    // brackets.
    if (m_microphones && m_microphones->automaticName() && !m_microphones->automaticName()->isEmpty()) {
        automatic = *m_microphones->automaticName();
    } else {
        automatic = text("mac.recording.microphone.systemDefault", "System default");
    }
    QVariantList entries;
    entries.append(QVariantMap{{QStringLiteral("title"),
                                L10n::formatWithDefault(QStringLiteral("mac.recording.microphone.automatic"),
                                                        QStringLiteral("Automatic (%@)"), automatic)},
                               {QStringLiteral("id"), QString()}});
    if (m_microphones) {
        for (const MacMicrophoneOption &option : m_microphones->options()) {
            entries.append(
                QVariantMap{{QStringLiteral("title"), option.name}, {QStringLiteral("id"), option.id}});
        }
    }
    return entries;
}

// Position of the current choice in microphoneEntries(). With microphones A and B and B chosen,
// the loop finds it at 1 and returns 2. No catalogue, no available choice or an id not in the list
// all select entry 0.
int MacCaptureViewModel::microphoneIndex() const {
    if (!m_microphones) {
        return 0;
    }
    const std::optional<QString> shown = m_microphones->availableSelectedID();
    if (!shown) {
        return 0;
    }
    const QList<MacMicrophoneOption> &options = m_microphones->options();
    for (int i = 0; i < options.size(); ++i) {
        if (options[i].id == *shown) {
            return i + 1;
        }
    }
    return 0;
}

// True when a microphone was chosen but is not available now. The choice itself is kept, while
// microphoneIndex() shows the automatic entry.
bool MacCaptureViewModel::showMicrophoneMissing() const {
    return m_microphones && m_microphones->selectedID() && !m_microphones->availableSelectedID();
}

bool MacCaptureViewModel::showSourceLines() const {
    const Phase current = phase();
    return current == Phase::RequestingPermission || current == Phase::Recording || current == Phase::Paused;
}

QString MacCaptureViewModel::sourceDescription() const {
    return m_recorder.sourceDescription();
}

QString MacCaptureViewModel::sourceSymbol() const {
    return m_recorder.mode() == MacRecordingMode::Meeting ? QStringLiteral("waveform")
                                                          : QStringLiteral("mic");
}

QString MacCaptureViewModel::notice() const {
    return m_recorder.noticeText();
}

bool MacCaptureViewModel::showTitleField() const {
    return m_session.isCapturing();
}

QString MacCaptureViewModel::title() const {
    return m_session.title();
}

// The change signal comes from the session's titleChanged, not from here.
void MacCaptureViewModel::setTitle(const QString &title) {
    m_session.setTitle(title);
}

// One line for three sources: a session error hides a recorder error, and both hide a failed
// export. Empty means there is nothing to show.
QString MacCaptureViewModel::errorText() const {
    if (!m_session.errorText().isEmpty()) {
        return m_session.errorText();
    }
    if (!m_recorder.errorText().isEmpty()) {
        return m_recorder.errorText();
    }
    return m_exportError.value_or(QString());
}

// Names the one row of buttons to show. Saving overrides the phase, and review splits in two
// depending on whether the file is complete. defaultAction() compares these strings, so renaming
// one means changing both methods and the view.
QString MacCaptureViewModel::actionRow() const {
    if (isSaving()) {
        return QStringLiteral("saving");
    }
    switch (phase()) {
    case Phase::Ready:
        return QStringLiteral("start");
    case Phase::RequestingPermission:
        return QStringLiteral("preparing");
    case Phase::Recording:
    case Phase::Paused:
        return QStringLiteral("capture");
    case Phase::Review:
        break;
    }
    // The stopped engine is still completing the file: no playback yet.
    if (m_recorder.isFinishingFile()) {
        return QStringLiteral("finishing");
    }
    return QStringLiteral("review");
}

// The action for the default key, derived from the visible row so the key cannot trigger a hidden
// button. The saving, preparing and finishing rows yield an empty string, as does review while the
// note cannot be saved.
QString MacCaptureViewModel::defaultAction() const {
    const QString row = actionRow();
    if (row == QLatin1String("start")) {
        return QStringLiteral("start");
    }
    if (row == QLatin1String("capture")) {
        return QStringLiteral("finish");
    }
    if (row == QLatin1String("review") && saveNoteEnabled()) {
        return QStringLiteral("saveNote");
    }
    return QString();
}

QString MacCaptureViewModel::pauseText() const {
    return phase() == Phase::Recording ? L10n::text(QStringLiteral("recording.pause"))
                                       : L10n::text(QStringLiteral("recording.resume"));
}

QString MacCaptureViewModel::pauseSymbol() const {
    return phase() == Phase::Recording ? QStringLiteral("pause.fill") : QStringLiteral("mic");
}

// A slider cannot place a NaN or infinite position, so those read as the start.
double MacCaptureViewModel::sliderValue() const {
    const double value = m_recorder.playbackTime();
    return std::isfinite(value) ? value : 0;
}

// Never below 0.01, which keeps the slider's range from collapsing to zero length when there is no
// duration yet.
double MacCaptureViewModel::sliderMaximum() const {
    const double duration = m_recorder.duration();
    return std::isfinite(duration) && duration > 0.01 ? duration : 0.01;
}

bool MacCaptureViewModel::sliderEnabled() const {
    return m_recorder.hasPlayer() && m_recorder.duration() > 0 && !isSaving();
}

QString MacCaptureViewModel::playbackTimeText() const {
    return recordingDurationText(m_recorder.playbackTime());
}

QString MacCaptureViewModel::playText() const {
    return m_recorder.isPlaying() ? L10n::text(QStringLiteral("recording.pause"))
                                  : text("mac.recording.play", "Play");
}

QString MacCaptureViewModel::playSymbol() const {
    return m_recorder.isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

bool MacCaptureViewModel::playEnabled() const {
    return m_recorder.hasPlayer() && m_recorder.duration() > 0;
}

// A null home state counts as idle. So does one lacking these properties, because property() then
// returns an invalid QVariant and toBool() gives false. A recording without length cannot be saved
// either.
bool MacCaptureViewModel::saveNoteEnabled() const {
    const bool homeBusy = m_homeState && (m_homeState->property("isRefreshing").toBool() ||
                                          m_homeState->property("isMutating").toBool());
    return !homeBusy && m_recorder.duration() > 0;
}

// Label and symbol use the same test as discardOrCancel(), so the button says what pressing it
// will do.
QString MacCaptureViewModel::footerText() const {
    return m_recorder.hasRecording() ? L10n::text(QStringLiteral("recording.discard"))
                                     : L10n::text(QStringLiteral("common.cancel"));
}

QString MacCaptureViewModel::footerSymbol() const {
    return m_recorder.hasRecording() ? QStringLiteral("trash") : QStringLiteral("xmark");
}

bool MacCaptureViewModel::showExport() const {
    return phase() == Phase::Review && m_recorder.hasRecording();
}

QString MacCaptureViewModel::exportFileName() const {
    return QFileInfo(m_recorder.filePath()).fileName();
}

// The sheet may close freely only when no audio is held, no permission request is open and no save
// is running.
bool MacCaptureViewModel::canDismiss() const {
    return !m_recorder.hasRecording() && phase() != Phase::RequestingPermission && !isSaving();
}

// Collected anew on each read, so the texts follow the current language. The view looks them up by
// key, and a renamed key would leave its label blank.
QVariantMap MacCaptureViewModel::texts() const {
    return {
        {QStringLiteral("product"), QStringLiteral("Corvane")},
        {QStringLiteral("recorder"), text("mac.recording.header.recorder", "/ Recorder")},
        {QStringLiteral("moveToFloating"), text("mac.recording.moveToFloating", "Move to floating recorder")},
        {QStringLiteral("modePicker"), text("mac.recording.modePicker", "Recording mode")},
        {QStringLiteral("meetingHint"),
         text("mac.recording.meetingHint",
              "Records audio from all other apps, including calls and "
              "notifications. Use headphones to avoid echo. No screen video is saved.")},
        {QStringLiteral("microphone"), text("mac.recording.microphone.label", "Microphone")},
        {QStringLiteral("microphoneMissing"),
         text("mac.recording.microphone.missing",
              "Your chosen microphone isn\u2019t connected, so Automatic will be used.")},
        {QStringLiteral("titlePlaceholder"),
         text("mac.recording.titlePlaceholder", "Recording title (optional)")},
        {QStringLiteral("saving"), text("mac.recording.savingYourRecording", "Saving your recording\u2026")},
        {QStringLiteral("start"), text("mac.recording.start", "Start Recording")},
        {QStringLiteral("preparing"), text("mac.recording.preparing", "Preparing audio capture\u2026")},
        {QStringLiteral("finishing"), text("mac.recording.finishingFile", "Finishing the audio file\u2026")},
        {QStringLiteral("finishAndSave"), text("mac.recording.finishAndSave", "Finish & Save")},
        {QStringLiteral("finalSeconds"),
         text("mac.recording.finalSeconds", "Final seconds of your recording")},
        {QStringLiteral("meter"), text("mac.recording.recordingAudioLevel", "Recording audio level")},
        {QStringLiteral("playbackPosition"), text("mac.recording.playbackPosition", "Playback position")},
        {QStringLiteral("saveHint"),
         text("mac.recording.saveHint", "Save to create your transcript and AI notes.")},
        {QStringLiteral("saveNote"), text("mac.recording.saveNote", "Save Note")},
        {QStringLiteral("exportAudio"), text("mac.recording.exportAudio", "Export audio")},
        {QStringLiteral("localNotice"), text("mac.recording.localNotice", "On this computer until you save")},
        {QStringLiteral("discardTitle"), text("mac.recording.discard.title", "Discard this recording?")},
        {QStringLiteral("discardMessage"),
         text("mac.recording.discard.message",
              "Your captured audio will be removed. This cannot be undone.")},
        {QStringLiteral("keepAudio"), text("mac.recording.keepAudio", "Keep Audio")},
        {QStringLiteral("discard"), L10n::text(QStringLiteral("recording.discard"))},
        {QStringLiteral("consentTitle"), text("mac.recording.consent.title", "AI processing")},
        {QStringLiteral("consentMessage"),
         text("mac.recording.consent.message", "Your audio and note content will be sent to our services for "
                                               "transcription and AI processing.")},
        {QStringLiteral("cancel"), L10n::text(QStringLiteral("common.cancel"))},
        {QStringLiteral("continueAndSave"), text("mac.recording.continueAndSave", "Continue & Save")},
    };
}

QColor MacCaptureViewModel::panelColor(bool dark) {
    return dark ? QColor::fromRgbF(0.105f, 0.12f, 0.15f) : QColor(Qt::white);
}

QColor MacCaptureViewModel::stripColor(bool dark) {
    return dark ? QColor::fromRgbF(0.055f, 0.065f, 0.085f) : QColor::fromRgbF(0.965f, 0.972f, 0.985f);
}

QColor MacCaptureViewModel::noticeColor(bool dark) {
    return dark ? QColor(255, 159, 10) : QColor(230, 126, 0);
}

// Returns at once; the session's and recorder's signals report how the start went.
void MacCaptureViewModel::startRecording() {
    detach(m_session.start(m_home, false, std::nullopt));
}

// Any index other than 1 selects a voice note, including the -1 a picker may send when nothing is
// selected.
void MacCaptureViewModel::selectMode(int index) {
    m_recorder.selectMode(index == 1 ? MacRecordingMode::Meeting : MacRecordingMode::VoiceNote);
}

void MacCaptureViewModel::selectMicrophone(int index) {
    if (!m_microphones) {
        return;
    }
    const QList<MacMicrophoneOption> &options = m_microphones->options();
    // Undoes the shift of microphoneEntries(): index 2 picks options[1]. Index 0 and anything out
    // of range clear the choice, which means automatic.
    if (index >= 1 && index <= options.size()) {
        m_microphones->setSelectedID(options[index - 1].id);
    } else {
        m_microphones->setSelectedID(std::nullopt);
    }
    // Runs for both branches, so going back to automatic is remembered just like a chosen device.
    m_microphones->persistSelection();
}

void MacCaptureViewModel::refreshMicrophones() {
    if (m_microphones) {
        m_microphones->refresh();
    }
}

void MacCaptureViewModel::togglePause() {
    if (phase() == Phase::Recording) {
        m_recorder.pause();
    } else {
        m_recorder.resume();
    }
}

// Serves both the finish button during capture and Save Note in review. Saving starts only if
// finish() returns Saved, and nobody waits for it here.
void MacCaptureViewModel::finish() {
    if (m_session.finish() == MacRecordingSession::FinishResult::Saved) {
        detach(m_session.save());
    }
}

// Limits the target to the recording: with 60 seconds, 75 becomes 60 and -5 becomes 0. Values that
// are not finite are ignored, as is a seek without a player.
void MacCaptureViewModel::seekPlayback(double value) {
    if (!std::isfinite(value) || !m_recorder.hasPlayer()) {
        return;
    }
    const double start = value <= 0 ? 0 : value;
    // With 0.0 as the first argument, std::max also turns a NaN duration into 0, since comparisons
    // with NaN are false.
    const double end = std::max(0.0, m_recorder.duration());
    m_recorder.setPlaybackTime(std::min(start, end));
}

void MacCaptureViewModel::togglePlayback() {
    m_recorder.togglePlayback();
}

// Captured audio is never dropped straight away: the prompt opens and the sheet stays until
// discardRecording() is called. With nothing recorded the recorder is interrupted first, then the
// sheet asks to close.
void MacCaptureViewModel::discardOrCancel() {
    if (m_recorder.hasRecording()) {
        setConfirmDiscard(true);
        return;
    }
    m_recorder.interrupt();
    Q_EMIT dismissRequested();
}

void MacCaptureViewModel::discardRecording() {
    setConfirmDiscard(false);
    m_session.discard();
    // If the discard takes the recorder from review to ready, recorderPhaseChanged() sends this
    // signal as well, so receivers should cope with getting it twice.
    Q_EMIT dismissRequested();
}

// Only withdraws the question. Nothing is saved or discarded here, so the user can try again.
void MacCaptureViewModel::cancelConsent() {
    m_session.setNeedsConsent(false);
}

void MacCaptureViewModel::continueConsent() {
    m_session.acceptConsentAndSave();
}

// The action is worked out at the moment of the key press, so a press in a state without a default
// does nothing. Both remaining actions, finish and save note, go through finish().
void MacCaptureViewModel::runDefaultAction() {
    const QString action = defaultAction();
    if (action == QLatin1String("start")) {
        startRecording();
    } else if (!action.isEmpty()) {
        finish();
    }
}

void MacCaptureViewModel::moveToFloating() {
    // Without a floating recorder the sheet stays: it is the only view of the recording.
    if (!canShowFloatingRecorder()) {
        return;
    }
    // The floating recorder appears before the sheet is asked to close, so a view of the recording
    // is there throughout.
    m_session.showPanel();
    Q_EMIT dismissRequested();
}

// Returns false when there is no recording or the destination is not a local file, for which
// toLocalFile() is empty; neither case touches the error text. Otherwise the result of the copy is
// returned and kept for errorText().
bool MacCaptureViewModel::exportTo(const QUrl &destination) {
    const QString source = m_recorder.filePath();
    const QString target = destination.toLocalFile();
    if (source.isEmpty() || target.isEmpty()) {
        return false;
    }
    const std::optional<bool> copied = RecordingExport::copy(source, destination);
    if (!copied) {
        return true; // the recording itself
    }
    // Success clears an earlier failure, so the old message does not linger after a retry that
    // worked.
    m_exportError = *copied ? std::nullopt : std::optional<QString>(RecordingExport::failureText());
    Q_EMIT changed();
    return *copied;
}

void MacCaptureViewModel::chooseExport() {
    if (!exportEnabled()) {
        return;
    }
    // The dialog can still be open when the sheet is gone; the guarded pointer turns a late answer
    // into a no-op.
    QPointer<MacCaptureViewModel> self(this);
    chooseExportFile(exportFileName(), [self](const QUrl &destination) {
        // An empty URL means no destination was chosen, and any earlier export error is left as it
        // is.
        if (self && !destination.isEmpty()) {
            self->exportTo(destination);
        }
    });
}

// To be called when the sheet leaves the screen. Playback ends with its controls, but a running
// capture goes on and is handed to the floating recorder.
void MacCaptureViewModel::disappeared() {
    m_recorder.stopPlayback();
    if (m_session.isCapturing()) {
        m_session.showPanel();
    }
}

// Review followed by ready means the recording has been dealt with, whether or not this sheet
// caused it, so the sheet asks to close. Other ways back to ready, such as from a permission
// request, leave it open.
void MacCaptureViewModel::recorderPhaseChanged(Phase phase) {
    const Phase before = m_lastPhase;
    // Updated before the signal, so a slot that causes another phase change is compared with this
    // phase and not with an outdated one.
    m_lastPhase = phase;
    if (before == Phase::Review && phase == Phase::Ready) {
        Q_EMIT dismissRequested();
    }
}
