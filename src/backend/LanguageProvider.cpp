/*
 * Gives the process one lasting language provider that forwards each call to the installed
 * provider, or to a built-in English one when none is installed. The installed pointer is atomic,
 * so install() and lookups may run on different threads.
 */
#include "LanguageProvider.h"

#include <atomic>

namespace {

class EnglishLanguage : public LanguageProvider {
public:
    QString currentLanguageCode() const override { return QStringLiteral("en"); }
    QString localizedWithDefault(const QString &, const QString &englishDefault) const override {
        return englishDefault;
    }
};

EnglishLanguage english;
std::atomic<LanguageProvider *> installedLanguage{nullptr};

LanguageProvider &target() {
    LanguageProvider *provider = installedLanguage.load();
    return provider ? *provider : english;
}

// Asks target() anew on every call, so a reference taken from shared() earlier follows a later
// install().
class SharedLanguage : public LanguageProvider {
public:
    QString currentLanguageCode() const override { return target().currentLanguageCode(); }
    QString localizedWithDefault(const QString &key, const QString &englishDefault) const override {
        return target().localizedWithDefault(key, englishDefault);
    }
};

} // namespace

LanguageProvider &LanguageProvider::shared() {
    static SharedLanguage shared;
    return shared;
}

// Passing shared() itself would make target() lead back to the forwarder without end.
void LanguageProvider::install(LanguageProvider *provider) {
    installedLanguage.store(provider);
}
