#pragma once

#include "capture/MicrophoneRecorder.h"
#include "capture/RecordingMode.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class AnalyticsManager;
class Defaults;
class RecordingImporting;
class RecordingPanel;

// The app's one recording session, shared by every surface that records (the
// capture panel, the floating recorder, the notch row, the menu bar, the
// meeting prompts, the quit guard). Around its recorder it refuses to record
// while dictation holds the microphone, surfaces a running recording in the
// notch or the floating panel, asks for the AI-processing consent before a
// save and hands the finished file to the home model's audio import.
//
// Any change of the session or of its recorder is announced by changed().
// Main thread only.
class RecordingSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(MicrophoneRecorder *recorder READ recorder CONSTANT)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(bool needsConsent READ needsConsent WRITE setNeedsConsent NOTIFY needsConsentChanged)
    Q_PROPERTY(bool savingInNotch READ savingInNotch NOTIFY savingInNotchChanged)
    Q_PROPERTY(bool isCapturing READ isCapturing NOTIFY changed)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)
public:
    enum class FinishResult {
        Saved,        // ready to save: the caller now runs save()
        NeedsConsent, // the consent question must be answered first
        Failed,       // nothing to save, or a save is running
        Nothing,      // callers' own "no recording was finished"; finish() never answers it
    };
    Q_ENUM(FinishResult)

    struct Collaborators {
        MicrophoneRecorder::Collaborators recorder = MicrophoneRecorder::recordingSessionCollaborators();
        // Whether the AI-processing consent is still missing; default: the shared consent manager.
        std::function<bool()> consentNeeded;
        // Where the consent is recorded; default: the standard defaults.
        Defaults *defaults = nullptr;
        // Default: AnalyticsManager::shared().
        AnalyticsManager *analytics = nullptr;
    };

    // Over the recorder collaborators of the app (system engines, shared services).
    explicit RecordingSession(QObject *parent = nullptr);
    explicit RecordingSession(Collaborators collaborators, QObject *parent = nullptr);
    ~RecordingSession() override;

    static QString finishResultName(FinishResult result);

    MicrophoneRecorder *recorder() const { return m_recorder; }
    bool isSaving() const { return m_isSaving; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    bool needsConsent() const { return m_needsConsent; }
    void setNeedsConsent(bool needsConsent);
    bool savingInNotch() const { return m_savingInNotch; }
    bool inNotch() const { return m_inNotch; }
    bool hasHome() const { return m_home != nullptr; }
    RecordingPanel *panel() const { return m_panel.get(); }

    bool isCapturing() const;
    bool isBusy() const;

    // Hooks installed from outside. Asked before every start: false while
    // dictation is busy or holds an unsent recording.
    std::function<bool()> canStartCapture = [] {
        return true;
    };
    // Shows the recording in the notch; answers whether it did. The fallback
    // is called later when the notch can no longer show it.
    std::function<bool(std::function<void()> fallback)> showInNotch = [](std::function<void()>) {
        return false;
    };
    std::function<void()> hideFromNotch = [] {
    };
    // Called after a save started from the notch succeeded.
    std::function<void()> savedFromNotch = [] {
    };
    // Builds the floating recorder (once; the session keeps it). Without one
    // the session has no floating panel.
    std::function<std::unique_ptr<RecordingPanel>(RecordingSession &)> makePanel;

    // Starts a recording into `home`. `surface`: show it in the notch or the
    // panel once it runs (the in-window capture panel passes false); a mode
    // given is selected first.
    QCoro::Task<void> start(std::shared_ptr<RecordingImporting> home, bool surface,
                            std::optional<RecordingMode> mode);
    Q_INVOKABLE void showPanel();
    Q_INVOKABLE void surfaceRecorder();
    Q_INVOKABLE FinishResult finish();
    // True when the note was created.
    QCoro::Task<bool> save();
    Q_INVOKABLE void acceptConsentAndSave();
    Q_INVOKABLE void discard();
    // The account signs out: a running recording stops and is kept for export.
    void stopForSignOut();
    // Offers the recordings an earlier run left behind (cut off by a crash,
    // a kill or a shutdown), one at a time, for review and a save into
    // `home` or a discard, in the floating panel. Nothing happens while the
    // session is busy or when there is none; none is removed unasked.
    void offerLeftoverRecordings(std::shared_ptr<RecordingImporting> home);
    // Whether an earlier run left a recording behind.
    bool hasLeftoverRecordings() const;

public Q_SLOTS:
    // The app went to the background: a running recording comes forward.
    void applicationDidResignActive();

Q_SIGNALS:
    void isSavingChanged();
    void errorChanged();
    void titleChanged();
    void needsConsentChanged();
    void savingInNotchChanged();
    // Any change of the session or its recorder.
    void changed();

private:
    void phaseChanged(MicrophoneRecorder::Phase phase);
    void meetingQuestionChanged();
    void orderPanelFront();
    void leaveNotch();
    void orderPanelOut();
    void setIsSaving(bool saving);
    void setError(std::optional<QString> error);
    void setSavingInNotch(bool saving);

    void offerNextLeftover();
    // Removes a leftover that holds no audio and tells the user.
    void discardEmptyLeftover(const QString &path);

    Collaborators m_collaborators;
    MicrophoneRecorder *m_recorder = nullptr;
    bool m_isSaving = false;
    std::optional<QString> m_error;
    QString m_title;
    bool m_needsConsent = false;
    std::shared_ptr<RecordingImporting> m_home;
    std::unique_ptr<RecordingPanel> m_panel;
    QUuid m_saveGeneration;
    bool m_inNotch = false;
    bool m_savingInNotch = false;
    bool m_finishing = false;
    bool m_surfacedInNotch = false;
    // A start that surfaces the recorder is running, and whether the panel
    // came forward to ask its meeting question.
    bool m_surfacingStart = false;
    bool m_questionInPanel = false;
    // Where leftovers are saved; set while they are being offered.
    std::shared_ptr<RecordingImporting> m_leftoverHome;
    QStringList m_leftoversOffered;
};
