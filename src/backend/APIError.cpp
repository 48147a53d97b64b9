/*
 * Builds the backend client's errors and gives their texts. The plain constructor leaves the
 * status at 0 and the data empty; responseError() is the way to make an error that carries both.
 */
#include "APIError.h"

#include "backend/LanguageProvider.h"

APIError::APIError(Kind kind) : m_kind(kind) {}

APIError APIError::responseError(qint64 statusCode, std::optional<QByteArray> data) {
    APIError error(Kind::responseError);
    error.m_statusCode = statusCode;
    error.m_data = std::move(data);
    return error;
}

QString APIError::localizedDescription() const {
    if (m_kind == Kind::temporarilyUnavailable) {
        return LanguageProvider::shared().localizedWithDefault(
            QStringLiteral("mac.billing.tryLater"), QStringLiteral("Please try again in a few minutes."));
    }
    // An empty string tells the caller to supply its own text.
    return {};
}

// Returns string literals, so the pointer stays valid after the error is gone and nothing here can
// throw.
const char *APIError::what() const noexcept {
    switch (m_kind) {
    case Kind::responseError:
        return "APIError.responseError";
    case Kind::invalidURL:
        return "APIError.invalidURL";
    case Kind::serializationError:
        return "APIError.serializationError";
    case Kind::decodingError:
        return "APIError.decodingError";
    case Kind::unauthorized:
        return "APIError.unauthorized";
    case Kind::serverError:
        return "APIError.serverError";
    case Kind::unknown:
        return "APIError.unknown";
    case Kind::temporarilyUnavailable:
        return "APIError.temporarilyUnavailable";
    }
    return "APIError";
}
