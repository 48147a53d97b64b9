/*
 * Translates a key, using the English default when Qt returns the key itself, meaning no
 * translation.
 */
#include "DictationText.h"

#include <QCoreApplication>

QString DictationText::localized(const char *key, const char *englishDefault) {
    const QString translated = QCoreApplication::translate("Corvane", key);
    if (translated == QLatin1String(key)) {
        return QString::fromUtf8(englishDefault);
    }
    return translated;
}
