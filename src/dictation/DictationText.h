#pragma once

#include <QString>

// Looks up a user-visible text by key, with its English default. Stands in for
// the app-wide text lookup until that exists; keys match its tables.
namespace DictationText {

QString localized(const char *key, const char *englishDefault);

} // namespace DictationText
