#pragma once

#include "dictation/DictationBackend.h"
#include "dictation/DictationEntry.h"
#include "dictation/DictationRecorder.h"
#include "dictation/DictationScreen.h"
#include "dictation/DictationShortcut.h"
#include "dictation/DictationStyle.h"
#include "dictation/NotchActivity.h"
#include "dictation/PillPrompt.h"
#include "platform/async/CancelToken.h"
#include "platform/async/Generation.h"
#include "platform/sounds/EventSoundPlayer.h"

#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <QQmlEngine>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AnalyticsEvent;
class Clock;
class Defaults;
class DictationInsertion;
class PermissionManaging;
class SleepWatcher;
class Sleeper;

// System-wide dictation: hold the dictation key anywhere, speak, release, and
// the transcript is pasted where the user was typing (or left on the
// clipboard when the focus moved). Owns the phase machine, the settings, the
// signed-in account's dictation history and what the overlays show. Also the
// slot where other features put prompt cards and notch content.
//
// Every asynchronous step checks, after each wait, that its attempt
// (`generation`), the account (`accountGeneration`) and, for history work,
// `historyRevision` are still current; stale completions change nothing.
// Main thread only.
class DictationSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app model owns the one dictation session")

    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(Phase visiblePhase READ visiblePhase NOTIFY phaseChanged)
    Q_PROPERTY(bool holdConfirmed READ holdConfirmed NOTIFY phaseChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY phaseChanged)
    Q_PROPERTY(bool hasPendingRecording READ hasPendingRecording NOTIFY recorderChanged)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY recorderChanged)
    Q_PROPERTY(double recordedSeconds READ recordedSeconds NOTIFY recorderChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY recorderChanged)
    Q_PROPERTY(QList<float> levels READ levels NOTIFY recorderChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(QString resultText READ resultText NOTIFY resultChanged)
    Q_PROPERTY(bool resultPasted READ resultPasted NOTIFY resultChanged)
    Q_PROPERTY(bool stoppedAtLimit READ stoppedAtLimit NOTIFY resultChanged)
    Q_PROPERTY(QString lastInsertionMessage READ lastInsertionMessage NOTIFY lastInsertionMessageChanged)
    Q_PROPERTY(bool shortcutReady READ shortcutReady NOTIFY shortcutReadyChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY historyChanged)
    Q_PROPERTY(bool deletingHistory READ deletingHistory NOTIFY historyChanged)
    Q_PROPERTY(bool hasMoreHistory READ hasMoreHistory NOTIFY historyChanged)
    Q_PROPERTY(QString historyError READ historyErrorText NOTIFY historyChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool showIdlePill READ showIdlePill WRITE setShowIdlePill NOTIFY settingsChanged)
    Q_PROPERTY(Style style READ styleValue WRITE setStyleValue NOTIFY settingsChanged)
    Q_PROPERTY(
        bool doubleTapFnEnabled READ doubleTapFnEnabled WRITE setDoubleTapFnEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool sounds READ sounds WRITE setSounds NOTIFY settingsChanged)
    Q_PROPERTY(ShortcutKey shortcutKey READ shortcutKeyValue WRITE setShortcutKeyValue NOTIFY settingsChanged)
    Q_PROPERTY(bool smartFormatting READ smartFormatting WRITE setSmartFormatting NOTIFY settingsChanged)
    Q_PROPERTY(QString languageHint READ languageHint WRITE setLanguageHint NOTIFY settingsChanged)
    Q_PROPERTY(Overlay overlay READ overlay NOTIFY presentationChanged)
    Q_PROPERTY(QString overlayScreen READ overlayScreen NOTIFY presentationChanged)
    Q_PROPERTY(bool hasPrompt READ hasPrompt NOTIFY presentationChanged)
    Q_PROPERTY(bool hasNotchActivity READ hasNotchActivity NOTIFY presentationChanged)
    Q_PROPERTY(QVariant promptView READ promptView NOTIFY presentationChanged)
    Q_PROPERTY(QSizeF promptSize READ promptSize NOTIFY presentationChanged)
    Q_PROPERTY(QVariant notchActivityView READ notchActivityView NOTIFY presentationChanged)
    Q_PROPERTY(bool canUseNotch READ canUseNotch NOTIFY presentationChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY accountChanged)

public:
    enum class Phase { Idle, Arming, Recording, Processing, Result, Failed };
    Q_ENUM(Phase)
    enum class Style { Notch, Pill };
    Q_ENUM(Style)
    enum class ShortcutKey { Fn, RightOption };
    Q_ENUM(ShortcutKey)
    // Which overlay is on screen.
    enum class Overlay { Hidden, Pill, Notch };
    Q_ENUM(Overlay)

    static constexpr std::chrono::milliseconds kHoldDelay{300};
    static constexpr std::chrono::milliseconds kStartSoundPause{180};
    // The desktop sound theme's sounds for the start and the end of a recording.
    static inline const QString kStartSound = QStringLiteral("device-added");
    static inline const QString kStopSound = QStringLiteral("device-removed");
    static constexpr double kShortestRecording = 0.3;
    static constexpr double kLongestRecording = 120;
    static constexpr std::chrono::milliseconds kResultHide{2500};
    static constexpr std::chrono::milliseconds kResultHideAtLimit{4000};
    static constexpr qint64 kHistoryPageSize = 20;

    // What the session works with. backend, recorder, shortcut, insertion,
    // defaults and sleeper are required; the callbacks have app defaults
    // (appCallbacks()) and tests replace them.
    struct Parts {
        std::unique_ptr<DictationBackend> backend;
        std::unique_ptr<DictationRecorder> recorder;
        DictationShortcut *shortcut = nullptr;
        DictationInsertion *insertion = nullptr;
        Defaults *defaults = nullptr;
        Sleeper *sleeper = nullptr;
        // The time a recording is held for; the system clock when left empty.
        Clock *clock = nullptr;
        std::chrono::milliseconds holdDelay = kHoldDelay;
        // Microphone and accessibility granted.
        std::function<bool()> permissionsReady;
        // May the global shortcut be installed (the desktop lets us watch input).
        std::function<bool()> accessibilityTrusted;
        // Plays the start and stop sounds (kStartSound, kStopSound) while the
        // sounds setting is on; the start sound is cut short as recording begins.
        std::shared_ptr<EventSoundPlayer> sounds;
        std::function<void(const AnalyticsEvent &)> track;
        std::function<void(const std::exception &)> captureError;
        // Puts plain text on the clipboard (the overlays' Copy).
        std::function<void(const QString &)> copyText;
        // Screens in system order, and the pointer position.
        std::function<QList<DictationScreen>()> screens;
        std::function<QPointF()> pointer;
        // Announces that the machine is about to sleep (dictation is abandoned then).
        SleepWatcher *sleepWatcher = nullptr;
        // Whether the network is reachable (a failed upload while offline says so).
        std::function<bool()> isOnline;
        // Asks for the microphone and input grants (the settings page's button).
        std::shared_ptr<PermissionManaging> permissions;
    };
    // Fills the callbacks the caller left empty with the desktop's.
    static void useAppCallbacks(Parts &parts);

    explicit DictationSession(Parts parts, QObject *parent = nullptr);
    ~DictationSession() override;

    // The app model's test that a meeting or voice note may be interrupted by
    // a dictation (false while the recording session is busy).
    std::function<bool()> canStartRecording = [] {
        return true;
    };

    // State.
    Phase phase() const { return m_phase; }
    Phase visiblePhase() const;
    bool holdConfirmed() const { return m_holdConfirmed; }
    bool isBusy() const;
    bool hasPendingRecording() const;
    bool canRetry() const;
    double recordedSeconds() const;
    QString elapsedText() const;
    QList<float> levels() const;
    const QString &message() const { return m_message; }
    const QString &resultText() const { return m_resultText; }
    bool resultPasted() const { return m_resultPasted; }
    bool stoppedAtLimit() const { return m_stoppedAtLimit; }
    const QString &lastInsertionMessage() const { return m_lastInsertionMessage; }
    bool shortcutReady() const { return m_shortcutReady; }
    std::optional<qint64> userID() const { return m_userID; }
    bool signedIn() const { return m_userID.has_value(); }
    std::optional<QUuid> requestID() const { return m_requestID; }
    // The application the dictation goes to (where the focus was when the hold
    // was confirmed); none without a target or when its window names none.
    std::optional<QString> targetAppName() const;
    // The icon of the application the text went to (theme name or file); empty without one.
    QString targetAppIcon() const;

    // History.
    const QList<DictationEntry> &history() const { return m_history; }
    bool refreshing() const { return m_refreshing; }
    bool deletingHistory() const { return m_deletingHistory; }
    bool hasMoreHistory() const { return m_hasMoreHistory; }
    qint64 historyPage() const { return m_historyPage; }
    const std::optional<QString> &historyError() const { return m_historyError; }
    QString historyErrorText() const { return m_historyError.value_or(QString()); }
    qint64 historyRevision() const { return m_historyRevision; }

    // Settings; each assignment is written to the defaults at once.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool showIdlePill() const { return m_showIdlePill; }
    void setShowIdlePill(bool show);
    DictationStyle style() const { return m_style; }
    void setStyle(DictationStyle style);
    bool doubleTapFnEnabled() const { return m_doubleTapFnEnabled; }
    void setDoubleTapFnEnabled(bool enabled);
    bool sounds() const { return m_sounds; }
    // What plays the start and stop sounds.
    EventSoundPlayer &soundPlayer() const { return *m_parts.sounds; }
    void setSounds(bool sounds);
    DictationShortcut::Key shortcutKey() const { return m_shortcutKey; }
    void setShortcutKey(DictationShortcut::Key key);
    bool smartFormatting() const { return m_smartFormatting; }
    void setSmartFormatting(bool on);
    const QString &languageHint() const { return m_languageHint; }
    void setLanguageHint(const QString &hint);

    Style styleValue() const { return m_style == DictationStyle::pill ? Style::Pill : Style::Notch; }
    void setStyleValue(Style style) {
        setStyle(style == Style::Pill ? DictationStyle::pill : DictationStyle::notch);
    }
    ShortcutKey shortcutKeyValue() const;
    void setShortcutKeyValue(ShortcutKey key);

    // The prompt slot: owners assign, then call updatePresentation().
    const std::optional<PillPrompt> &pillPrompt() const { return m_pillPrompt; }
    void setPillPrompt(std::optional<PillPrompt> prompt);
    // Withdraws the prompt only when it is still the one with this id.
    void dismissPrompt(const QUuid &id);
    // The screen a notch prompt would show on; none without one.
    std::optional<DictationScreen> promptNotchScreen() const;
    // Foreign notch content: assign only after canUseNotch() said yes.
    const std::optional<NotchActivity> &notchActivity() const { return m_notchActivity; }
    void setNotchActivity(std::optional<NotchActivity> activity);

    // Presentation.
    Overlay overlay() const { return m_overlay; }
    QString overlayScreen() const { return m_overlayScreen ? m_overlayScreen->name : QString(); }
    bool hasPrompt() const { return m_pillPrompt.has_value(); }
    bool hasNotchActivity() const { return m_notchActivity.has_value(); }
    QVariant promptView() const { return m_pillPrompt ? m_pillPrompt->view : QVariant(); }
    QSizeF promptSize() const { return m_pillPrompt ? m_pillPrompt->size : QSizeF(); }
    QVariant notchActivityView() const { return m_notchActivity ? m_notchActivity->view : QVariant(); }
    bool canUseNotch() const;

    // "m:ss" of whole seconds.
    Q_INVOKABLE static QString dictationElapsedText(double seconds);

    DictationRecorder &recorder() const { return *m_recorder; }
    DictationBackend &backend() const { return *m_backend; }

public Q_SLOTS:
    // Which account is signed in (none when signed out).
    void setAccount(std::optional<qint64> userID);
    // Abandons whatever runs and returns to idle; deletes a held recording.
    void cancel();
    void refreshShortcut();
    void updatePresentation();
    // Asks for the microphone, then for input access, then installs the shortcut when it can.
    void requestPermissions();
    void copyResult();
    // Sends the held recording again (the overlays' Retry).
    void retry();
    void handleHold(bool held);
    void keyDown();
    void keyUp();
    void handleDoubleTapFn();
    void shortcutInterrupted();
    // History screen.
    void refreshHistory();
    void loadHistory(bool more);
    void deleteHistoryEntry(const DictationEntry &entry);

    // Starts the transcription of the held recording.
    void transcribe();

Q_SIGNALS:
    void phaseChanged();
    void recorderChanged();
    void messageChanged();
    void resultChanged();
    void lastInsertionMessageChanged();
    void shortcutReadyChanged();
    void historyChanged();
    void settingsChanged();
    void presentationChanged();
    void accountChanged();

private:
    enum class PlacementKind { notch, pill };
    struct Placement {
        PlacementKind kind;
        std::optional<DictationScreen> screen;
    };

    QCoro::Task<void> beginRecording(Generation::Token attempt, CancelToken stop);
    QCoro::Task<void> runTranscription(DictationRequest request, qint64 userID, Generation::Token attempt,
                                       CancelToken stop);
    QCoro::Task<void> autoHide(std::chrono::milliseconds delay, CancelToken stop);
    QCoro::Task<void> runRequestPermissions();
    QCoro::Task<void> runRefreshHistory();
    QCoro::Task<void> runLoadHistory(bool more);
    QCoro::Task<void> runDeleteHistoryEntry(DictationEntry entry);
    void stopAtLimit();
    void recorderPhaseChanged(DictationRecorder::Phase phase);
    void fail(const QString &text, const QString &reason);
    void failTranscription(const std::exception &error);
    void applyPage(const DictationHistoryPage &page);
    Placement resolvePlacement();
    bool screenHasNotch() const;

    void setPhase(Phase phase);
    void setHoldConfirmed(bool confirmed);
    void setMessage(const QString &message);
    void setResult(const QString &text, bool pasted);
    void setStoppedAtLimit(bool stopped);
    void setLastInsertionMessage(const QString &message);
    // Shows a text of the string tables, read again when the language changes.
    void setLastInsertionText(QString (*text)());
    void setShortcutReady(bool ready);
    void writeSetting(const QString &key, const QVariant &value);
    void readSettings();
    void track(const AnalyticsEvent &event);
    void discardRecording();

    Parts m_parts;
    DictationBackend *m_backend;
    DictationRecorder *m_recorder;

    Phase m_phase = Phase::Idle;
    bool m_holdConfirmed = false;
    QList<DictationEntry> m_history;
    bool m_refreshing = false;
    bool m_deletingHistory = false;
    bool m_hasMoreHistory = false;
    qint64 m_historyPage = 0;
    std::optional<QString> m_historyError;
    QString m_message;
    QString m_resultText;
    bool m_resultPasted = false;
    bool m_stoppedAtLimit = false;
    std::optional<PillPrompt> m_pillPrompt;
    std::optional<NotchActivity> m_notchActivity;
    QString m_lastInsertionMessage;
    // Where m_lastInsertionMessage comes from when it is a table text (null for
    // a message handed in, such as the copy fallback's).
    QString (*m_lastInsertionText)() = nullptr;
    bool m_shortcutReady = false;
    bool m_enabled = false;
    bool m_showIdlePill = true;
    DictationStyle m_style = DictationStyle::notch;
    bool m_doubleTapFnEnabled = true;
    bool m_sounds = true;
    DictationShortcut::Key m_shortcutKey = DictationShortcut::Key::Fn;
    bool m_smartFormatting = true;
    QString m_languageHint;

    std::optional<Placement> m_placement;
    Overlay m_overlay = Overlay::Hidden;
    std::optional<DictationScreen> m_overlayScreen;
    std::optional<qint64> m_userID;
    Generation m_accountGeneration;
    qint64 m_historyRevision = 0;
    Generation m_generation;
    CancelToken m_taskCancel;
    CancelToken m_resultCancel;
    std::optional<QCoro::Task<void>> m_task;
    std::optional<QCoro::Task<void>> m_resultTask;
    std::optional<QCoro::Task<void>> m_historyTask;
    std::optional<QCoro::Task<void>> m_permissionTask;
    bool m_startSoundPlaying = false;
    std::optional<QUuid> m_requestID;
    QDateTime m_recordedAt;
    // When the recorder began (the parts' clock): a long hold that recorded
    // almost nothing is a silent microphone, not a tap.
    QDateTime m_recordingStartedAt;
};
