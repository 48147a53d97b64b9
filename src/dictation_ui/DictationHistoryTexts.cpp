/*
 * Filters the history by a search text and builds the strings shown for it. The functions keep no
 * state of their own; letter case and dates follow the locale passed in, while the worded texts
 * come from L10n.
 */
#include "dictation_ui/DictationHistoryTexts.h"

#include "services/L10n.h"

#include <cmath>
#include <limits>

namespace DictationHistoryTexts {

namespace {

bool containsFolded(const QString &haystack, const QString &needle, const QLocale &locale) {
    // Only the haystack is folded here; the needle must already be in lower case under the same
    // locale.
    return locale.toLower(haystack).contains(needle);
}

} // namespace

QList<DictationEntry> filtered(const QList<DictationEntry> &history, const QString &search,
                               const QLocale &locale) {
    const QString query = locale.toLower(search.trimmed());
    if (query.isEmpty()) {
        return history;
    }
    QList<DictationEntry> kept;
    for (const DictationEntry &entry : history) {
        const std::optional<QString> label = entry.destinationLabel();
        if (containsFolded(entry.text, query, locale) ||
            (entry.destinationApp && containsFolded(*entry.destinationApp, query, locale)) ||
            (label && containsFolded(*label, query, locale))) {
            kept.append(entry);
        }
    }
    return kept;
}

QString durationText(double seconds) {
    qint64 whole = 0;
    // NaN, infinities and values out of range keep the 0. The bounds are one wider than int
    // because the fraction is dropped afterwards: 2147483647.9 passes and gives 2147483647, while
    // 2147483648 does not pass.
    if (std::isfinite(seconds) && seconds > double(std::numeric_limits<int>::min()) - 1 &&
        seconds < double(std::numeric_limits<int>::max()) + 1) {
        whole = qint64(std::trunc(seconds));
    }
    return L10n::formatText(L10n::text("mac.dictation.durationSeconds", "%ds"), {whole});
}

QString metadataText(const DictationEntry &entry, const QLocale &locale) {
    // The day shown is the local one: 23:30 UTC reads as 00:30 of the next day at UTC+1.
    const QDateTime local = entry.createdAt.toLocalTime();
    QStringList parts{
        locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
            locale.toString(local.time(), QLocale::ShortFormat),
        durationText(entry.duration),
        entry.language.toUpper(),
    };
    if (const std::optional<QString> label = entry.destinationLabel()) {
        parts.append(*label);
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString countText(qsizetype count) {
    // Zero takes the plural pattern as well.
    const QString pattern = count == 1 ? L10n::text("mac.dictation.history.countOne", "%d dictation")
                                       : L10n::text("mac.dictation.history.countOther", "%d dictations");
    return L10n::formatText(pattern, {qint64(count)});
}

QString wordsText(const DictationEntry &entry) {
    if (!entry.totalWordsCount) {
        return QString();
    }
    return L10n::formatText(L10n::text("mac.dictation.history.words", "%d words"), {*entry.totalWordsCount});
}

} // namespace DictationHistoryTexts
