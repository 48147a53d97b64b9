/*
 * Keeps the selected language and turns a change into a table swap followed by signals. Codes from
 * QML are resolved first and then take the same path as setSelectedLanguage(). Lookups go straight
 * to L10n, and their last argument is ignored: it exists only to make bindings depend on
 * `revision`.
 */
#include "services/LanguageManager.h"

#include "services/L10n.h"

#include <QLocale>

LanguageManager::LanguageManager(const QStringList &preferredLanguages, QObject *parent)
    : QObject(parent), m_selected(pickLanguage(preferredLanguages)) {
    // Applied directly, because setSelectedLanguage() would return early for the language already
    // in `m_selected`.
    L10n::applyLocalization(m_selected);
}

LanguageManager &LanguageManager::shared() {
    // Never deleted, so references to it stay valid until the process ends.
    static LanguageManager *instance = new LanguageManager(QLocale::system().uiLanguages());
    return *instance;
}

LanguageManager *LanguageManager::create(QQmlEngine *, QJSEngine *) {
    auto *instance = &shared();
    // Keeps the QML engine from deleting an object that C++ code still reaches through shared().
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void LanguageManager::setSelectedLanguage(Language language) {
    if (language == m_selected) {
        return;
    }
    m_selected = language;
    // Tables first, so observers that redraw on the signal already read the new texts.
    L10n::applyLocalization(language);
    // Raised before retranslate(), its notify signal, so that bindings read the new number.
    ++m_revision;
    Q_EMIT selectedLanguageChanged();
    Q_EMIT retranslate();
}

QString LanguageManager::selectedCode() const {
    return languageCode(m_selected);
}

void LanguageManager::setSelectedCode(const QString &code) {
    if (const auto language = languageFromCode(code)) {
        setSelectedLanguage(*language);
    }
}

QVariantList LanguageManager::languages() const {
    QVariantList list;
    for (const Language language : allLanguages()) {
        list.append(QVariantMap{{QStringLiteral("code"), languageCode(language)},
                                {QStringLiteral("displayName"), languageDisplayName(language)}});
    }
    return list;
}

QString LanguageManager::text(const QString &key, const QString &englishDefault, int) const {
    return L10n::text(key, englishDefault);
}

QString LanguageManager::format(const QString &key, const QString &englishDefault,
                                const QVariantList &arguments, int) const {
    return L10n::formatText(L10n::text(key, englishDefault), arguments);
}
