#include "library/TranscriptReader.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <cmath>
#include <optional>

namespace {

// A character the general decoder may treat otherwise than as itself: a
// control character, any surrogate (pairs are checked by the caller) and the
// noncharacters of the Basic Multilingual Plane.
bool needsCare(char16_t c) {
    return c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFDD0 && c <= 0xFDEF) || c >= 0xFFFE;
}

// A cursor over the text. Every reading returns false where the text leaves
// the plain shape; the caller then gives up and the general decoder reads it.
class Scan {
public:
    // `keep`: strings are made; otherwise they are only checked (and read as empty).
    Scan(QStringView text, bool keep)
        : m_begin(text.utf16()), m_at(m_begin), m_end(m_begin + text.size()), m_keep(keep) {}

    // Where the next character other than white space is, from the start.
    qsizetype position() {
        skipSpace();
        return m_at - m_begin;
    }

    bool atEnd() {
        skipSpace();
        return m_at == m_end;
    }

    // The next character after any white space is `c`; it is taken.
    bool take(char16_t c) {
        skipSpace();
        if (m_at < m_end && *m_at == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    bool takeNull() { return takeWord(u"null", 4); }

    // A string's characters (made only when strings are kept).
    bool string(QString &out) { return m_keep ? readString(&out) : readString(nullptr); }
    // A string's characters, made whether or not strings are kept.
    bool keptString(QString &out) { return readString(&out); }

    // A string, its characters appended to `out` unless it is null.
    bool readString(QString *out) {
        if (!take(u'"')) {
            return false;
        }
        const char16_t *run = m_at;
        while (m_at < m_end && *m_at != u'"' && *m_at != u'\\' && !needsCare(*m_at)) {
            ++m_at;
        }
        if (m_at < m_end && *m_at == u'"') {
            if (out) {
                *out = QString(reinterpret_cast<const QChar *>(run), m_at - run);
            }
            ++m_at;
            return true;
        }
        // Escapes or characters to look at: the slower way.
        QString ignored;
        if (!out) {
            out = &ignored;
        }
        *out = QString(reinterpret_cast<const QChar *>(run), m_at - run);
        while (m_at < m_end) {
            const char16_t c = *m_at++;
            if (c == u'"') {
                return true;
            }
            if (c == u'\\') {
                if (!escape(*out)) {
                    return false;
                }
            } else if (!needsCare(c)) {
                out->append(QChar(c));
            } else if (c >= 0xD800 && c <= 0xDBFF && m_at < m_end && *m_at >= 0xDC00 && *m_at <= 0xDFFF) {
                // A pair, unless it stands for a noncharacter (U+xFFFE, U+xFFFF).
                const char16_t low = *m_at++;
                if ((c & 0x3F) == 0x3F && low >= 0xDFFE) {
                    return false;
                }
                out->append(QChar(c));
                out->append(QChar(low));
            } else {
                return false;
            }
        }
        return false;
    }

    // A member's name, seen in place: plain characters only.
    bool name(QStringView &out) {
        if (!take(u'"')) {
            return false;
        }
        const char16_t *run = m_at;
        while (m_at < m_end && *m_at != u'"') {
            if (*m_at == u'\\' || needsCare(*m_at)) {
                return false;
            }
            ++m_at;
        }
        if (m_at == m_end) {
            return false;
        }
        out = QStringView(run, m_at - run);
        ++m_at;
        return take(u':');
    }

    // A whole number written as an integer of at most 18 digits (exact in a qint64).
    bool integer(qint64 &out) {
        skipSpace();
        const char16_t *start = m_at;
        if (!numberText()) {
            return false;
        }
        const bool negative = *start == u'-';
        const char16_t *digits = negative ? start + 1 : start;
        const qsizetype count = m_at - digits;
        if (count > 18) {
            return false;
        }
        qint64 value = 0;
        for (qsizetype i = 0; i < count; ++i) {
            if (digits[i] < u'0' || digits[i] > u'9') {
                return false; // a fraction or an exponent
            }
            value = value * 10 + (digits[i] - u'0');
        }
        out = negative ? -value : value;
        return true;
    }

    // Any number, read as the nearest double; not beyond a double's range.
    bool number(double &out) {
        skipSpace();
        const char16_t *start = m_at;
        if (!numberText()) {
            return false;
        }
        char ascii[64];
        const qsizetype length = m_at - start;
        if (length >= qsizetype(sizeof ascii)) {
            return false;
        }
        for (qsizetype i = 0; i < length; ++i) {
            ascii[i] = char(start[i]);
        }
        const auto [end, error] = std::from_chars(ascii, ascii + length, out);
        return error == std::errc() && end == ascii + length && std::isfinite(out);
    }

    // Any value, passed over.
    bool skipValue(int depth = 0) {
        skipSpace();
        if (m_at == m_end || depth > 32) {
            return false;
        }
        switch (*m_at) {
        case u'"': {
            return readString(nullptr);
        }
        case u'{':
            ++m_at;
            if (take(u'}')) {
                return true;
            }
            do {
                QStringView ignored;
                if (!name(ignored) || !skipValue(depth + 1)) {
                    return false;
                }
            } while (take(u','));
            return take(u'}');
        case u'[':
            ++m_at;
            if (take(u']')) {
                return true;
            }
            do {
                if (!skipValue(depth + 1)) {
                    return false;
                }
            } while (take(u','));
            return take(u']');
        case u't':
            return takeWord(u"true", 4);
        case u'f':
            return takeWord(u"false", 5);
        case u'n':
            return takeNull();
        default: {
            double ignored = 0;
            return number(ignored);
        }
        }
    }

private:
    void skipSpace() {
        while (m_at < m_end && (*m_at == u' ' || *m_at == u'\n' || *m_at == u'\r' || *m_at == u'\t')) {
            ++m_at;
        }
    }

    bool takeWord(const char16_t *word, qsizetype length) {
        skipSpace();
        if (m_end - m_at < length || QStringView(m_at, length) != QStringView(word, length)) {
            return false;
        }
        m_at += length;
        return true;
    }

    // A number in JSON's form: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool numberText() {
        const auto digit = [this] {
            return m_at < m_end && *m_at >= u'0' && *m_at <= u'9';
        };
        const auto digits = [&] {
            if (!digit()) {
                return false;
            }
            while (digit()) {
                ++m_at;
            }
            return true;
        };
        if (m_at < m_end && *m_at == u'-') {
            ++m_at;
        }
        if (m_at < m_end && *m_at == u'0') {
            ++m_at;
        } else if (!digits()) {
            return false;
        }
        if (m_at < m_end && *m_at == u'.') {
            ++m_at;
            if (!digits()) {
                return false;
            }
        }
        if (m_at < m_end && (*m_at == u'e' || *m_at == u'E')) {
            ++m_at;
            if (m_at < m_end && (*m_at == u'+' || *m_at == u'-')) {
                ++m_at;
            }
            if (!digits()) {
                return false;
            }
        }
        return true;
    }

    // After a backslash: one of JSON's escapes, appended as its character.
    bool escape(QString &out) {
        if (m_at == m_end) {
            return false;
        }
        switch (*m_at++) {
        case u'"':
            out.append(u'"');
            return true;
        case u'\\':
            out.append(u'\\');
            return true;
        case u'/':
            out.append(u'/');
            return true;
        case u'b':
            out.append(u'\b');
            return true;
        case u'f':
            out.append(u'\f');
            return true;
        case u'n':
            out.append(u'\n');
            return true;
        case u'r':
            out.append(u'\r');
            return true;
        case u't':
            out.append(u'\t');
            return true;
        case u'u': {
            if (m_end - m_at < 4) {
                return false;
            }
            char16_t code = 0;
            for (int i = 0; i < 4; ++i) {
                const char16_t c = *m_at++;
                const int value = c >= u'0' && c <= u'9'   ? c - u'0'
                                  : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                  : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                           : -1;
                if (value < 0) {
                    return false;
                }
                code = char16_t(code * 16 + value);
            }
            // Escaped control characters are as the writer leaves them; an
            // escaped surrogate or noncharacter is the general decoder's.
            if (code >= 0x20 && needsCare(code)) {
                return false;
            }
            out.append(QChar(code));
            return true;
        }
        default:
            return false;
        }
    }

    const char16_t *m_begin;
    const char16_t *m_at;
    const char16_t *m_end;
    bool m_keep;
};

// A member of a record, read unless it was read before (the general decoder
// settles which of two copies counts).
template <typename T, typename Read>
bool member(std::optional<T> &field, unsigned &seen, unsigned bit, Scan &scan, Read read) {
    if (seen & bit) {
        return false;
    }
    seen |= bit;
    if (scan.takeNull()) {
        field.reset();
        return true;
    }
    T value{};
    if (!read(value)) {
        return false;
    }
    field = std::move(value);
    return true;
}

// Reads an object, handing each member's name to `value`, which reads (or
// skips) what follows it.
template <typename Value> bool readObject(Scan &scan, Value value) {
    if (!scan.take(u'{')) {
        return false;
    }
    if (scan.take(u'}')) {
        return true;
    }
    do {
        QStringView key;
        if (!scan.name(key) || !value(key)) {
            return false;
        }
    } while (scan.take(u','));
    return scan.take(u'}');
}

// Reads an array into `items`, each element by `readItem`.
template <typename T, typename ReadItem> bool readArray(Scan &scan, QList<T> &items, ReadItem readItem) {
    if (!scan.take(u'[')) {
        return false;
    }
    if (scan.take(u']')) {
        return true;
    }
    do {
        if (!readItem(scan, items.emplace_back())) {
            return false;
        }
    } while (scan.take(u','));
    return scan.take(u']');
}

bool readWord(Scan &scan, WordDTO &word) {
    unsigned seen = 0;
    const auto integer = [&](qint64 &value) {
        return scan.integer(value);
    };
    const auto string = [&](QString &value) {
        return scan.string(value);
    };
    return readObject(scan, [&](QStringView key) {
        if (key == u"text") {
            return member(word.text, seen, 1, scan, string);
        }
        if (key == u"start") {
            return member(word.start, seen, 2, scan, integer);
        }
        if (key == u"end") {
            return member(word.end, seen, 4, scan, integer);
        }
        if (key == u"confidence") {
            return member(word.confidence, seen, 8, scan, [&](double &value) {
                return scan.number(value);
            });
        }
        return scan.skipValue();
    });
}

// Reads a segment; its words list is read by `readWords`.
template <typename ReadWords> bool readSegmentWith(Scan &scan, SegmentDTO &segment, ReadWords readWords) {
    unsigned seen = 0;
    const auto integer = [&](qint64 &value) {
        return scan.integer(value);
    };
    const auto string = [&](QString &value) {
        return scan.string(value);
    };
    return readObject(scan, [&](QStringView key) {
        if (key == u"text") {
            return member(segment.text, seen, 1, scan, string);
        }
        if (key == u"startTime") {
            return member(segment.startTime, seen, 2, scan, [&](QString &value) {
                return scan.keptString(value);
            });
        }
        if (key == u"speakerLabel") {
            return member(segment.speakerLabel, seen, 4, scan, string);
        }
        if (key == u"segmentIndex") {
            return member(segment.segmentIndex, seen, 8, scan, integer);
        }
        if (key == u"id") {
            return member(segment.id, seen, 16, scan, integer);
        }
        if (key == u"endTime") {
            return member(segment.endTime, seen, 32, scan, string);
        }
        if (key == u"createdAt") {
            return member(segment.createdAt, seen, 64, scan, string);
        }
        if (key == u"updatedAt") {
            return member(segment.updatedAt, seen, 128, scan, string);
        }
        if (key == u"words") {
            return member(segment.words, seen, 256, scan, readWords);
        }
        return scan.skipValue();
    });
}

bool readSegment(Scan &scan, SegmentDTO &segment) {
    return readSegmentWith(scan, segment, [&](QList<WordDTO> &words) {
        return readArray(scan, words, readWord);
    });
}

// Checks a segment as readSegment reads it and notes what its outline holds;
// its texts and words are not kept.
bool outlineSegment(Scan &scan, TranscriptReader::Outline &outline) {
    outline.offset = scan.position();
    SegmentDTO segment;
    TranscriptReader::WordSpan span;
    const bool read = readSegmentWith(scan, segment, [&](QList<WordDTO> &) {
        // Each word is read into one record in turn; the list stays empty.
        span = {};
        if (!scan.take(u'[')) {
            return false;
        }
        if (scan.take(u']')) {
            return true;
        }
        do {
            WordDTO word;
            if (!readWord(scan, word)) {
                return false;
            }
            span.add(word);
        } while (scan.take(u','));
        return scan.take(u']');
    });
    if (!read) {
        return false;
    }
    outline.length = scan.position() - outline.offset;
    outline.startTime = std::move(segment.startTime);
    outline.segmentIndex = segment.segmentIndex;
    outline.id = segment.id;
    // Words given as null are no words.
    if (segment.words) {
        outline.firstWordStart = span.firstStart;
        outline.lastWordEnd = span.lastEnd;
    }
    return true;
}

} // namespace

void TranscriptReader::WordSpan::add(const WordDTO &word) {
    if (!m_any) {
        m_any = true;
        firstStart = std::numeric_limits<qint64>::max();
    }
    if (word.start && word.end) {
        firstStart = std::min(firstStart, *word.start);
        lastEnd = std::max(lastEnd, *word.end);
    }
}

TranscriptReader::WordSpan TranscriptReader::WordSpan::of(const std::optional<QList<WordDTO>> &words) {
    WordSpan span;
    if (words) {
        for (const WordDTO &word : *words) {
            span.add(word);
        }
    }
    return span;
}

std::optional<QList<SegmentDTO>> TranscriptReader::readPlain(const QString &text) {
    Scan scan(text, true);
    QList<SegmentDTO> segments;
    if (!readArray(scan, segments, readSegment) || !scan.atEnd()) {
        return std::nullopt;
    }
    return segments;
}

QList<SegmentDTO> TranscriptReader::read(const QString &text) {
    if (auto plain = readPlain(text)) {
        return std::move(*plain);
    }
    return SegmentDTO::fromTranscriptJson(text);
}

std::optional<std::vector<TranscriptReader::Outline>> TranscriptReader::outlinePlain(const QString &text) {
    Scan scan(text, false);
    std::vector<Outline> outlines;
    if (!scan.take(u'[')) {
        return std::nullopt;
    }
    if (!scan.take(u']')) {
        do {
            if (!outlineSegment(scan, outlines.emplace_back())) {
                return std::nullopt;
            }
        } while (scan.take(u','));
        if (!scan.take(u']')) {
            return std::nullopt;
        }
    }
    if (!scan.atEnd()) {
        return std::nullopt;
    }
    return outlines;
}

SegmentDTO TranscriptReader::readOutlined(const QString &text, const Outline &outline) {
    Scan scan(QStringView(text).mid(outline.offset, outline.length), true);
    SegmentDTO segment;
    if (!readSegment(scan, segment) || !scan.atEnd()) {
        return SegmentDTO();
    }
    return segment;
}
