#pragma once

#include <QChar>
#include <QString>

// Pieces for turning outside text (a title, a name sent by the server) into a
// file name of one path part.
namespace FileNames {

// The longest file name the file systems in use accept, in bytes.
inline constexpr int maxBytes = 255;

// A character a file name must not carry: a path separator ("/", "\"), NUL,
// a control character (line breaks and tabs included) or an invisible format
// character (such as a direction override).
bool isUnsafe(QChar c);

// The longest prefix of `text` that fits `bytes` of UTF-8, never splitting a
// character.
QString cutToUtf8Bytes(const QString &text, int bytes);

} // namespace FileNames
