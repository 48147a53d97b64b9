/*
 * Holds the built-in introduction pages as data and maps permission row ids to the permissions
 * behind them. Small helpers turn literals into text and feature values, from which the page list
 * is built once and then shared by every caller. Texts stay as a key with an English fallback and
 * are looked up only when asked for, so the shared list is not tied to a language. The row ids
 * written in the list must match the strings compared in the permission lookup.
 */
#include "onboarding/OnboardingPage.h"

#include "services/L10n.h"

namespace {

// Keys are plain ASCII, so Latin-1 is enough for them. Fallbacks contain characters such as the
// long dash and the curly apostrophe and need UTF-8: read as Latin-1, the three bytes of that
// apostrophe in "you’re" would become three wrong characters.
OnboardingText t(const char *key, const char *fallback) {
    return {QString::fromLatin1(key), QString::fromUtf8(fallback)};
}

// Only the title goes through the translation lookup. The id and symbol are identifiers, kept as
// written and limited to Latin-1 characters.
OnboardingFeature feature(const char *id, const char *symbol, const char *key, const char *fallback) {
    return {QString::fromLatin1(id), QString::fromLatin1(symbol), t(key, fallback)};
}

// Builds the whole list anew on each call; defaultPages keeps one result. The order here is the
// order of the list: five pages with three features each, then two with permission rows. A page
// fills either the features or the permissions and leaves the other as an empty pair of braces,
// which must stay because the values are matched by position.
QList<OnboardingPage> standardPages() {
    using I = OnboardingPage::Illustration;
    // Each page gives its id, eyebrow, title, detail, features, permissions and illustration in
    // that order. The three texts share one type, so swapping two of them still compiles and
    // merely shows them in the wrong place. A line break inside a title is part of its fallback,
    // so a translation has to bring its own. The notifications row takes its title from a settings
    // key, so changing that entry changes this row too. The closing flag of a permission row is
    // true for accessibility alone.
    return {
        {QStringLiteral("welcome"),
         t("mac.onboarding.welcome.eyebrow", "WELCOME TO CORVANE"),
         t("mac.onboarding.welcome.title", "Capture every thought.\nKeep it within reach."),
         t("mac.onboarding.welcome.detail", "Record, transcribe, and organize your ideas with AI—now "
                                            "designed for the way you work on your desktop."),
         {feature("voice", "waveform", "mac.onboarding.welcome.feature.voice", "One-click voice notes"),
          feature("sync", "arrow.triangle.2.circlepath", "mac.onboarding.welcome.feature.sync",
                  "Synced across your devices"),
          feature("private", "lock.fill", "mac.onboarding.welcome.feature.private", "Private and secure")},
         {},
         I::welcome},
        {QStringLiteral("meetings"),
         t("mac.onboarding.meetings.eyebrow", "MEETING NOTES"),
         t("mac.onboarding.meetings.title", "Stay present in\nevery conversation."),
         t("mac.onboarding.meetings.detail",
           "Capture your microphone and meeting audio, then turn the conversation into a useful note."),
         {feature("audio", "person.2.wave.2", "mac.onboarding.meetings.feature.audio",
                  "Record meetings on your computer"),
          feature("summary", "sparkles", "mac.onboarding.meetings.feature.summary",
                  "Generate summaries and key points"),
          feature("actions", "checklist", "mac.onboarding.meetings.feature.actions",
                  "Find action items automatically")},
         {},
         I::meetings},
        {QStringLiteral("dictation"),
         t("mac.onboarding.dictation.eyebrow", "DICTATE ANYWHERE"),
         t("mac.onboarding.dictation.title", "Your voice, in any\ntext field."),
         t("mac.onboarding.dictation.detail",
           "Use a keyboard shortcut to speak naturally and insert polished text into the app you’re using."),
         {feature("shortcut", "keyboard", "mac.onboarding.dictation.feature.shortcut",
                  "Start with a global shortcut"),
          feature("pill", "capsule", "mac.onboarding.dictation.feature.pill",
                  "Follow progress from the floating pill"),
          feature("insert", "text.cursor", "mac.onboarding.dictation.feature.insert",
                  "Insert or copy the result")},
         {},
         I::dictation},
        {QStringLiteral("transcription"),
         t("mac.onboarding.transcription.eyebrow", "SMART TRANSCRIPTION"),
         t("mac.onboarding.transcription.title", "Turn spoken words\ninto clear text."),
         t("mac.onboarding.transcription.detail",
           "Create accurate, readable transcripts from voice notes, imported audio, and meetings."),
         {feature("fast", "text.viewfinder", "mac.onboarding.transcription.feature.fast",
                  "Fast, accurate transcripts"),
          feature("language", "globe", "mac.onboarding.transcription.feature.language",
                  "Works across languages"),
          feature("timeline", "waveform.path", "mac.onboarding.transcription.feature.timeline",
                  "Follow along with timestamps")},
         {},
         I::transcription},
        {QStringLiteral("intelligence"),
         t("mac.onboarding.intelligence.eyebrow", "CORVANE AI"),
         t("mac.onboarding.intelligence.title", "Make every note\nmore useful."),
         t("mac.onboarding.intelligence.detail",
           "Ask questions, uncover insights, create tasks, and transform your notes into useful content."),
         {feature("ask", "bubble.left.and.bubble.right.fill", "mac.onboarding.intelligence.feature.ask",
                  "Chat with your notes"),
          feature("ideas", "lightbulb.fill", "mac.onboarding.intelligence.feature.ideas",
                  "Develop and organize ideas"),
          feature("ready", "macbook", "mac.onboarding.intelligence.feature.ready",
                  "Ready across your phone, tablet, and computer")},
         {},
         I::intelligence},
        {QStringLiteral("meeting-permissions"),
         t("mac.onboarding.meetingPermissions.eyebrow", "MEETING ACCESS"),
         t("mac.onboarding.meetingPermissions.title", "Choose what Corvane\ncan capture."),
         t("mac.onboarding.meetingPermissions.detail", "Your system keeps every recording source under your "
                                                       "control. Corvane will ask only when you start "
                                                       "using the related feature."),
         {},
         {{QStringLiteral("microphone"), QStringLiteral("mic.fill"),
           t("mac.onboarding.permission.microphone.title", "Microphone"),
           t("mac.onboarding.permission.microphone.detail", "Captures your side of the conversation."),
           false},
          {QStringLiteral("system-audio"), QStringLiteral("speaker.wave.2.fill"),
           t("mac.onboarding.permission.systemAudio.title", "System Audio"),
           t("mac.onboarding.permission.systemAudio.detail",
             "Hears the other side of your calls. Audio only: Corvane never records your screen."),
           false},
          {QStringLiteral("notifications"), QStringLiteral("bell.badge.fill"),
           t("settings.appSettings.notifications", "Notifications"),
           t("mac.onboarding.permission.notifications.detail",
             "Alerts you when transcripts and meeting notes are ready."),
           false}},
         I::meetingPermissions},
        {QStringLiteral("accessibility-permission"),
         t("mac.onboarding.accessibilityPermission.eyebrow", "DICTATION ACCESS"),
         t("mac.onboarding.accessibilityPermission.title", "Let Corvane type\nwhere you work."),
         t("mac.onboarding.accessibilityPermission.detail",
           "Accessibility access lets Corvane return dictated text to the field that was active when you "
           "started speaking."),
         {},
         {{QStringLiteral("accessibility"), QStringLiteral("accessibility"),
           t("mac.onboarding.permission.accessibility.title", "Accessibility"),
           t("mac.onboarding.permission.accessibility.detail",
             "Inserts text into other apps after dictation. You can turn it off in your system settings at "
             "any "
             "time."),
           true}},
         I::accessibilityPermission},
    };
}

} // namespace

// Looks the key up again on each call and stores nothing, so a page held for a long time can still
// give its text in a language chosen later.
QString OnboardingText::localized() const {
    return L10n::text(key, fallback);
}

// Compares the id exactly, including case. The system audio row matches as "system-audio", while
// the "systemAudio" spelling inside its translation keys would give no permission. Renaming an id
// in the page list therefore needs the same change here, and a new kind of row needs its own
// branch.
std::optional<Permission> OnboardingPermission::permission() const {
    if (id == QLatin1String("microphone")) {
        return Permission::Microphone;
    }
    if (id == QLatin1String("system-audio")) {
        return Permission::SystemAudio;
    }
    if (id == QLatin1String("notifications")) {
        return Permission::Notifications;
    }
    if (id == QLatin1String("accessibility")) {
        return Permission::Accessibility;
    }
    // An unknown id gives an empty result instead of a default permission, so a mistyped row
    // cannot stand for the wrong one. Callers must check before they use the value.
    return std::nullopt;
}

const QList<OnboardingPage> &OnboardingPage::defaultPages() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold it. The language guarantees that simultaneous first calls build
    // it only once. The list is const; a caller that wants different pages changes its own copy.
    static const QList<OnboardingPage> pages = standardPages();
    return pages;
}
