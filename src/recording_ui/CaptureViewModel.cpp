/*
 * Each getter works out its value from the session, the recorder and the microphone catalogue when
 * it is read, and signals from those objects are funnelled into one changed() signal that makes
 * bindings read again. User actions go the other way: they call the session, recorder or
 * catalogue, and the outcome comes back through the same signals. The recorder's phase and the
 * session's saving flag drive most choices; actionRow() condenses them into one key, from which
 * defaultAction() and runDefaultAction() follow. Closing is requested through dismissRequested(),
 * and whoever closes the sheet is expected to report back through disappeared(). Start and save
 * are coroutines that run on without being awaited.
 */
#include "recording_ui/CaptureViewModel.h"

#include "recording_ui/RecordingExport.h"

#include "capture/MicrophoneCatalog.h"
#include "capture/RecordingImporting.h"
#include "capture/RecordingSession.h"
#include "recording_ui/HomeBusyChanges.h"
#include "recording_ui/RecordingDurationText.h"
#include "services/L10n.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <limits>

namespace {

using L10n::text;

// Whole units of a value for an accessibility text; values that are not
// finite or do not fit read 0.
qint64 wholeOrZero(double value) {
    // The limit lies just below 2^63 (about 9.223e18), because converting a double outside the
    // qint64 range is undefined behaviour. NaN needs the isfinite test: a comparison with NaN is
    // false, so the size test alone would let it through.
    if (!std::isfinite(value) || std::abs(value) >= 9.2e18) {
        return 0;
    }
    // Truncation drops the fraction toward zero: 75.8 becomes 75 and -0.5 becomes 0.
    return qint64(std::trunc(value));
}

// Fires a task the caller does not wait for.
template <typename T> void detach(QCoro::Task<T> task) {
    // The task is passed as a parameter, not captured, so it is moved into the coroutine's own
    // frame and lives as long as the wait does. The lambda object is a temporary that is gone
    // after this statement; a capture would dangle once the coroutine resumed.
    [](QCoro::Task<T> running) -> QCoro::Task<void> {
        co_await std::move(running);
    }(std::move(task));
}

} // namespace

// `session` and its recorder are held as references, so session.recorder() must not be null and
// both must outlive this model. The catalogue and the home state may be null or be destroyed
// earlier, since QPointer then reads as null. m_lastPhase is initialised from m_recorder, which
// works because m_recorder is declared before it in the class.
CaptureViewModel::CaptureViewModel(RecordingSession &session, MicrophoneCatalog *microphones,
                                   std::shared_ptr<RecordingImporting> home, QObject *homeState,
                                   QObject *parent)
    : QObject(parent), m_session(session), m_recorder(*session.recorder()), m_microphones(microphones),
      m_home(std::move(home)), m_homeState(homeState), m_lastPhase(m_recorder.phase()) {
    // Set here so that chooseExport() can call it without a check. A replacement must be callable
    // too: calling an empty std::function throws std::bad_function_call.
    chooseExportFile = [](const QString &suggestedName, std::function<void(const QUrl &)> chosen) {
        RecordingExport::chooseFile(text("mac.recording.exportAudio", "Export audio"), suggestedName,
                                    std::move(chosen));
    };
    // The properties share the one changed() signal and nothing is cached, so a single emission
    // refreshes the whole sheet. A getter that starts to read from a new source needs that source
    // connected here, or its bindings go stale.
    connect(&m_session, &RecordingSession::changed, this, &CaptureViewModel::changed);
    connect(&m_session, &RecordingSession::isSavingChanged, this, &CaptureViewModel::changed);
    connect(&m_session, &RecordingSession::errorChanged, this, &CaptureViewModel::changed);
    connect(&m_session, &RecordingSession::titleChanged, this, &CaptureViewModel::changed);
    connect(&m_session, &RecordingSession::needsConsentChanged, this, &CaptureViewModel::changed);
    connect(&m_recorder, &MicrophoneRecorder::changed, this, &CaptureViewModel::changed);
    // This slot only tracks the phase and may ask for dismissal; refreshing the properties is left
    // to the connections that lead to changed().
    connect(&m_recorder, &MicrophoneRecorder::phaseChanged, this, &CaptureViewModel::recorderPhaseChanged);
    if (m_microphones) {
        connect(m_microphones, &MicrophoneCatalog::optionsChanged, this, &CaptureViewModel::changed);
        connect(m_microphones, &MicrophoneCatalog::selectedIDChanged, this, &CaptureViewModel::changed);
        connect(m_microphones, &MicrophoneCatalog::automaticNameChanged, this, &CaptureViewModel::changed);
        connect(m_microphones, &MicrophoneCatalog::availableSelectedIDChanged, this,
                &CaptureViewModel::changed);
    }
    // The home model is known here only as a QObject, so its busy state is found by property name,
    // as in saveNoteEnabled().
    forwardHomeBusyChanges(m_homeState, this);
}

CaptureViewModel::~CaptureViewModel() = default;

CaptureViewModel::Phase CaptureViewModel::phase() const {
    return m_recorder.phase();
}

bool CaptureViewModel::isSaving() const {
    return m_session.isSaving();
}

// Emitting only on a real change keeps a two-way binding that writes the same value back from
// causing another round of updates. setConfirmDiscard() follows the same rule.
void CaptureViewModel::setCompact(bool compact) {
    if (m_compact != compact) {
        m_compact = compact;
        Q_EMIT changed();
    }
}

void CaptureViewModel::setConfirmDiscard(bool shown) {
    if (m_confirmDiscard != shown) {
        m_confirmDiscard = shown;
        Q_EMIT changed();
    }
}

bool CaptureViewModel::consentShown() const {
    return m_session.needsConsent();
}

int CaptureViewModel::panelWidth() const {
    return m_compact ? 460 : 590;
}

// Unlike the width, the height depends on the phase as well as the layout: entering review grows
// it from 560 to 720, or from 470 to 650 when compact.
int CaptureViewModel::panelHeight() const {
    if (phase() == Phase::Review) {
        return m_compact ? 650 : 720;
    }
    return m_compact ? 470 : 560;
}

bool CaptureViewModel::showMoveButton() const {
    return m_recorder.hasRecording() && canShowFloatingRecorder();
}

// Either a panel already exists or the session has a factory that can make one. showMoveButton()
// and moveToFloating() share this test, so the button is not offered where the move would be
// refused.
bool CaptureViewModel::canShowFloatingRecorder() const {
    return m_session.panel() != nullptr || bool(m_session.makePanel);
}

QString CaptureViewModel::sizeSymbol() const {
    return m_compact ? QStringLiteral("arrow.up.left.and.arrow.down.right")
                     : QStringLiteral("arrow.down.right.and.arrow.up.left");
}

QString CaptureViewModel::sizeTooltip() const {
    return m_compact ? text("mac.recording.expandRecorder", "Expand recorder")
                     : text("mac.recording.compactRecorder", "Compact recorder");
}

QString CaptureViewModel::modeTitle() const {
    return RecordingModes::noteTitle(m_recorder.mode()).toUpper();
}

QString CaptureViewModel::headline() const {
    if (phase() == Phase::Review) {
        return text("mac.recording.headline.review", "Make it a note.");
    }
    if (m_recorder.mode() == RecordingMode::Meeting) {
        return text("mac.recording.headline.meeting", "Keep the conversation.");
    }
    return text("mac.recording.headline.voiceNote", "A thought worth keeping.");
}

// Saving is tested before the phase, because the phase alone does not tell that a save is running.
// actionRow() uses the same order, so the status and the bottom row agree.
QString CaptureViewModel::statusText() const {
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
    // Ready is listed instead of using a default label, so a compiler that warns about unhandled
    // enum values can point here when a phase is added.
    case Phase::Ready:
        break;
    }
    return text("mac.recording.status.ready", "Ready");
}

QString CaptureViewModel::clockText() const {
    return recordingDurationText(m_recorder.duration());
}

QString CaptureViewModel::clockAccessibility() const {
    return L10n::formatWithDefault(QStringLiteral("mac.recording.durationAccessibility"),
                                   QStringLiteral("Duration %d seconds"), wholeOrZero(m_recorder.duration()));
}

// The order of the tests matters: review wins over the mode, and a meeting shows its source label
// in every other phase. The phase-specific lines are therefore for voice notes, where a pending
// permission request reads the same as Ready.
QString CaptureViewModel::subtitle() const {
    const Phase current = phase();
    if (current == Phase::Review) {
        return text("mac.recording.subtitle.review", "Listen back before you save.");
    }
    if (m_recorder.mode() == RecordingMode::Meeting) {
        return RecordingModes::sourceLabel(RecordingMode::Meeting);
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

QList<float> CaptureViewModel::levels() const {
    return m_recorder.levels();
}

// Reads out the last entry of the levels as a whole percentage, so 0.426 gives 42. The value is
// not clamped: a level of 1.2 would read as 120.
QString CaptureViewModel::meterAccessibilityValue() const {
    if (phase() == Phase::Paused) {
        return text("mac.recording.status.paused", "Paused");
    }
    const QList<float> &values = m_recorder.levels();
    // The empty check must come first, since last() may not be called on an empty list.
    const qint64 percent = values.isEmpty() ? 0 : wholeOrZero(double(values.last()) * 100);
    return L10n::formatWithDefault(QStringLiteral("mac.recording.levelPercent"), QStringLiteral("%d percent"),
                                   percent);
}

// Position 0 is the voice note and 1 the meeting. modeTitles() and selectMode() use the same
// positions, so the three must change together.
int CaptureViewModel::modeIndex() const {
    return m_recorder.mode() == RecordingMode::Meeting ? 1 : 0;
}

QStringList CaptureViewModel::modeTitles() const {
    return {RecordingModes::noteTitle(RecordingMode::VoiceNote),
            RecordingModes::noteTitle(RecordingMode::Meeting)};
}

bool CaptureViewModel::showMeetingHint() const {
    return showSetup() && m_recorder.mode() == RecordingMode::Meeting;
}

// The automatic entry is added even without a catalogue, so row 0 exists in every case. Connected
// microphones follow in catalogue order, which puts options[i] at row i + 1; microphoneIndex() and
// selectMicrophone() depend on that offset.
QVariantList CaptureViewModel::microphoneEntries() const {
    QString automatic;
    // The tests run from left to right: catalogue present, name present, name not empty.
    // Reordering them would dereference a null pointer or an empty optional.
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
        for (const MicrophoneOption &option : m_microphones->options()) {
            entries.append(
                QVariantMap{{QStringLiteral("title"), option.name}, {QStringLiteral("id"), option.id}});
        }
    }
    return entries;
}

// Finds the row for the selected microphone in microphoneEntries(): a match at options[1] gives 2.
// With no catalogue, no available selection or an id that is not in the list, the result is 0, the
// automatic row.
int CaptureViewModel::microphoneIndex() const {
    if (!m_microphones) {
        return 0;
    }
    const std::optional<QString> shown = m_microphones->availableSelectedID();
    if (!shown) {
        return 0;
    }
    const QList<MicrophoneOption> &options = m_microphones->options();
    for (int i = 0; i < options.size(); ++i) {
        if (options[i].id == *shown) {
            return i + 1;
        }
    }
    return 0;
}

// The catalogue can hold a chosen id while reporting no available one. In that state
// microphoneIndex() shows the automatic row, and this flag lets the sheet explain why.
bool CaptureViewModel::showMicrophoneMissing() const {
    return m_microphones && m_microphones->selectedID() && !m_microphones->availableSelectedID();
}

bool CaptureViewModel::showSourceLines() const {
    const Phase current = phase();
    return current == Phase::RequestingPermission || current == Phase::Recording || current == Phase::Paused;
}

QString CaptureViewModel::sourceDescription() const {
    return m_recorder.sourceDescription();
}

QString CaptureViewModel::sourceSymbol() const {
    return m_recorder.mode() == RecordingMode::Meeting ? QStringLiteral("waveform") : QStringLiteral("mic");
}

QString CaptureViewModel::notice() const {
    return m_recorder.noticeText();
}

bool CaptureViewModel::showTitleField() const {
    return m_session.isCapturing();
}

QString CaptureViewModel::title() const {
    return m_session.title();
}

void CaptureViewModel::setTitle(const QString &title) {
    m_session.setTitle(title);
}

// One line serves three sources, in order: session, recorder, then export. An export failure stays
// hidden while either of the others has text.
QString CaptureViewModel::errorText() const {
    if (!m_session.errorText().isEmpty()) {
        return m_session.errorText();
    }
    if (!m_recorder.errorText().isEmpty()) {
        return m_recorder.errorText();
    }
    return m_exportError.value_or(QString());
}

// The returned keys are compared as strings in defaultAction(), so renaming one here means
// changing it there as well. Review is the one phase with two outcomes, depending on whether the
// recorder is still finishing the file.
QString CaptureViewModel::actionRow() const {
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

// Built on actionRow() so that Return matches the row on screen. "capture" covers paused
// recordings too, so Return finishes a paused recording and does not resume it. In review the
// result is empty while saving a note is disabled.
QString CaptureViewModel::defaultAction() const {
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

// Any phase other than Recording reads as resume. pauseSymbol() and togglePause() make the same
// test, so the label, the icon and the action stay in step.
QString CaptureViewModel::pauseText() const {
    return phase() == Phase::Recording ? L10n::text(QStringLiteral("recording.pause"))
                                       : L10n::text(QStringLiteral("recording.resume"));
}

QString CaptureViewModel::pauseSymbol() const {
    return phase() == Phase::Recording ? QStringLiteral("pause.fill") : QStringLiteral("mic");
}

double CaptureViewModel::sliderValue() const {
    const double value = m_recorder.playbackTime();
    return std::isfinite(value) ? value : 0;
}

double CaptureViewModel::sliderMaximum() const {
    const double duration = m_recorder.duration();
    return std::isfinite(duration) && duration > 0.01 ? duration : 0.01;
}

bool CaptureViewModel::sliderEnabled() const {
    return m_recorder.hasPlayer() && m_recorder.duration() > 0 && !isSaving();
}

QString CaptureViewModel::playbackTimeText() const {
    return recordingDurationText(m_recorder.playbackTime());
}

QString CaptureViewModel::playText() const {
    return m_recorder.isPlaying() ? L10n::text(QStringLiteral("recording.pause"))
                                  : text("mac.recording.play", "Play");
}

QString CaptureViewModel::playSymbol() const {
    return m_recorder.isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

bool CaptureViewModel::playEnabled() const {
    return m_recorder.hasPlayer() && m_recorder.duration() > 0;
}

// A missing home state counts as not busy. So does a property that does not exist under these
// names, because property() then returns an invalid QVariant and toBool() gives false; renaming
// either one on the home model would silently drop this guard.
bool CaptureViewModel::saveNoteEnabled() const {
    const bool homeBusy = m_homeState && (m_homeState->property("isRefreshing").toBool() ||
                                          m_homeState->property("isMutating").toBool());
    return !homeBusy && m_recorder.duration() > 0;
}

// Tests hasRecording() just as discardOrCancel() does, so the button's text says which of the two
// paths a click takes.
QString CaptureViewModel::footerText() const {
    return m_recorder.hasRecording() ? L10n::text(QStringLiteral("recording.discard"))
                                     : L10n::text(QStringLiteral("common.cancel"));
}

QString CaptureViewModel::footerSymbol() const {
    return m_recorder.hasRecording() ? QStringLiteral("trash") : QStringLiteral("xmark");
}

bool CaptureViewModel::showExport() const {
    return phase() == Phase::Review && m_recorder.hasRecording();
}

QString CaptureViewModel::exportFileName() const {
    return QFileInfo(m_recorder.filePath()).fileName();
}

// Blocks only dismissal through the window. While permission is being requested the footer button
// still works, and discardOrCancel() then interrupts the recorder before closing.
bool CaptureViewModel::canDismiss() const {
    return !m_recorder.hasRecording() && phase() != Phase::RequestingPermission && !isSaving();
}

// The property is declared CONSTANT, so bindings do not read it again. Only texts that are
// independent of phase, mode and layout belong here; the others have properties of their own. The
// keys are looked up by name, so renaming one must be matched where it is read.
QVariantMap CaptureViewModel::texts() const {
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

// fromRgbF takes channels from 0 to 1, while the integer constructor in noticeColor() takes 0 to
// 255; the two scales must not be mixed.
QColor CaptureViewModel::panelColor(bool dark) {
    return dark ? QColor::fromRgbF(0.105f, 0.12f, 0.15f) : QColor(Qt::white);
}

QColor CaptureViewModel::stripColor(bool dark) {
    return dark ? QColor::fromRgbF(0.055f, 0.065f, 0.085f) : QColor::fromRgbF(0.965f, 0.972f, 0.985f);
}

QColor CaptureViewModel::noticeColor(bool dark) {
    return dark ? QColor(255, 159, 10) : QColor(230, 126, 0);
}

// Nothing is awaited or returned here. Progress and errors reach the sheet through the session and
// recorder signals connected in the constructor.
void CaptureViewModel::startRecording() {
    detach(m_session.start(m_home, false, std::nullopt));
}

// Every index other than 1 selects the voice note, including -1 for no selection.
void CaptureViewModel::selectMode(int index) {
    m_recorder.selectMode(index == 1 ? RecordingMode::Meeting : RecordingMode::VoiceNote);
}

void CaptureViewModel::selectMicrophone(int index) {
    if (!m_microphones) {
        return;
    }
    const QList<MicrophoneOption> &options = m_microphones->options();
    // Undoes the offset of microphoneEntries(): with three microphones, index 3 picks options[2].
    // Index 0 and anything out of range, such as 4 or -1, selects automatic, stored as no id.
    if (index >= 1 && index <= options.size()) {
        m_microphones->setSelectedID(options[index - 1].id);
    } else {
        m_microphones->setSelectedID(std::nullopt);
    }
    // Has to follow the assignment above, so that it is the new choice that gets persisted.
    m_microphones->persistSelection();
}

void CaptureViewModel::refreshMicrophones() {
    if (m_microphones) {
        m_microphones->refresh();
    }
}

void CaptureViewModel::togglePause() {
    if (phase() == Phase::Recording) {
        m_recorder.pause();
    } else {
        m_recorder.resume();
    }
}

void CaptureViewModel::finish() {
    // Only a result of Saved goes on to save(); with any other result no save is started here.
    if (m_session.finish() == RecordingSession::FinishResult::Saved) {
        detach(m_session.save());
    }
}

// Limits the position to the recording: with a duration of 90, a value of 120 seeks to 90 and -5
// seeks to 0. Non-finite values are ignored, as are calls without a player.
void CaptureViewModel::seekPlayback(double value) {
    if (!std::isfinite(value) || !m_recorder.hasPlayer()) {
        return;
    }
    const double start = value <= 0 ? 0 : value;
    // The argument order matters for a NaN duration: std::max returns its first argument when the
    // comparison is false, so this gives 0. Swapped, it would pass the NaN on.
    const double end = std::max(0.0, m_recorder.duration());
    m_recorder.setPlaybackTime(std::min(start, end));
}

void CaptureViewModel::togglePlayback() {
    m_recorder.togglePlayback();
}

// With a recording present this only opens the question; the audio is removed when
// discardRecording() is called. Without one there is nothing to confirm, so the recorder is
// interrupted and the sheet closes at once.
void CaptureViewModel::discardOrCancel() {
    if (m_recorder.hasRecording()) {
        setConfirmDiscard(true);
        return;
    }
    m_recorder.interrupt();
    Q_EMIT dismissRequested();
}

void CaptureViewModel::discardRecording() {
    setConfirmDiscard(false);
    m_session.discard();
    // Needed because recorderPhaseChanged() asks for dismissal only on the step from Review to
    // Ready, while a discard can also come during capture. If the discard does cause that step,
    // the signal fires twice, so its receiver must tolerate a repeat.
    Q_EMIT dismissRequested();
}

void CaptureViewModel::cancelConsent() {
    // Clears the flag behind consentShown() and nothing else: the recording is not discarded here.
    m_session.setNeedsConsent(false);
}

void CaptureViewModel::continueConsent() {
    m_session.acceptConsentAndSave();
}

void CaptureViewModel::runDefaultAction() {
    const QString action = defaultAction();
    if (action == QLatin1String("start")) {
        startRecording();
    } else if (!action.isEmpty()) {
        // Both "finish" and "saveNote" lead to finish(), which ends the capture if needed and
        // starts the save.
        finish();
    }
}

void CaptureViewModel::moveToFloating() {
    // Without a floating recorder the sheet stays: it is the only view of the recording.
    if (!canShowFloatingRecorder()) {
        return;
    }
    // The panel is shown before the sheet is asked to close, so the recording is not left without
    // a view in between.
    m_session.showPanel();
    Q_EMIT dismissRequested();
}

bool CaptureViewModel::exportTo(const QUrl &destination) {
    const QString source = m_recorder.filePath();
    // toLocalFile() returns an empty string for a URL that is not a local file, so such
    // destinations are rejected below before any copying.
    const QString target = destination.toLocalFile();
    if (source.isEmpty() || target.isEmpty()) {
        return false;
    }
    // The result has three states: no value when the destination is the recording itself, true
    // when copied, false when the copy failed. The first counts as success and leaves an earlier
    // export error as it was.
    const std::optional<bool> copied = RecordingExport::copy(source, destination);
    if (!copied) {
        return true; // the recording itself
    }
    m_exportError = *copied ? std::nullopt : std::optional<QString>(RecordingExport::failureText());
    // m_exportError belongs to this model, so no signal from the session or recorder announces it;
    // without this emission errorText() would not be read again.
    Q_EMIT changed();
    return *copied;
}

void CaptureViewModel::chooseExport() {
    if (!exportEnabled()) {
        return;
    }
    // The default dialog is non-modal and can outlive this model. The QPointer turns null when the
    // model is destroyed, so a late choice is dropped instead of calling into a dead object.
    QPointer<CaptureViewModel> self(this);
    chooseExportFile(exportFileName(), [self](const QUrl &destination) {
        if (self && !destination.isEmpty()) {
            // exportTo() reads the recorder's file path now, not when the dialog opened, so if the
            // path has become empty meanwhile nothing is copied.
            self->exportTo(destination);
        }
    });
}

// Playback stops however the sheet was closed, while a capture carries on and is handed to the
// floating panel. After moveToFloating() this asks for the panel a second time.
void CaptureViewModel::disappeared() {
    m_recorder.stopPlayback();
    if (m_session.isCapturing()) {
        m_session.showPanel();
    }
}

// The signal carries only the new phase, so the previous one is remembered to recognise a
// transition. Review to Ready means the reviewed recording is gone and the sheet closes, whichever
// view caused it; other ways back to Ready leave it open.
void CaptureViewModel::recorderPhaseChanged(Phase phase) {
    const Phase before = m_lastPhase;
    // Updated before the signal is emitted, so a handler that triggers another phase change is
    // compared with the current phase and not an outdated one.
    m_lastPhase = phase;
    if (before == Phase::Review && phase == Phase::Ready) {
        Q_EMIT dismissRequested();
    }
}
