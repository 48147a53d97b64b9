/*
 * Cleans text for labels and converts it to and from the menu form. title() filters by code point
 * and adds isolates only if a kept character runs right to left. menuEntry() and fromMenuEntry()
 * mirror each other: "R&D" becomes "R&&D" and comes back as "R&D".
 */
#include "platform/core/ShownText.h"

#include <QStringView>

namespace {

constexpr QChar firstStrongIsolate(0x2068);
constexpr QChar popDirectionalIsolate(0x2069);

bool isDropped(char32_t c) {
    if (c == u'\n' || c == u'\t') {
        return false;
    }
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    // LRE, RLE, PDF, LRO, RLO and LRI, RLI, FSI, PDI.
    const bool directionFormat = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    return control || directionFormat;
}

bool runsRightToLeft(char32_t c) {
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
        return true;
    default:
        return false;
    }
}

} // namespace

QString ShownText::title(const QString &text) {
    QString shown;
    shown.reserve(text.size() + 2);
    bool rightToLeft = false;
    // Goes by whole code points, since a character beyond U+FFFF is two QChars and neither half
    // has its direction.
    for (const uint c : QStringView(text).toUcs4()) {
        if (isDropped(c)) {
            continue;
        }
        rightToLeft = rightToLeft || runsRightToLeft(c);
        shown.append(QStringView(QChar::fromUcs4(c)));
    }
    if (!rightToLeft) {
        return shown;
    }
    return firstStrongIsolate + shown + popDirectionalIsolate;
}

QString ShownText::menuEntry(const QString &text) {
    QString entry = text;
    return entry.replace(u'&', QStringLiteral("&&"));
}

QString ShownText::fromMenuEntry(const QString &entry) {
    QString text;
    text.reserve(entry.size());
    for (qsizetype i = 0; i < entry.size(); ++i) {
        if (entry[i] != u'&') {
            text.append(entry[i]);
        } else if (i + 1 < entry.size() && entry[i + 1] == u'&') {
            text.append(u'&');
            // Steps over the second of the pair, so "&&&&" gives "&&".
            ++i;
        }
    }
    return text;
}
