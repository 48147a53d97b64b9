#include "DictationAPIError.h"

#include "backend/LanguageProvider.h"

namespace {

QString localized(const char *key, const QString &english) {
    return LanguageProvider::shared().localizedWithDefault(QString::fromLatin1(key), english);
}

} // namespace

DictationAPIError::DictationAPIError(Kind kind) : m_kind(kind) {}

DictationAPIError DictationAPIError::incomplete(QString text) {
    DictationAPIError error(Kind::incomplete);
    error.m_text = std::move(text);
    return error;
}

DictationAPIError DictationAPIError::http(int status) {
    DictationAPIError error(Kind::http);
    error.m_status = status;
    return error;
}

const char *DictationAPIError::what() const noexcept {
    switch (m_kind) {
    case Kind::incomplete:
        return "DictationAPIError.incomplete";
    case Kind::http:
        return "DictationAPIError.http";
    case Kind::signedOut:
        return "DictationAPIError.signedOut";
    case Kind::consentRequired:
        return "DictationAPIError.consentRequired";
    case Kind::invalidResponse:
        return "DictationAPIError.invalidResponse";
    }
    return "DictationAPIError";
}

QString DictationAPIError::localizedDescription() const {
    switch (m_kind) {
    case Kind::incomplete:
        return localized("mac.dictation.error.incomplete",
                         QStringLiteral("The server returned status \u2018%@\u2019. Please record again."))
            .replace(QStringLiteral("%@"), m_text);
    case Kind::http:
        switch (m_status) {
        case 400:
        case 422:
            return localized(
                "mac.dictation.error.unprocessable",
                QStringLiteral("The server couldn\u2019t process this audio or language hint. Check the "
                               "language in Dictation settings and try a new recording."));
        case 401:
        case 403:
        case 433:
            return localized(
                "mac.dictation.error.accessInvalid",
                QStringLiteral(
                    "Your session or access is no longer valid. Sign in again and check your account."));
        case 413:
            return localized(
                "mac.dictation.error.tooLarge",
                QStringLiteral(
                    "This recording exceeds the server\u2019s upload limit. Record a shorter dictation."));
        case 429:
            return localized("mac.dictation.error.rateLimited",
                             QStringLiteral("Too many requests. Wait a moment, then record again."));
        case 503:
            return localized("mac.billing.tryLater", QStringLiteral("Please try again in a few minutes."));
        default:
            return localized("mac.dictation.error.http",
                             QStringLiteral("Dictation failed (HTTP %d). Please record again."))
                .replace(QStringLiteral("%d"), QString::number(m_status));
        }
    case Kind::signedOut:
        return localized("mac.dictation.error.signedOut",
                         QStringLiteral("Your session expired. Sign in again before retrying."));
    case Kind::consentRequired:
        return localized(
            "mac.dictation.error.consentRequired",
            QStringLiteral("Review AI processing consent in Dictation settings before uploading audio."));
    case Kind::invalidResponse:
        return localized("mac.dictation.error.invalidResponse",
                         QStringLiteral("The server returned an unreadable result. Please record again."));
    }
    return {};
}

bool DictationAPIError::discardsRecording() const {
    switch (m_kind) {
    case Kind::incomplete:
    case Kind::invalidResponse:
        return true;
    case Kind::http:
        return m_status == 400 || m_status == 413 || m_status == 422;
    case Kind::signedOut:
    case Kind::consentRequired:
        return false;
    }
    return false;
}
