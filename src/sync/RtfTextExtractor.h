#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The visible text of an RTF document, as a reader that ignores formatting
// would show it: paragraphs and line breaks become "\n", tabs "\t"; font,
// colour and style tables, pictures, field instructions, "\*" destinations
// and embedded attachments are left out. "\uN" characters replace their
// fallback characters (counted by "\ucN" per group). Bytes of "\'hh" and raw
// 8-bit text are read in the document's code page: UTF-8 for 65001,
// otherwise Windows-1252.
class RtfTextExtractor {
public:
    // nullopt when the bytes do not start with "{\rtf".
    static std::optional<QString> plainText(const QByteArray &rtf);
};
