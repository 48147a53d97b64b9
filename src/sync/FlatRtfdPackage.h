#pragma once

#include <QByteArray>
#include <optional>

// Rich text with attachments flattened into one byte string (the form the
// document travels in on the clipboard and over the wire), little-endian:
//   "rtfd", 0, then a directory: 3, a count N, N names (length + bytes),
//   N entry sizes, then the N entries;
//   an entry is a file (1, length + contents; a length of 0x80000000 is
//   followed by the real length and a count of zero padding bytes) or a
//   directory (3, as above).
// The document's text is the file "TXT.rtf" of the top directory.
class FlatRtfdPackage {
public:
    // The bytes of "TXT.rtf"; nullopt when `package` is not a well-formed
    // flat package or holds no such file.
    static std::optional<QByteArray> rtfText(const QByteArray &package);
};
