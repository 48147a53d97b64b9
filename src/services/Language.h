#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The user-interface languages, in the order the language choice lists them.
enum class Language { English, Spanish, French, Portuguese, German, Italian, Japanese, Korean };

// Every language, in choice order.
QList<Language> allLanguages();
// "en", "es", "fr", "pt-BR", "de", "it", "ja", "ko".
QString languageCode(Language language);
// The language's own name for itself ("Deutsch", "日本語").
QString languageDisplayName(Language language);
// The language with exactly this code; nothing for any other text.
std::optional<Language> languageFromCode(const QString &code);

// The language to show for the system's preferred languages (most preferred
// first): the first entry that is one of ours wins, any Portuguese counts as
// "pt-BR", and English is the answer when none matches.
Language pickLanguage(const QStringList &preferredLanguages);
