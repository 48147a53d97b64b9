#pragma once

#include "platform/core/AppError.h"

// Why a capture engine could not start: domain "Corvane.Meeting" (code 1 no
// output to capture, code 2 no microphone) or "Corvane.VoiceNote" (code 1 no
// microphone), with the user text as description.
class CaptureStartError : public AppError {
public:
    CaptureStartError(QString domain, int code, QString description);

    static CaptureStartError meetingNoOutput();
    static CaptureStartError meetingNoMicrophone();
    static CaptureStartError voiceNoteNoMicrophone();

    const QString &domain() const { return m_domain; }
    int code() const { return m_code; }

private:
    QString m_domain;
    int m_code;
};
