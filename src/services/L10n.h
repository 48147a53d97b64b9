#pragma once

#include "services/Language.h"
#include "services/LocalizationBundle.h"

#include <QLocale>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

// Localised texts. Every text the app shows is looked up by key in the string
// tables of the current language; the tables are swapped at run time by
// applyLocalization(). Safe from any thread: the current bundle and language
// code sit behind one lock that is held only to read or replace them.
//
//   L10n::text("mac.recording.error.dictationActive", "Dictation is active.")
//   L10n::text("common.ok")                              // shared keys: tables only
//   L10n::formatWithDefault("mac.x.count", "%d notes", 3)
//   L10n::format("quiz.correctOutOf", 3, 5)             // "%d", "%@", "%1$@", "%.1f", "%%"
namespace L10n {

// Where the app's tables live (Qt resources).
inline const QString kResourceDirectory = QStringLiteral(":/corvane/l10n");

// The text for `key`; the key itself when no table has it.
QString text(const QString &key);
// The text for `key`; `englishDefault` when no table has it (the key when that is empty too).
QString text(const QString &key, const QString &englishDefault);
// The same for a key and English text written in the code (ASCII key, UTF-8 text).
QString text(const char *key, const char *englishDefault);

// Fills a printf-style pattern: "%@" / "%s" any value as text, "%d" "%i" "%u"
// integers, "%f" "%e" "%g" decimals (with precision), "%x" hex, "%c" a
// character code, "%%" a percent sign; "%2$@" takes the second argument. Flags,
// width and length modifiers ("%ld", "%05.2f") are understood. A missing
// argument gives empty text, never a crash; unknown conversions stay as written.
QString formatText(const QString &pattern, const QVariantList &arguments);

template <typename... Args> QString format(const QString &key, const Args &...arguments) {
    return formatText(text(key), QVariantList{QVariant::fromValue(arguments)...});
}

template <typename... Args>
QString formatWithDefault(const QString &key, const QString &englishDefault, const Args &...arguments) {
    return formatText(text(key, englishDefault), QVariantList{QVariant::fromValue(arguments)...});
}

// "quiz.correctOutOf" with the two counts in that order.
QString quizCorrectOutOf(int correct, int total);

// The bundle the lookups read right now.
std::shared_ptr<const LocalizationBundle> currentBundle();
// The code of the current language ("en" until a language is applied), sent
// to the backend with every request.
QString currentLanguageCode();

// The locale that dates, numbers and sizes are written in: the system's own
// when it is in the chosen language (its regional formats are kept), else the
// chosen language's.
QLocale displayLocale();

// Installs the tables of `language` (the English tables when it has none) and its code.
void applyLocalization(Language language);

// Reads the tables from `directory` instead of the resources and goes back to
// English (tests). An empty directory restores the resources.
void useTableDirectory(const QString &directory);

// Starts reading the table on a worker, so that the first text asked for
// (at the start, the app's first screen) finds it read.
void readInBackground();

} // namespace L10n
