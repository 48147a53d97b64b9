#pragma once

#include <QString>

// The interface language as the backend client needs it: the code of the
// language now applied ("en" until one is applied; "es", "fr", "pt-BR", "de",
// "it", "ja", "ko") and the localized-text lookup with an English default.
// Both may be called from any thread; an implementation copies under its own lock.
//
// The localisation service installs its own with install(); until then the
// shared provider answers "en" and the English defaults.
class LanguageProvider {
public:
    virtual ~LanguageProvider() = default;

    virtual QString currentLanguageCode() const = 0;
    // `key`'s text in the applied language, or `englishDefault` when it has none.
    virtual QString localizedWithDefault(const QString &key, const QString &englishDefault) const = 0;

    // The process-wide provider: forwards to the installed one.
    static LanguageProvider &shared();
    // Installs the provider behind shared(); nullptr restores the English one.
    // The provider must outlive its installation.
    static void install(LanguageProvider *provider);
};
