/*
 * Answers text requests through a replaceable lookup and fills placeholders in texts. The lookup
 * lives in a function-local static that is read and replaced only under one mutex.
 */
#include "MacLocalizedText.h"

#include <QMutex>

namespace {

QMutex &lookupMutex() {
    static QMutex mutex;
    return mutex;
}

MacLocalizedText::Lookup &installed() {
    static MacLocalizedText::Lookup lookup;
    return lookup;
}

} // namespace

namespace MacLocalizedText {

void setLookup(Lookup lookup) {
    QMutexLocker lock(&lookupMutex());
    installed() = std::move(lookup);
}

QString withDefault(const QString &key, const QString &englishDefault) {
    Lookup lookup;
    {
        // Only the copy is made under the lock. The lookup runs after it is released, so it may
        // call back into this namespace without deadlocking on the non-recursive mutex.
        QMutexLocker lock(&lookupMutex());
        lookup = installed();
    }
    return lookup ? lookup(key, englishDefault) : englishDefault;
}

QString format(const QString &text, const QStringList &arguments) {
    QString result;
    result.reserve(text.size() + 32);
    int next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size()) {
            if (text[i + 1] == QLatin1Char('@')) {
                result += next < arguments.size() ? arguments[next] : QString();
                // Counts even when the arguments have run out: "%@ of %@" with the single argument
                // "3" gives "3 of ".
                ++next;
                ++i;
                continue;
            }
            // One digit only: "%2$@" takes arguments[1], "%0$@" gives nothing, and "%10$@" is
            // copied unchanged.
            if (text[i + 1].isDigit() && i + 3 < text.size() && text[i + 2] == QLatin1Char('$') &&
                text[i + 3] == QLatin1Char('@')) {
                const int index = text[i + 1].digitValue() - 1;
                result += index >= 0 && index < arguments.size() ? arguments[index] : QString();
                i += 3;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

} // namespace MacLocalizedText
