/*
 * Turns a caught exception into what the user is told. classify() sorts it into session expired,
 * offline or a message with its text, and message() reduces that result to one string, taking the
 * texts of the first two kinds from L10n. Where no usable text is found, the result falls back to
 * the generic message.
 */
#include "ask_ai/MacAskAIErrorText.h"

#include "app/services/L10n.h"
#include "ask_ai/MacAIConversationError.h"
#include "backend/APIError.h"
#include "backend/NetworkError.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

MacAskAIErrorKind generic() {
    return {MacAskAIErrorKind::Kind::message,
            L10n::text(QStringLiteral("error.generic"),
                       QStringLiteral("Something went wrong. Please try again."))};
}

// Trims first, so a text of nothing but spaces counts as missing and gives the generic message.
MacAskAIErrorKind textOr(const QString &text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? generic() : MacAskAIErrorKind{MacAskAIErrorKind::Kind::message, trimmed};
}

MacAskAIErrorKind fromAPIError(const APIError &error) {
    switch (error.kind()) {
    case APIError::Kind::unauthorized:
        return {MacAskAIErrorKind::Kind::sessionExpired, {}};
    case APIError::Kind::temporarilyUnavailable:
        return textOr(error.localizedDescription());
    case APIError::Kind::responseError: {
        if (!error.data()) {
            return generic();
        }
        // Invalid JSON gives a null document, whose object() is empty; the isObject() test below
        // then turns it away.
        const QJsonDocument body = QJsonDocument::fromJson(*error.data());
        const QJsonValue message = body.object().value(QStringLiteral("message"));
        // A missing or null message passes this test, becomes an empty string and ends as the
        // generic text in textOr(). A message of another type, such as a number, is refused here.
        if (!body.isObject() || !(message.isString() || message.isUndefined() || message.isNull())) {
            return generic();
        }
        return textOr(message.toString());
    }
    default:
        return generic();
    }
}

// Codes outside this list, such as a TLS failure, give the generic message and not the offline
// one.
bool meansOffline(QNetworkReply::NetworkError code) {
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace MacAskAIErrorText {

// Rethrows the pointer so that the catch clauses can pick by type. The pointer must hold an
// exception: std::rethrow_exception has undefined behaviour for a null one.
MacAskAIErrorKind classify(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const APIError &apiError) {
        return fromAPIError(apiError);
    } catch (const MacAIConversationError &refusal) {
        return textOr(refusal.message());
    } catch (const NetworkError &networkError) {
        return meansOffline(networkError.code()) ? MacAskAIErrorKind{MacAskAIErrorKind::Kind::offline, {}}
                                                 : generic();
    } catch (...) {
        return generic();
    }
}

QString message(std::exception_ptr error) {
    const MacAskAIErrorKind kind = classify(error);
    switch (kind.kind) {
    case MacAskAIErrorKind::Kind::sessionExpired:
        return L10n::text(QStringLiteral("mac.auth.error.sessionExpired"),
                          QStringLiteral("Your session has expired. Please sign in again."));
    case MacAskAIErrorKind::Kind::offline:
        return L10n::text(QStringLiteral("mac.offline.askAI"),
                          QStringLiteral("Ask AI needs an internet connection."));
    case MacAskAIErrorKind::Kind::message:
        break;
    }
    // Only the message kind carries text; classify() leaves it empty for the two kinds handled
    // above.
    return kind.text;
}

// Puts the text in place of the first placeholder found, trying "%@" before "%1$@". For "Hi %@!"
// and "Bo", at is 3 and the result is "Hi Bo!". The function returns after one replacement, so a
// "%@" inside the inserted text stays as it is. A format without a placeholder comes back
// unchanged and the text is dropped.
QString fill(const QString &format, const QString &text) {
    for (const QString &placeholder : {QStringLiteral("%@"), QStringLiteral("%1$@")}) {
        const qsizetype at = format.indexOf(placeholder);
        if (at >= 0) {
            return format.left(at) + text + format.mid(at + placeholder.size());
        }
    }
    return format;
}

} // namespace MacAskAIErrorText
