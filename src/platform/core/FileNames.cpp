/*
 * Tests characters and shortens text so that outside text can become a file name.
 */
#include "FileNames.h"

namespace FileNames {

bool isUnsafe(QChar c) {
    const QChar::Category category = c.category();
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0 ||
           category == QChar::Other_Control || category == QChar::Other_Format ||
           category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

QString cutToUtf8Bytes(const QString &text, int bytes) {
    QString out;
    int used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is measured and taken as one piece. With a limit of 4, "a" followed by
        // a 4-byte emoji gives "a", since 1 + 4 is over; the first piece that does not fit ends
        // the result.
        const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString piece = text.mid(i, width);
        const int size = int(piece.toUtf8().size());
        if (used + size > bytes) {
            break;
        }
        out += piece;
        used += size;
        i += width - 1;
    }
    return out;
}

} // namespace FileNames
