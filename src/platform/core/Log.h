#pragma once

#include <QString>
#include <functional>

// Console lines in the app's one format: an emoji, a bracketed tag and the text
// ("✅ [Startup] Config fetched"), or an untagged line ("Network Error: ...").
// Never pass tokens, passwords or the user's own text.
namespace Log {

using Sink = std::function<void(const QString &line)>;

// Writes one line as given.
void line(const QString &text);
// Writes "<emoji> [<tag>] <text>".
void tagged(const QString &emoji, const QString &tag, const QString &text);

// Replaces where lines go (stderr by default); returns the previous sink.
// Pass an empty sink to restore stderr.
Sink setSink(Sink sink);

} // namespace Log
