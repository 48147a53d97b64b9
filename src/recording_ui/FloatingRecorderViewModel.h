#pragma once

#include "capture/MeetingConsentQuestion.h"
#include "capture/MicrophoneRecorder.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

class RecordingSession;

// The floating recorder's content: the running recording of the shared
// session in a compact layout (clock, last levels, pause and finish) or an
// expanded one that adds the status block (title and source while capturing,
// the review message and Save Note, the consent question, the saving
// progress) and the discard footer, and the recorder's meeting question
// while a meeting recording started elsewhere waits on it. Review, saving and any recorder error
// always show the expanded layout; the window takes `panelHeight`.
// Main thread only.
class FloatingRecorderViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY changed)
    Q_PROPERTY(bool isExpanded READ isExpanded NOTIFY changed)
    Q_PROPERTY(int panelHeight READ panelHeight NOTIFY changed)
    Q_PROPERTY(bool confirmDiscard READ confirmDiscard WRITE setConfirmDiscard NOTIFY changed)
    // Header.
    Q_PROPERTY(QString modeTitle READ modeTitle NOTIFY changed)
    Q_PROPERTY(QString expandSymbol READ expandSymbol NOTIFY changed)
    Q_PROPERTY(QString expandTooltip READ expandTooltip NOTIFY changed)
    // Controls row.
    Q_PROPERTY(bool dotRed READ dotRed NOTIFY changed)
    Q_PROPERTY(QString clockText READ clockText NOTIFY changed)
    Q_PROPERTY(QList<float> levels READ levels NOTIFY changed)
    Q_PROPERTY(double meterOpacity READ meterOpacity NOTIFY changed)
    Q_PROPERTY(bool showControls READ showControls NOTIFY changed)
    Q_PROPERTY(QString pauseSymbol READ pauseSymbol NOTIFY changed)
    Q_PROPERTY(QString pauseTooltip READ pauseTooltip NOTIFY changed)
    // Status block: "saving", "consent", "review" or "capturing".
    Q_PROPERTY(QString statusBlock READ statusBlock NOTIFY changed)
    Q_PROPERTY(QString reviewMessage READ reviewMessage NOTIFY changed)
    Q_PROPERTY(bool saveNoteEnabled READ saveNoteEnabled NOTIFY changed)
    Q_PROPERTY(bool showExport READ showExport NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString recorderError READ recorderError NOTIFY changed)
    // Status line while capturing: "paused", "notice" or "source", and its text.
    Q_PROPERTY(QString statusLineKind READ statusLineKind NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    // Footer.
    Q_PROPERTY(bool footerEnabled READ footerEnabled NOTIFY changed)
    Q_PROPERTY(bool showLocalNotice READ showLocalNotice NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    // Asked before a meeting recording starts.
    Q_PROPERTY(MeetingConsentQuestion *meetingConsent READ meetingConsent CONSTANT)
public:
    explicit FloatingRecorderViewModel(RecordingSession &session, QObject *parent = nullptr);

    using Phase = MicrophoneRecorder::Phase;
    static constexpr int kLevelCount = 14;

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    bool isExpanded() const;
    int panelHeight() const;
    bool confirmDiscard() const { return m_confirmDiscard; }
    void setConfirmDiscard(bool shown);

    QString modeTitle() const;
    QString expandSymbol() const;
    QString expandTooltip() const;

    bool dotRed() const;
    QString clockText() const;
    QList<float> levels() const;
    double meterOpacity() const;
    bool showControls() const;
    QString pauseSymbol() const;
    QString pauseTooltip() const;

    QString statusBlock() const;
    QString reviewMessage() const;
    bool saveNoteEnabled() const;
    bool showExport() const;
    QString title() const;
    void setTitle(const QString &title);
    QString recorderError() const;
    QString statusLineKind() const;
    QString statusLine() const;

    bool footerEnabled() const;
    bool showLocalNotice() const { return showControls(); }
    QVariantMap texts() const;
    MeetingConsentQuestion *meetingConsent() const { return m_recorder.meetingConsent(); }

    // The notice colour, by appearance.
    Q_INVOKABLE static QColor noticeColor(bool dark);

    Q_INVOKABLE void toggleExpanded() { setExpanded(!m_expanded); }
    Q_INVOKABLE void togglePause();
    // The finish button and Save Note: finish, and save only when finishing says so.
    Q_INVOKABLE void finish();
    Q_INVOKABLE void continueConsent();
    Q_INVOKABLE void requestDiscard();
    Q_INVOKABLE void discard();
    // Asks where to export (a save dialog suggesting the file's own name) and
    // copies the recording there; the recording stays where it is.
    Q_INVOKABLE void chooseExport();
    // How the export destination is chosen; default: a non-modal save dialog.
    std::function<void(const QString &suggestedName, std::function<void(const QUrl &)> chosen)>
        chooseExportFile;

Q_SIGNALS:
    void changed();
    // The layout's height changed (the window follows it).
    void panelHeightChanged(int height);

private:
    void emitChanged();

    RecordingSession &m_session;
    MicrophoneRecorder &m_recorder;
    bool m_expanded = false;
    bool m_confirmDiscard = false;
    int m_lastHeight = 0;
    std::optional<QString> m_exportError;
};
