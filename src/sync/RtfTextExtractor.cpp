/*
 * Pulls the shown text out of RTF bytes in one forward pass. run() sends each backslash to
 * controlAt(), which passes words on to controlWord() and symbols to symbolAt(); other characters
 * go to textByte(). A stack of groups carries the hidden flag and the fallback count, so closing a
 * group brings back the settings of the one around it. Bytes from 0x80 up wait in m_bytes until
 * flushBytes() decodes them, and code that adds text must flush first or characters would change
 * order.
 */
#include "sync/RtfTextExtractor.h"

#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>

namespace {

// Windows-1252 characters 0x80-0x9F; the rest of the code page is Latin-1.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2014, 0x2013, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// Groups whose content is never shown.
const QStringList &hiddenDestinations() {
    // controlWord() compares whole words with letter case, so each variant, such as "headerl",
    // needs an entry of its own. A field's instruction is listed but its result group is not,
    // which keeps the words a link shows.
    static const QStringList names{
        QStringLiteral("fonttbl"),
        QStringLiteral("colortbl"),
        QStringLiteral("stylesheet"),
        QStringLiteral("info"),
        QStringLiteral("pict"),
        QStringLiteral("objdata"),
        QStringLiteral("objclass"),
        QStringLiteral("header"),
        QStringLiteral("headerl"),
        QStringLiteral("headerr"),
        QStringLiteral("headerf"),
        QStringLiteral("footer"),
        QStringLiteral("footerl"),
        QStringLiteral("footerr"),
        QStringLiteral("footerf"),
        QStringLiteral("footnote"),
        QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"),
        QStringLiteral("rsidtbl"),
        QStringLiteral("generator"),
        QStringLiteral("xmlnstbl"),
        QStringLiteral("themedata"),
        QStringLiteral("colorschememapping"),
        QStringLiteral("datastore"),
        QStringLiteral("latentstyles"),
        QStringLiteral("pgdsctbl"),
        QStringLiteral("filetbl"),
        QStringLiteral("revtbl"),
        QStringLiteral("fldinst"),
        QStringLiteral("pntext"),
        QStringLiteral("pntxta"),
        QStringLiteral("pntxtb"),
        QStringLiteral("bkmkstart"),
        QStringLiteral("bkmkend"),
        QStringLiteral("template"),
        QStringLiteral("userprops"),
    };
    return names;
}

// Control words that stand for characters.
const QHash<QString, QString> &characterWords() {
    // Cells and rows keep a table readable: "a\cell b\cell\row" becomes "a", tab, "b", tab, line
    // break.
    static const QHash<QString, QString> words{
        {QStringLiteral("par"), QStringLiteral("\n")},
        {QStringLiteral("line"), QStringLiteral("\n")},
        {QStringLiteral("sect"), QStringLiteral("\n")},
        {QStringLiteral("page"), QStringLiteral("\n")},
        {QStringLiteral("row"), QStringLiteral("\n")},
        {QStringLiteral("tab"), QStringLiteral("\t")},
        {QStringLiteral("cell"), QStringLiteral("\t")},
        {QStringLiteral("emdash"), QString(QChar(0x2014))},
        {QStringLiteral("endash"), QString(QChar(0x2013))},
        {QStringLiteral("bullet"), QString(QChar(0x2022))},
        {QStringLiteral("lquote"), QString(QChar(0x2018))},
        {QStringLiteral("rquote"), QString(QChar(0x2019))},
        {QStringLiteral("ldblquote"), QString(QChar(0x201C))},
        {QStringLiteral("rdblquote"), QString(QChar(0x201D))},
        {QStringLiteral("emspace"), QString(QChar(0x2003))},
        {QStringLiteral("enspace"), QString(QChar(0x2002))},
        {QStringLiteral("qmspace"), QString(QChar(0x2005))},
        {QStringLiteral("zwj"), QString(QChar(0x200D))},
        {QStringLiteral("zwnj"), QString(QChar(0x200C))},
        {QStringLiteral("ltrmark"), QString(QChar(0x200E))},
        {QStringLiteral("rtlmark"), QString(QChar(0x200F))},
    };
    return words;
}

// ASCII only and independent of the locale, so an 8-bit text byte cannot be taken for part of a
// control word.
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// -1 lets symbolAt() tell a character that is not a hex digit from the digit 0.
int hexValue(char c) {
    if (isDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Good for one run(): text, groups and code page start from their initial values and are not
// reset. The bytes are held by reference and must outlive the object.
class Extractor {
public:
    explicit Extractor(const QByteArray &rtf) : m_data(rtf) {}

    QString run() {
        const qsizetype size = m_data.size();
        qsizetype i = 0;
        while (i < size) {
            const char c = m_data[i];
            if (c == '{') {
                flushBytes();
                m_skipFallback = 0;
                // A nested group starts as a copy of its parent, so everything inside a hidden
                // group is hidden too.
                m_groups.append(m_groups.isEmpty() ? Group{} : m_groups.last());
                ++i;
            } else if (c == '}') {
                flushBytes();
                m_skipFallback = 0;
                // There is a group to remove here: plainText() has checked that the first byte
                // opens one, and the loop stops when the last one closes.
                m_groups.removeLast();
                ++i;
                if (m_groups.isEmpty()) {
                    break; // the document's own group is closed; anything after it is not read
                }
            } else if (c == '\\') {
                i = controlAt(i);
            } else if (c == '\r' || c == '\n') {
                ++i; // line breaks in the file carry no meaning
            } else {
                textByte(c);
                ++i;
            }
        }
        // Needed for input that ends before its groups are closed, where 8-bit text may still be
        // waiting.
        flushBytes();
        return m_text;
    }

private:
    struct Group {
        bool hidden = false;
        int fallbackCount = 1; // \ucN
    };

    Group &group() { return m_groups.last(); }
    bool hidden() const { return m_groups.isEmpty() || m_groups.last().hidden; }

    // Consumes one fallback character after a \uN; true when it was one.
    bool consumedAsFallback() {
        if (m_skipFallback > 0) {
            --m_skipFallback;
            return true;
        }
        return false;
    }

    void textByte(char c) {
        // The fallback test comes first because it also counts down; with hidden() first, fallback
        // characters in a hidden group would not be counted.
        if (consumedAsFallback() || hidden()) {
            return;
        }
        if (static_cast<unsigned char>(c) < 0x80) {
            flushBytes();
            m_text.append(QLatin1Char(c));
        } else {
            // Held back because one UTF-8 character can span several bytes: with code page 65001,
            // 0xC3 and 0xA9 must be decoded together to give a single U+00E9.
            m_bytes.append(c);
        }
    }

    void append(const QString &text) {
        flushBytes();
        if (!hidden()) {
            m_text.append(text);
        }
    }

    void flushBytes() {
        if (m_bytes.isEmpty()) {
            return;
        }
        // Each run of waiting bytes gets a fresh decoder, so a sequence has to be complete within
        // its run.
        if (m_codePage == 65001) {
            QStringDecoder utf8(QStringDecoder::Utf8);
            m_text.append(utf8.decode(m_bytes));
        } else {
            for (const char byte : std::as_const(m_bytes)) {
                const auto value = static_cast<unsigned char>(byte);
                // Byte 0x93 is entry 19 of the table, U+201C; 0xE9 lies above the table and maps
                // straight to U+00E9.
                m_text.append(value >= 0x80 && value < 0xA0 ? QChar(cp1252High[value - 0x80]) : QChar(value));
            }
        }
        m_bytes.clear();
    }

    // Reads the control word or symbol at `i` (a backslash); returns the index after it.
    qsizetype controlAt(qsizetype i) {
        const qsizetype size = m_data.size();
        // A lone backslash as the last byte ends the reading.
        if (i + 1 >= size) {
            return size;
        }
        const char next = m_data[i + 1];
        if (!isLetter(next)) {
            return symbolAt(i, next);
        }
        qsizetype end = i + 1;
        // Takes at most 32 letters, which bounds the word on malformed input.
        while (end < size && isLetter(m_data[end]) && end - i <= 32) {
            ++end;
        }
        const QString word = QString::fromLatin1(m_data.mid(i + 1, end - i - 1));
        std::optional<qint64> parameter;
        qsizetype digits = end;
        // The sign counts only when a digit follows; otherwise `end` stays before it and the
        // hyphen is read as text.
        if (digits < size && m_data[digits] == '-') {
            ++digits;
        }
        const qsizetype firstDigit = digits;
        // Ten digits at most, so the number fits in qint64.
        while (digits < size && isDigit(m_data[digits]) && digits - firstDigit < 10) {
            ++digits;
        }
        if (digits > firstDigit) {
            parameter = m_data.mid(end, digits - end).toLongLong();
            end = digits;
        }
        if (end < size && m_data[end] == ' ') {
            ++end; // the delimiting space belongs to the control word
        }
        if (word == QLatin1String("bin")) {
            // Raw binary data of the given length follows; never text.
            flushBytes();
            // Clamped so that a negative or oversized length cannot move the index backwards or
            // past the end. "\bin5 " skips the five bytes after its space.
            return end + std::clamp<qint64>(parameter.value_or(0), 0, size - end);
        }
        controlWord(word, parameter);
        return end;
    }

    qsizetype symbolAt(qsizetype i, char symbol) {
        switch (symbol) {
        case '\'': {
            const int high = i + 2 < m_data.size() ? hexValue(m_data[i + 2]) : -1;
            const int low = i + 3 < m_data.size() ? hexValue(m_data[i + 3]) : -1;
            // Without two hex digits only the backslash and the quote are skipped; what follows is
            // read as usual.
            if (high < 0 || low < 0) {
                return i + 2;
            }
            // "\'e9" gives 14 * 16 + 9 = 233 (0xE9), which then takes the same path as a raw byte
            // of that value.
            if (!consumedAsFallback() && !hidden()) {
                const char byte = static_cast<char>(high * 16 + low);
                if (static_cast<unsigned char>(byte) < 0x80) {
                    flushBytes();
                    m_text.append(QLatin1Char(byte));
                } else {
                    m_bytes.append(byte);
                }
            }
            return i + 4;
        }
        case '\\':
        case '{':
        case '}':
            // Escaped characters go through textByte() so that they too can serve as a fallback
            // character.
            textByte(symbol);
            return i + 2;
        case '*':
            // An optional destination: readers that do not know it skip it, and so do we.
            group().hidden = true;
            return i + 2;
        case '\r':
        case '\n':
            // A backslash before a line break means a new paragraph, unlike the bare line breaks
            // that run() drops.
            if (!consumedAsFallback()) {
                append(QStringLiteral("\n"));
            }
            return i + 2;
        case '~':
            if (!consumedAsFallback()) {
                append(QString(QChar(0x00A0)));
            }
            return i + 2;
        case '_':
            if (!consumedAsFallback()) {
                append(QString(QChar(0x2011)));
            }
            return i + 2;
        default: // \- (optional hyphen), \| and \: (formula and index marks)
            // No text comes out, but the symbol still uses up one fallback place.
            consumedAsFallback();
            return i + 2;
        }
    }

    void controlWord(const QString &word, std::optional<qint64> parameter) {
        if (word == QLatin1String("u") && parameter) {
            qint64 unit = *parameter;
            if (unit < 0) {
                unit += 65536; // RTF writes units above 32767 as negative 16-bit numbers
            }
            if (unit >= 0 && unit <= 0xFFFF) {
                append(QString(QChar(static_cast<char16_t>(unit))));
            }
            m_skipFallback = group().fallbackCount;
            return;
        }
        // A whole control word, with its number and delimiting space, counts as one fallback
        // character.
        if (consumedAsFallback()) {
            return;
        }
        if (word == QLatin1String("uc")) {
            // Stored in the group, so it ends with the group. 0 means that no fallback characters
            // follow.
            group().fallbackCount = static_cast<int>(std::clamp<qint64>(parameter.value_or(1), 0, 16));
        } else if (word == QLatin1String("ansicpg")) {
            m_codePage = parameter.value_or(1252);
        } else if (word == QLatin1String("NeXTGraphic")) {
            // An embedded attachment: its file name here and the placeholder
            // character in the enclosing group are not text.
            flushBytes();
            group().hidden = true;
            // At depth 2 the enclosing group is the document itself, and hiding that would drop
            // all the text after the attachment.
            if (m_groups.size() >= 3) {
                m_groups[m_groups.size() - 2].hidden = true;
            }
        } else if (hiddenDestinations().contains(word)) {
            // Text collected before the group turns hidden was visible and has to be written out
            // first.
            flushBytes();
            group().hidden = true;
        } else if (const auto found = characterWords().constFind(word);
                   found != characterWords().constEnd()) {
            append(*found);
        }
    }

    const QByteArray &m_data;
    QList<Group> m_groups;
    QString m_text;
    QByteArray m_bytes; // 8-bit text waiting to be decoded in the code page
    qint64 m_codePage = 1252;
    int m_skipFallback = 0;
};

} // namespace

std::optional<QString> RtfTextExtractor::plainText(const QByteArray &rtf) {
    // The prefix must be at the very first byte, with no leading space or byte order mark. A
    // document without visible text gives an empty string, not nullopt.
    if (!rtf.startsWith("{\\rtf")) {
        return std::nullopt;
    }
    return Extractor(rtf).run();
}
