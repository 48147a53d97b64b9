#pragma once

#include "capture/MeetingConsentQuestion.h"
#include "capture/MicrophoneRecorder.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>

class MicrophoneCatalog;
class RecordingImporting;
class RecordingSession;

// The in-window capture sheet: one recording of the shared session from the
// choice of mode and microphone through capture, review and save. Every text,
// size and enabled state the sheet shows is computed here from the session,
// its recorder, the microphone catalogue and the home model's busy state; the
// sheet only binds and calls. The model keeps no recording state of its own
// beyond the compact layout and the open discard question.
//
// `homeState` is the home model as an object with the boolean properties
// "isRefreshing" and "isMutating" (and their change signals); `home` is where
// a recording started here is saved. Main thread only.
class CaptureViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int phase READ phaseValue NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY changed)
    Q_PROPERTY(bool confirmDiscard READ confirmDiscard WRITE setConfirmDiscard NOTIFY changed)
    Q_PROPERTY(bool consentShown READ consentShown NOTIFY changed)
    // The recorder's question before a meeting recording starts: the sheet
    // shows it while it is asking.
    Q_PROPERTY(MeetingConsentQuestion *meetingConsent READ meetingConsent CONSTANT)
    // Frame and sizes.
    Q_PROPERTY(int panelWidth READ panelWidth NOTIFY changed)
    Q_PROPERTY(int panelHeight READ panelHeight NOTIFY changed)
    Q_PROPERTY(int contentSpacing READ contentSpacing NOTIFY changed)
    Q_PROPERTY(int contentPadding READ contentPadding NOTIFY changed)
    Q_PROPERTY(int headlineSize READ headlineSize NOTIFY changed)
    Q_PROPERTY(int clockSize READ clockSize NOTIFY changed)
    Q_PROPERTY(int clockTopPadding READ clockTopPadding NOTIFY changed)
    Q_PROPERTY(int meterHeight READ meterHeight NOTIFY changed)
    // Header.
    Q_PROPERTY(bool showMoveButton READ showMoveButton NOTIFY changed)
    Q_PROPERTY(QString sizeSymbol READ sizeSymbol NOTIFY changed)
    Q_PROPERTY(QString sizeTooltip READ sizeTooltip NOTIFY changed)
    // Hero row and clock.
    Q_PROPERTY(QString modeTitle READ modeTitle NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool statusRed READ statusRed NOTIFY changed)
    Q_PROPERTY(QString clockText READ clockText NOTIFY changed)
    Q_PROPERTY(QString clockAccessibility READ clockAccessibility NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // Meter.
    Q_PROPERTY(QList<float> levels READ levels NOTIFY changed)
    Q_PROPERTY(double meterOpacity READ meterOpacity NOTIFY changed)
    Q_PROPERTY(QString meterAccessibilityValue READ meterAccessibilityValue NOTIFY changed)
    Q_PROPERTY(bool showFinalSeconds READ showReview NOTIFY changed)
    // Set-up controls.
    Q_PROPERTY(bool showSetup READ showSetup NOTIFY changed)
    Q_PROPERTY(int modeIndex READ modeIndex NOTIFY changed)
    Q_PROPERTY(QStringList modeTitles READ modeTitles NOTIFY changed)
    Q_PROPERTY(bool showMeetingHint READ showMeetingHint NOTIFY changed)
    Q_PROPERTY(QVariantList microphoneEntries READ microphoneEntries NOTIFY changed)
    Q_PROPERTY(int microphoneIndex READ microphoneIndex NOTIFY changed)
    Q_PROPERTY(bool showMicrophoneMissing READ showMicrophoneMissing NOTIFY changed)
    // Source lines, title, error.
    Q_PROPERTY(bool showSourceLines READ showSourceLines NOTIFY changed)
    Q_PROPERTY(QString sourceDescription READ sourceDescription NOTIFY changed)
    Q_PROPERTY(QString sourceSymbol READ sourceSymbol NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool showTitleField READ showTitleField NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // Bottom area: "start", "preparing", "capture", "finishing", "review" or "saving".
    Q_PROPERTY(QString actionRow READ actionRow NOTIFY changed)
    // What Return runs: "start", "finish", "saveNote" or "" (nothing).
    Q_PROPERTY(QString defaultAction READ defaultAction NOTIFY changed)
    Q_PROPERTY(QString pauseText READ pauseText NOTIFY changed)
    Q_PROPERTY(QString pauseSymbol READ pauseSymbol NOTIFY changed)
    // Review block.
    Q_PROPERTY(bool showReview READ showReview NOTIFY changed)
    Q_PROPERTY(double sliderValue READ sliderValue NOTIFY changed)
    Q_PROPERTY(double sliderMaximum READ sliderMaximum NOTIFY changed)
    Q_PROPERTY(bool sliderEnabled READ sliderEnabled NOTIFY changed)
    Q_PROPERTY(QString playbackTimeText READ playbackTimeText NOTIFY changed)
    Q_PROPERTY(QString playText READ playText NOTIFY changed)
    Q_PROPERTY(QString playSymbol READ playSymbol NOTIFY changed)
    Q_PROPERTY(bool playEnabled READ playEnabled NOTIFY changed)
    Q_PROPERTY(bool saveNoteEnabled READ saveNoteEnabled NOTIFY changed)
    // Footer.
    Q_PROPERTY(QString footerText READ footerText NOTIFY changed)
    Q_PROPERTY(QString footerSymbol READ footerSymbol NOTIFY changed)
    Q_PROPERTY(bool footerEnabled READ footerEnabled NOTIFY changed)
    Q_PROPERTY(bool showExport READ showExport NOTIFY changed)
    Q_PROPERTY(bool exportEnabled READ exportEnabled NOTIFY changed)
    Q_PROPERTY(QString exportFileName READ exportFileName NOTIFY changed)
    // Dismissal by the user through the window (Escape, clicking outside).
    Q_PROPERTY(bool canDismiss READ canDismiss NOTIFY changed)
    // Fixed texts of the sheet, by name.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    CaptureViewModel(RecordingSession &session, MicrophoneCatalog *microphones,
                     std::shared_ptr<RecordingImporting> home, QObject *homeState, QObject *parent = nullptr);
    ~CaptureViewModel() override;

    using Phase = MicrophoneRecorder::Phase;

    Phase phase() const;
    int phaseValue() const { return int(phase()); }
    bool isSaving() const;
    bool compact() const { return m_compact; }
    void setCompact(bool compact);
    bool confirmDiscard() const { return m_confirmDiscard; }
    void setConfirmDiscard(bool shown);
    bool consentShown() const;
    MeetingConsentQuestion *meetingConsent() const { return m_recorder.meetingConsent(); }

    int panelWidth() const;
    int panelHeight() const;
    int contentSpacing() const { return m_compact ? 18 : 24; }
    int contentPadding() const { return m_compact ? 24 : 30; }
    int headlineSize() const { return m_compact ? 21 : 24; }
    int clockSize() const { return m_compact ? 46 : 62; }
    int clockTopPadding() const { return m_compact ? 0 : 8; }
    int meterHeight() const { return m_compact ? 48 : 78; }

    bool showMoveButton() const;
    QString sizeSymbol() const;
    QString sizeTooltip() const;

    QString modeTitle() const;
    QString headline() const;
    QString statusText() const;
    bool statusRed() const { return phase() == Phase::Recording; }
    QString clockText() const;
    QString clockAccessibility() const;
    QString subtitle() const;

    QList<float> levels() const;
    double meterOpacity() const { return phase() == Phase::Paused ? 0.3 : 0.7; }
    QString meterAccessibilityValue() const;

    bool showSetup() const { return phase() == Phase::Ready; }
    int modeIndex() const;
    QStringList modeTitles() const;
    bool showMeetingHint() const;
    // {"title", "id"} per entry: automatic (id ""), then one per connected microphone.
    QVariantList microphoneEntries() const;
    int microphoneIndex() const;
    bool showMicrophoneMissing() const;

    bool showSourceLines() const;
    QString sourceDescription() const;
    QString sourceSymbol() const;
    QString notice() const;
    bool showTitleField() const;
    QString title() const;
    void setTitle(const QString &title);
    QString errorText() const;

    QString actionRow() const;
    QString defaultAction() const;
    QString pauseText() const;
    QString pauseSymbol() const;

    bool showReview() const { return phase() == Phase::Review; }
    double sliderValue() const;
    double sliderMaximum() const;
    bool sliderEnabled() const;
    QString playbackTimeText() const;
    QString playText() const;
    QString playSymbol() const;
    bool playEnabled() const;
    bool saveNoteEnabled() const;

    QString footerText() const;
    QString footerSymbol() const;
    bool footerEnabled() const { return !isSaving(); }
    bool showExport() const;
    bool exportEnabled() const { return showExport() && !isSaving(); }
    QString exportFileName() const;

    bool canDismiss() const;
    QVariantMap texts() const;

    // The sheet's own surfaces and the notice colour, by appearance.
    Q_INVOKABLE static QColor panelColor(bool dark);
    Q_INVOKABLE static QColor stripColor(bool dark);
    Q_INVOKABLE static QColor noticeColor(bool dark);

    // Actions of the sheet.
    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void selectMode(int index);
    Q_INVOKABLE void selectMicrophone(int index);
    Q_INVOKABLE void refreshMicrophones();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void finish();
    Q_INVOKABLE void seekPlayback(double value);
    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE void discardOrCancel();
    Q_INVOKABLE void discardRecording();
    Q_INVOKABLE void cancelConsent();
    Q_INVOKABLE void continueConsent();
    Q_INVOKABLE void toggleCompact() { setCompact(!m_compact); }
    Q_INVOKABLE void moveToFloating();
    // Return in the sheet: the prominent button of the action row, when it is
    // on screen and enabled.
    Q_INVOKABLE void runDefaultAction();
    // Copies the recording to `destination` (a file the user picked); the
    // recording stays where it is. False when there is nothing to copy or the
    // copy failed (the error line then says so).
    Q_INVOKABLE bool exportTo(const QUrl &destination);
    // Asks where to export (a save dialog suggesting the file's own name), then exports there.
    Q_INVOKABLE void chooseExport();
    // How the export destination is chosen; default: a non-modal save dialog.
    std::function<void(const QString &suggestedName, std::function<void(const QUrl &)> chosen)>
        chooseExportFile;
    // The sheet went away, whatever closed it.
    Q_INVOKABLE void disappeared();

Q_SIGNALS:
    void changed();
    // The sheet closes itself.
    void dismissRequested();

private:
    void recorderPhaseChanged(Phase phase);
    bool canShowFloatingRecorder() const;

    RecordingSession &m_session;
    MicrophoneRecorder &m_recorder;
    QPointer<MicrophoneCatalog> m_microphones;
    std::shared_ptr<RecordingImporting> m_home;
    QPointer<QObject> m_homeState;
    Phase m_lastPhase;
    bool m_compact = false;
    bool m_confirmDiscard = false;
    std::optional<QString> m_exportError;
};
