#pragma once

#include "dictation/DictationFailure.h"
#include "platform/core/AppError.h"

#include <QString>

// The errors of the dictation service client. The backend client raises only
// signedOut (the account changed while a dictation request was under way);
// the dictation client raises the others.
class DictationAPIError : public AppError, public DictationFailure {
public:
    enum class Kind {
        incomplete,      // with a text
        http,            // with the status
        signedOut,       // no account, or another one than the request was made for
        consentRequired, // the user has not agreed to AI processing
        invalidResponse, // an answer that is not what the service promises
    };

    explicit DictationAPIError(Kind kind);
    static DictationAPIError incomplete(QString text);
    static DictationAPIError http(int status);

    Kind kind() const { return m_kind; }
    // incomplete only.
    const QString &text() const { return m_text; }
    // http only.
    int status() const { return m_status; }

    QString localizedDescription() const override;
    // True only when a new recording is needed: the server refused this audio
    // (400, 413, 422), did not finish it, or answered nonsense. Sign-in,
    // time-out, rate-limit and server-side failures keep it for Retry.
    bool discardsRecording() const override;

    // The case name ("DictationAPIError.signedOut"), for diagnostics.
    const char *what() const noexcept override;

private:
    Kind m_kind;
    QString m_text;
    int m_status = 0;
};
