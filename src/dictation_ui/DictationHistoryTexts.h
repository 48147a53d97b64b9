#pragma once

#include "dictation/DictationEntry.h"
#include "services/L10n.h"

#include <QList>
#include <QLocale>
#include <QString>

// The rules of the dictation history page that turn entries into what it
// lists and shows: the search filter and the texts of a card and the header.
namespace DictationHistoryTexts {

// The entries that match `search`: the query is `search` without white space
// at either end; an empty query keeps every entry. Otherwise an entry stays
// when its text, its destination application or its destination label
// contains the query, ignoring letter case (marks such as accents count).
// Kept entries stay in their order.
QList<DictationEntry> filtered(const QList<DictationEntry> &history, const QString &search,
                               const QLocale &locale = L10n::displayLocale());

// "%ds" of the whole seconds (the fraction dropped); a length that is not a
// finite number of seconds within the range of whole numbers shows as 0.
QString durationText(double seconds);

// The card's metadata line: date and time, duration, language in upper case
// and, when the entry has one, its destination label, joined by " · ".
QString metadataText(const DictationEntry &entry, const QLocale &locale);

// "%d dictation" for one, "%d dictations" for any other count.
QString countText(qsizetype count);

// "%d words" (always the plural form) when the entry has a word count, else empty.
QString wordsText(const DictationEntry &entry);

} // namespace DictationHistoryTexts
