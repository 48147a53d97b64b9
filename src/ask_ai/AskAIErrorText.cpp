/*
 * Reduces a caught exception to one line of text for the user. classify rethrows it to learn its
 * type and sorts it into one of three kinds; message then looks up a fixed localized text for an
 * expired session or a lost connection, and otherwise returns the text classify chose. Texts that
 * come from the backend go through textOr, so a blank one never reaches the screen. fill stands
 * apart and only inserts a text into a format.
 */
#include "ask_ai/AskAIErrorText.h"

#include "ask_ai/AIConversationError.h"
#include "backend/APIError.h"
#include "backend/NetworkError.h"
#include "services/L10n.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

AskAIErrorKind generic() {
    return {AskAIErrorKind::Kind::message,
            L10n::text(QStringLiteral("error.generic"),
                       QStringLiteral("Something went wrong. Please try again."))};
}

// Only the ends are trimmed: " Limit reached " becomes "Limit reached", while "   " gives the
// generic text.
AskAIErrorKind textOr(const QString &text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? generic() : AskAIErrorKind{AskAIErrorKind::Kind::message, trimmed};
}

AskAIErrorKind fromAPIError(const APIError &error) {
    switch (error.kind()) {
    case APIError::Kind::unauthorized:
        return {AskAIErrorKind::Kind::sessionExpired, {}};
    case APIError::Kind::temporarilyUnavailable:
        return textOr(error.localizedDescription());
    case APIError::Kind::responseError: {
        if (!error.data()) {
            return generic();
        }
        // A body that is not valid JSON gives a null document; its object() is empty and the
        // isObject check below then leads to the generic text.
        const QJsonDocument body = QJsonDocument::fromJson(*error.data());
        const QJsonValue message = body.object().value(QStringLiteral("message"));
        // A missing or null "message" passes this test, becomes an empty string in toString and
        // ends as the generic text in textOr. A number or an object is turned away here.
        if (!body.isObject() || !(message.isString() || message.isUndefined() || message.isNull())) {
            return generic();
        }
        return textOr(message.toString());
    }
    default:
        return generic();
    }
}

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

namespace AskAIErrorText {

AskAIErrorKind classify(std::exception_ptr error) {
    try {
        // The pointer must hold an exception, since rethrowing a null one is undefined. The last
        // handler takes every other type, so an unknown failure still yields a text.
        std::rethrow_exception(error);
    } catch (const APIError &apiError) {
        return fromAPIError(apiError);
    } catch (const AIConversationError &refusal) {
        return textOr(refusal.message());
    } catch (const NetworkError &networkError) {
        return meansOffline(networkError.code()) ? AskAIErrorKind{AskAIErrorKind::Kind::offline, {}}
                                                 : generic();
    } catch (...) {
        return generic();
    }
}

QString message(std::exception_ptr error) {
    const AskAIErrorKind kind = classify(error);
    switch (kind.kind) {
    case AskAIErrorKind::Kind::sessionExpired:
        return L10n::text(QStringLiteral("mac.auth.error.sessionExpired"),
                          QStringLiteral("Your session has expired. Please sign in again."));
    case AskAIErrorKind::Kind::offline:
        return L10n::text(QStringLiteral("mac.offline.askAI"),
                          QStringLiteral("Ask AI needs an internet connection."));
    case AskAIErrorKind::Kind::message:
        break;
    }
    return kind.text;
}

QString fill(const QString &format, const QString &text) {
    // Returning after the first replacement keeps the inserted text literal: "Delete %@?" filled
    // with "50%@" gives "Delete 50%@?". A format without a placeholder comes back unchanged,
    // without the text.
    for (const QString &placeholder : {QStringLiteral("%@"), QStringLiteral("%1$@")}) {
        const qsizetype at = format.indexOf(placeholder);
        if (at >= 0) {
            return format.left(at) + text + format.mid(at + placeholder.size());
        }
    }
    return format;
}

} // namespace AskAIErrorText
