/*
 * Supplies the localized texts of the consent prompt and turns a button press into a coroutine
 * result. ask() raises m_asking and suspends on the answered signal; answer() lowers the flag and
 * emits that signal, which resumes the waiter.
 */
#include "MeetingConsentQuestion.h"

#include "services/L10n.h"

#include <QCoroSignal>

QString MeetingConsentQuestion::title() {
    return L10n::text(QStringLiteral("mac.recording.meetingConsent.title"),
                      QStringLiteral("Record microphone and all system audio?"));
}

QString MeetingConsentQuestion::message() {
    return L10n::text(
        QStringLiteral("mac.recording.meetingConsent.message"),
        QStringLiteral("Meeting mode records your microphone and audio from all other apps, including calls, "
                       "music and notifications. Corvane uses it for audio only and never records your "
                       "screen. Use headphones to avoid capturing speaker audio twice."));
}

QString MeetingConsentQuestion::continueTitle() {
    return L10n::text(QStringLiteral("landing.continue"));
}

QString MeetingConsentQuestion::cancelTitle() {
    return L10n::text(QStringLiteral("common.cancel"));
}

QCoro::Task<bool> MeetingConsentQuestion::ask() {
    if (m_asking) {
        // Both waits would listen to the same signal, so the earlier one is released before the
        // new one begins.
        answer(false);
    }
    m_asking = true;
    Q_EMIT askingChanged();
    const bool proceed = co_await qCoro(this, &MeetingConsentQuestion::answered);
    co_return proceed;
}

void MeetingConsentQuestion::answer(bool proceed) {
    if (!m_asking) {
        return;
    }
    // Cleared before either signal goes out, so a slot that calls answer() again returns at the
    // guard.
    m_asking = false;
    Q_EMIT askingChanged();
    Q_EMIT answered(proceed);
}
