/*
 * Models one product-usage event as a kind plus an optional property map. The constructor is
 * private, so callers obtain an event through a static factory, either one with typed arguments or
 * plain() for a bare kind. AnalyticsManager::track() then reads name() and properties() and hands
 * both to the client. The name is derived from the kind on each call and is not stored, so the two
 * cannot drift apart.
 */
#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// The product-usage events the app may report, with their properties. Names
// and property keys are fixed here and nowhere else. Property values are
// QString, qint64, double or bool.
class AnalyticsEvent {
public:
    // The kinds up to MeetingPromptAction each have a factory of their own that takes their
    // values; those from OnboardingStarted on go through plain(). A new kind needs a name in
    // nameOf() as well as a way to be built.
    enum class Kind {
        DeepLinkOpened,
        OnboardingStepViewed,
        UserSignedUp,
        UserLoggedIn,
        RecordingStarted,
        RecordingCompleted,
        AudioUploaded,
        TranscriptionRequested,
        TranscriptionCompleted,
        CraftGenerated,
        AiSummaryGenerated,
        QuizGenerated,
        FlashcardsGenerated,
        AskAiMessageSent,
        ManualNoteCreated,
        NoteExported,
        NoteSearched,
        TaskCreated,
        TaskCompleted,
        DictationCompleted,
        DictationFailed,
        PermissionResult,
        MeetingDetected,
        MeetingPromptAction,
        OnboardingStarted,
        OnboardingCompleted,
        UserLoggedOut,
        RecordingPaused,
        RecordingResumed,
        RecordingCancelled,
        NoteRestored,
        NotePermanentlyDeleted,
        MicPermissionDenied,
        MicrophoneSwitched,
    };

    static AnalyticsEvent deepLinkOpened(const QString &type, const QString &source);
    static AnalyticsEvent onboardingStepViewed(qint64 step, const QString &title);
    static AnalyticsEvent userSignedUp(const QString &method);
    static AnalyticsEvent userLoggedIn(const QString &method);
    static AnalyticsEvent recordingStarted(const QString &source);
    static AnalyticsEvent recordingCompleted(double durationSeconds);
    static AnalyticsEvent audioUploaded(double durationSeconds, double fileSizeMB);
    static AnalyticsEvent transcriptionRequested(const std::optional<QString> &noteId);
    static AnalyticsEvent transcriptionCompleted(double durationSeconds, qint64 wordCount);
    static AnalyticsEvent craftGenerated(const QString &type, const std::optional<QString> &sourceScreen);
    static AnalyticsEvent aiSummaryGenerated(const QString &format);
    static AnalyticsEvent quizGenerated(qint64 questionCount);
    static AnalyticsEvent flashcardsGenerated(qint64 cardCount);
    static AnalyticsEvent askAiMessageSent(const std::optional<QString> &conversationId);
    static AnalyticsEvent manualNoteCreated(bool isPrivate, qint64 wordCount);
    static AnalyticsEvent noteExported(const QString &format);
    // Takes the length of the query, not its text, so what the user searched for does not enter
    // the event here.
    static AnalyticsEvent noteSearched(qint64 queryLength);
    static AnalyticsEvent taskCreated(bool fromNote);
    // The flag lets this one kind report a task in either state.
    static AnalyticsEvent taskCompleted(bool isCompleted);
    static AnalyticsEvent dictationCompleted(double durationSeconds, qint64 wordCount, bool inserted);
    static AnalyticsEvent dictationFailed(const QString &reason);
    static AnalyticsEvent permissionResult(const QString &permission, bool granted);
    static AnalyticsEvent meetingDetected(const QString &app, bool inBrowser);
    static AnalyticsEvent meetingPromptAction(const QString &prompt, const QString &action,
                                              const QString &app);
    // Events without values (OnboardingStarted … MicrophoneSwitched).
    static AnalyticsEvent plain(Kind kind);

    Kind kind() const { return m_kind; }
    // "ask_ai_message_sent" and the like.
    QString name() const { return nameOf(m_kind); }
    // Absent for events sent without a properties map.
    const std::optional<QVariantMap> &properties() const { return m_properties; }

    static QString nameOf(Kind kind);

private:
    // Private so that outside code cannot pair a kind with a map of its own making, which would
    // bypass the typed factories.
    AnalyticsEvent(Kind kind, std::optional<QVariantMap> properties);

    Kind m_kind;
    // An absent map is a different state from an empty one, and track() passes that difference on
    // to the client unchanged.
    std::optional<QVariantMap> m_properties;
};
