#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Plain text out of a stored or downloaded rich-text document of unknown kind.
class RichTextReader {
public:
    // Reads `bytes` as a flat RTFD package, then as RTF, then as HTML in
    // UTF-8, then as UTF-8 plain text; the first reading that gives a
    // non-empty text wins. nullopt when none does. HTML and plain text must be
    // valid UTF-8 without NUL characters (binary data is not text). HTML is
    // read without loading anything it refers to, and only up to maxHtmlBytes:
    // a larger document is not read as HTML.
    static std::optional<QString> plainTextFromRichText(const QByteArray &bytes);

    // Strict standard Base64 (RFC 4648): the alphabet only, padded to a
    // multiple of four, no line breaks or spaces. nullopt otherwise.
    static std::optional<QByteArray> decodeBase64(const QString &text);

    static constexpr qsizetype maxHtmlBytes = 4 * 1024 * 1024;
};
