#pragma once

#include "platform/core/AppError.h"

#include <QByteArray>
#include <optional>

// The one error type of the backend client.
class APIError : public AppError {
public:
    enum class Kind {
        responseError,          // the backend refused the request with statusCode (and its body in data)
        invalidURL,             // the request URL cannot be formed
        serializationError,     // the request body cannot be encoded
        decodingError,          // a successful answer did not decode into the expected type
        unauthorized,           // the backend does not accept the account's token
        serverError,            // the backend failed on its side
        unknown,                // an answer that fits no other case
        temporarilyUnavailable, // the service stayed unavailable longer than the caller would wait
    };

    explicit APIError(Kind kind);
    static APIError responseError(qint64 statusCode, std::optional<QByteArray> data);

    Kind kind() const { return m_kind; }
    // Meaningful for responseError only.
    qint64 statusCode() const { return m_statusCode; }
    const std::optional<QByteArray> &data() const { return m_data; }

    // The user-facing text; empty for every case but temporarilyUnavailable.
    QString localizedDescription() const override;
    // The case name ("APIError.unauthorized"), for diagnostics.
    const char *what() const noexcept override;

private:
    Kind m_kind;
    qint64 m_statusCode = 0;
    std::optional<QByteArray> m_data;
};
