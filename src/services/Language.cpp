/*
 * Ties each language to its code and its own name in one constant table, and picks a language from
 * the system's preferences. Lookups by language go through rowOf(), and languageFromCode()
 * searches the same rows by code, so both directions agree.
 */
#include "services/Language.h"

#include <array>

namespace {

struct LanguageRow {
    Language language;
    const char *code;
    const char *displayName;
};

// Row order is the order allLanguages() returns. A new enumerator needs a row here, or it takes on
// the English code and name.
constexpr std::array<LanguageRow, 8> kLanguages{{
    {Language::English, "en", "English"},
    {Language::Spanish, "es", "Español"},
    {Language::French, "fr", "Français"},
    {Language::Portuguese, "pt-BR", "Português (Brasil)"},
    {Language::German, "de", "Deutsch"},
    {Language::Italian, "it", "Italiano"},
    {Language::Japanese, "ja", "日本語"},
    {Language::Korean, "ko", "한국어"},
}};

const LanguageRow &rowOf(Language language) {
    for (const auto &row : kLanguages) {
        if (row.language == language) {
            return row;
        }
    }
    // A value without a row gets the first one, English, so the returned reference is always
    // valid.
    return kLanguages.front();
}

} // namespace

QList<Language> allLanguages() {
    QList<Language> languages;
    for (const auto &row : kLanguages) {
        languages.append(row.language);
    }
    return languages;
}

QString languageCode(Language language) {
    return QString::fromUtf8(rowOf(language).code);
}

QString languageDisplayName(Language language) {
    return QString::fromUtf8(rowOf(language).displayName);
}

std::optional<Language> languageFromCode(const QString &code) {
    for (const auto &row : kLanguages) {
        // Exact and case-sensitive: "pt-BR" matches, "pt" and "PT-BR" do not.
        if (code == QLatin1String(row.code)) {
            return row.language;
        }
    }
    return std::nullopt;
}

Language pickLanguage(const QStringList &preferredLanguages) {
    // Prefixes tested before English, in this order.
    static const std::array<std::pair<const char *, Language>, 7> prefixes{{
        {"es", Language::Spanish},
        {"fr", Language::French},
        {"pt", Language::Portuguese},
        {"de", Language::German},
        {"it", Language::Italian},
        {"ja", Language::Japanese},
        {"ko", Language::Korean},
    }};
    // The outer loop follows the preferences, so their order decides, not that of the prefixes:
    // "sv-SE", "de-AT", "fr-FR" passes over Swedish and gives German.
    for (const QString &preferred : preferredLanguages) {
        const QString lower = preferred.toLower();
        for (const auto &[prefix, language] : prefixes) {
            if (lower.startsWith(QLatin1String(prefix))) {
                return language;
            }
        }
        if (lower.startsWith(QLatin1String("en"))) {
            return Language::English;
        }
    }
    return Language::English;
}
