#pragma once

#include "platform/core/AppError.h"

// Why a sign-in's token exchange failed; the text is looked up in the chosen
// language when asked for.
class AuthenticationError : public AppError {
public:
    enum class Kind {
        serverUnavailable,
        signInExpired,
        signInUnavailable,
        tooManyAttempts,
        accountRefused,
        signInFailed
    };

    explicit AuthenticationError(Kind kind);

    Kind kind() const { return m_kind; }
    QString localizedDescription() const override;
    const char *what() const noexcept override;

private:
    Kind m_kind;
};
