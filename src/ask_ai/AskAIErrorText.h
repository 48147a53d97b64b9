#pragma once

#include <QString>
#include <exception>

// The one line of text the Ask AI screen shows for a failure.
struct AskAIErrorKind {
    enum class Kind { sessionExpired, offline, message };
    Kind kind = Kind::message;
    QString text; // message only

    friend bool operator==(const AskAIErrorKind &, const AskAIErrorKind &) = default;
};

namespace AskAIErrorText {

// In this order: the backend client's errors (unauthorized: session expired;
// temporarily unavailable: its own text; a refusal whose body is a JSON
// object with a non-blank "message": that text, trimmed), the conversation
// service's refusals (their text, trimmed), a network failure that means
// no connection (refused, lost, timed out, host not found, network down):
// offline. Anything else, and any empty text, is the generic text.
AskAIErrorKind classify(std::exception_ptr error);
// The text of classify's outcome, in the user's language.
QString message(std::exception_ptr error);

// Puts `text` in place of the first "%@" (or "%1$@") of `format`, once and
// literally: `text` is never read as a format itself.
QString fill(const QString &format, const QString &text);

} // namespace AskAIErrorText
