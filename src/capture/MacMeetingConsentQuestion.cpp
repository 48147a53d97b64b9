/*
 * Supplies the texts of the consent question and turns its answer into an awaitable bool. ask()
 * marks the question open and suspends; answer() closes it and emits the signal that resumes the
 * caller.
 */
#include "MacMeetingConsentQuestion.h"

#include "app/services/L10n.h"

#include <QCoroSignal>

QString MacMeetingConsentQuestion::title() {
    return L10n::text(QStringLiteral("mac.recording.meetingConsent.title"),
                      QStringLiteral("Record microphone and all system audio?"));
}

QString MacMeetingConsentQuestion::message() {
    return L10n::text(
        QStringLiteral("mac.recording.meetingConsent.message"),
        QStringLiteral("Meeting mode records your microphone and audio from all other apps, including calls, "
                       "music and notifications. Corvane uses it for audio only and never records your "
                       "screen. Use headphones to avoid capturing speaker audio twice."));
}

QString MacMeetingConsentQuestion::continueTitle() {
    return L10n::text(QStringLiteral("landing.continue"));
}

QString MacMeetingConsentQuestion::cancelTitle() {
    return L10n::text(QStringLiteral("common.cancel"));
}

QCoro::Task<bool> MacMeetingConsentQuestion::ask() {
    // A question still open is declined first, so its caller gets its own false instead of sharing
    // the next answer.
    if (m_asking) {
        answer(false);
    }
    m_asking = true;
    Q_EMIT askingChanged();
    const bool proceed = co_await qCoro(this, &MacMeetingConsentQuestion::answered);
    co_return proceed;
}

void MacMeetingConsentQuestion::answer(bool proceed) {
    if (!m_asking) {
        return;
    }
    // Cleared before the signals go out, so a second answer, even one given from a connected slot,
    // stops at the check above.
    m_asking = false;
    Q_EMIT askingChanged();
    Q_EMIT answered(proceed);
}
