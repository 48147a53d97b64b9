/*
 * Builds analytics events as a kind plus optional properties, and maps each kind in its table to
 * the name it is reported under. Callers use the named factories, which fix the property keys and
 * value types in one place, or plain() for kinds without values. Nothing is sent from here; an
 * event is only a value. The names and keys are plain strings that the compiler cannot check, so
 * changing one changes what is reported.
 */
#include "services/AnalyticsEvent.h"

#include <array>

namespace {

using Kind = AnalyticsEvent::Kind;

// The size is written out, so a new row needs a higher count: too many rows fail to compile. A
// count above the number of rows would leave entries with the zero kind and a null name. The order
// of rows does not matter to the lookup, which compares kinds.
constexpr std::array<std::pair<Kind, const char *>, 34> kNames{{
    {Kind::DeepLinkOpened, "deep_link_opened"},
    {Kind::OnboardingStepViewed, "onboarding_step_viewed"},
    {Kind::UserSignedUp, "user_signed_up"},
    {Kind::UserLoggedIn, "user_logged_in"},
    {Kind::RecordingStarted, "recording_started"},
    {Kind::RecordingCompleted, "recording_completed"},
    {Kind::AudioUploaded, "audio_uploaded"},
    {Kind::TranscriptionRequested, "transcription_requested"},
    {Kind::TranscriptionCompleted, "transcription_completed"},
    {Kind::CraftGenerated, "craft_generated"},
    {Kind::AiSummaryGenerated, "ai_summary_generated"},
    {Kind::QuizGenerated, "quiz_generated"},
    {Kind::FlashcardsGenerated, "flashcards_generated"},
    {Kind::AskAiMessageSent, "ask_ai_message_sent"},
    {Kind::ManualNoteCreated, "manual_note_created"},
    {Kind::NoteExported, "note_exported"},
    {Kind::NoteSearched, "note_searched"},
    {Kind::TaskCreated, "task_created"},
    {Kind::TaskCompleted, "task_completed"},
    {Kind::DictationCompleted, "dictation_completed"},
    {Kind::DictationFailed, "dictation_failed"},
    {Kind::PermissionResult, "permission_result"},
    {Kind::MeetingDetected, "meeting_detected"},
    {Kind::MeetingPromptAction, "meeting_prompt_action"},
    {Kind::OnboardingStarted, "onboarding_started"},
    {Kind::OnboardingCompleted, "onboarding_completed"},
    {Kind::UserLoggedOut, "user_logged_out"},
    {Kind::RecordingPaused, "recording_paused"},
    {Kind::RecordingResumed, "recording_resumed"},
    {Kind::RecordingCancelled, "recording_cancelled"},
    {Kind::NoteRestored, "note_restored"},
    {Kind::NotePermanentlyDeleted, "note_permanently_deleted"},
    {Kind::MicPermissionDenied, "mic_permission_denied"},
    {Kind::MicrophoneSwitched, "microphone_switched"},
}};

// Shortens the common case of a single property.
QVariantMap one(const char *key, const QVariant &value) {
    return {{QString::fromUtf8(key), value}};
}

} // namespace

// No properties (nullopt) and an empty map are different values here, and the factories use
// nullopt when there is nothing to report.
AnalyticsEvent::AnalyticsEvent(Kind kind, std::optional<QVariantMap> properties)
    : m_kind(kind), m_properties(std::move(properties)) {}

QString AnalyticsEvent::nameOf(Kind kind) {
    // A linear search through a short table; a kind without a row falls through to a null string
    // instead of failing.
    for (const auto &[k, name] : kNames) {
        if (k == kind) {
            return QString::fromUtf8(name);
        }
    }
    return {};
}

AnalyticsEvent AnalyticsEvent::deepLinkOpened(const QString &type, const QString &source) {
    return {Kind::DeepLinkOpened,
            QVariantMap{{QStringLiteral("type"), type}, {QStringLiteral("source"), source}}};
}

// The title is reported as "step_title", not under its parameter name.
AnalyticsEvent AnalyticsEvent::onboardingStepViewed(qint64 step, const QString &title) {
    return {Kind::OnboardingStepViewed,
            QVariantMap{{QStringLiteral("step"), step}, {QStringLiteral("step_title"), title}}};
}

// Shares the "login_method" key with userLoggedIn(), so both events can be grouped by the same
// property.
AnalyticsEvent AnalyticsEvent::userSignedUp(const QString &method) {
    return {Kind::UserSignedUp, one("login_method", method)};
}

AnalyticsEvent AnalyticsEvent::userLoggedIn(const QString &method) {
    return {Kind::UserLoggedIn, one("login_method", method)};
}

AnalyticsEvent AnalyticsEvent::recordingStarted(const QString &source) {
    return {Kind::RecordingStarted, one("source", source)};
}

AnalyticsEvent AnalyticsEvent::recordingCompleted(double durationSeconds) {
    return {Kind::RecordingCompleted, one("duration_seconds", durationSeconds)};
}

// The values are passed through without conversion: the caller must already have seconds and
// megabytes, so a size in bytes would be reported as that many megabytes.
AnalyticsEvent AnalyticsEvent::audioUploaded(double durationSeconds, double fileSizeMB) {
    return {Kind::AudioUploaded, QVariantMap{{QStringLiteral("duration_seconds"), durationSeconds},
                                             {QStringLiteral("file_size_mb"), fileSizeMB}}};
}

AnalyticsEvent AnalyticsEvent::transcriptionRequested(const std::optional<QString> &noteId) {
    // Without an id the event has no properties at all, rather than a "note_id" with a null value.
    // An id that is present but empty is still reported.
    if (!noteId) {
        return {Kind::TranscriptionRequested, std::nullopt};
    }
    return {Kind::TranscriptionRequested, one("note_id", *noteId)};
}

AnalyticsEvent AnalyticsEvent::transcriptionCompleted(double durationSeconds, qint64 wordCount) {
    return {Kind::TranscriptionCompleted, QVariantMap{{QStringLiteral("duration_seconds"), durationSeconds},
                                                      {QStringLiteral("word_count"), wordCount}}};
}

AnalyticsEvent AnalyticsEvent::craftGenerated(const QString &type,
                                              const std::optional<QString> &sourceScreen) {
    QVariantMap properties = one("craft_type", type);
    // The screen is written under both keys with the same value, and a change to one should keep
    // the other in step. Without a screen, only "craft_type" is present.
    if (sourceScreen) {
        properties.insert(QStringLiteral("$screen_name"), *sourceScreen);
        properties.insert(QStringLiteral("screen_name"), *sourceScreen);
    }
    return {Kind::CraftGenerated, properties};
}

AnalyticsEvent AnalyticsEvent::aiSummaryGenerated(const QString &format) {
    return {Kind::AiSummaryGenerated, one("format", format)};
}

AnalyticsEvent AnalyticsEvent::quizGenerated(qint64 questionCount) {
    return {Kind::QuizGenerated, one("question_count", questionCount)};
}

AnalyticsEvent AnalyticsEvent::flashcardsGenerated(qint64 cardCount) {
    return {Kind::FlashcardsGenerated, one("card_count", cardCount)};
}

// Follows the same rule as transcriptionRequested(): a missing conversation id means no
// properties.
AnalyticsEvent AnalyticsEvent::askAiMessageSent(const std::optional<QString> &conversationId) {
    if (!conversationId) {
        return {Kind::AskAiMessageSent, std::nullopt};
    }
    return {Kind::AskAiMessageSent, one("conversation_id", *conversationId)};
}

// Carries only the privacy flag and the word count, not the note's text.
AnalyticsEvent AnalyticsEvent::manualNoteCreated(bool isPrivate, qint64 wordCount) {
    return {Kind::ManualNoteCreated, QVariantMap{{QStringLiteral("is_private"), isPrivate},
                                                 {QStringLiteral("word_count"), wordCount}}};
}

AnalyticsEvent AnalyticsEvent::noteExported(const QString &format) {
    return {Kind::NoteExported, one("export_format", format)};
}

// Only the length of the query is taken, so the searched text does not enter the event.
AnalyticsEvent AnalyticsEvent::noteSearched(qint64 queryLength) {
    return {Kind::NoteSearched, one("query_length", queryLength)};
}

AnalyticsEvent AnalyticsEvent::taskCreated(bool fromNote) {
    return {Kind::TaskCreated, one("from_note", fromNote)};
}

// The event name stays "task_completed" even for false, so a reader of the data must look at
// "is_completed" and not count events by name alone.
AnalyticsEvent AnalyticsEvent::taskCompleted(bool isCompleted) {
    return {Kind::TaskCompleted, one("is_completed", isCompleted)};
}

// The "inserted" flag goes along with the totals, so a dictation that was not inserted still
// counts as completed; dictationFailed() is a separate kind with a reason.
AnalyticsEvent AnalyticsEvent::dictationCompleted(double durationSeconds, qint64 wordCount, bool inserted) {
    return {Kind::DictationCompleted, QVariantMap{{QStringLiteral("duration_seconds"), durationSeconds},
                                                  {QStringLiteral("word_count"), wordCount},
                                                  {QStringLiteral("inserted"), inserted}}};
}

AnalyticsEvent AnalyticsEvent::dictationFailed(const QString &reason) {
    return {Kind::DictationFailed, one("reason", reason)};
}

// Both outcomes use this one kind and differ only in "granted".
AnalyticsEvent AnalyticsEvent::permissionResult(const QString &permission, bool granted) {
    return {Kind::PermissionResult,
            QVariantMap{{QStringLiteral("permission"), permission}, {QStringLiteral("granted"), granted}}};
}

// The browser flag is separate from the app value, so the two can be evaluated independently.
AnalyticsEvent AnalyticsEvent::meetingDetected(const QString &app, bool inBrowser) {
    return {Kind::MeetingDetected,
            QVariantMap{{QStringLiteral("app"), app}, {QStringLiteral("in_browser"), inBrowser}}};
}

AnalyticsEvent AnalyticsEvent::meetingPromptAction(const QString &prompt, const QString &action,
                                                   const QString &app) {
    return {Kind::MeetingPromptAction, QVariantMap{{QStringLiteral("prompt"), prompt},
                                                   {QStringLiteral("action"), action},
                                                   {QStringLiteral("app"), app}}};
}

AnalyticsEvent AnalyticsEvent::plain(Kind kind) {
    // The check depends on the declaration order of the enum: kinds that carry values must come
    // before OnboardingStarted, and kinds without values from there on. For example,
    // plain(Kind::RecordingPaused) is meant to pass and plain(Kind::QuizGenerated) to stop.
    // Q_ASSERT_X is normally compiled out of release builds, where a wrong kind would yield an
    // event without its properties.
    Q_ASSERT_X(kind >= Kind::OnboardingStarted, "AnalyticsEvent::plain", "this event carries values");
    return {kind, std::nullopt};
}
