/*
 * Builds the start errors from a fixed domain and code plus a text looked up when the error is
 * made. The text goes to the AppError base, while domain and code stay here for callers that tell
 * the cases apart.
 */
#include "CaptureStartError.h"

#include "services/L10n.h"

CaptureStartError::CaptureStartError(QString domain, int code, QString description)
    : AppError(std::move(description)), m_domain(std::move(domain)), m_code(code) {}

CaptureStartError CaptureStartError::meetingNoOutput() {
    return {QStringLiteral("Corvane.Meeting"), 1,
            L10n::text(
                QStringLiteral("mac.recording.error.noDisplay"),
                QStringLiteral("No audio output is available for system audio capture."))};
}

CaptureStartError CaptureStartError::meetingNoMicrophone() {
    return {
        QStringLiteral("Corvane.Meeting"), 2,
        L10n::text(QStringLiteral("mac.recording.error.noMicrophoneMeeting"),
                                      QStringLiteral("Connect a microphone before recording a meeting."))};
}

CaptureStartError CaptureStartError::voiceNoteNoMicrophone() {
    // Code 1 also means a missing output in the meeting domain, so a code says nothing without its
    // domain.
    return {QStringLiteral("Corvane.VoiceNote"), 1,
            L10n::text(QStringLiteral("mac.recording.error.noMicrophone"),
                                          QStringLiteral("Connect a microphone before recording."))};
}
