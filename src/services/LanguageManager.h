#pragma once

#include "services/Language.h"

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

// The user-interface language of the running app. Chosen at every launch from
// the system's preferred languages (never stored); the settings window changes
// it at run time, which swaps the string tables at once.
//
// QML: `LanguageManager.text("mac.offline.banner", "You’re offline…", LanguageManager.revision)`.
// Passing `revision` makes the binding re-evaluate after a language switch.
class LanguageManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString selectedCode READ selectedCode WRITE setSelectedCode NOTIFY selectedLanguageChanged)
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    Q_PROPERTY(int revision READ revision NOTIFY retranslate)
public:
    // Picks the language from `preferredLanguages` and applies it.
    explicit LanguageManager(const QStringList &preferredLanguages, QObject *parent = nullptr);

    // The one instance of the app, over the system's preferred UI languages.
    static LanguageManager &shared();
    static LanguageManager *create(QQmlEngine *, QJSEngine *);

    Language selectedLanguage() const { return m_selected; }
    // Applies the language's tables and code, then tells observers.
    void setSelectedLanguage(Language language);

    QString selectedCode() const;
    // Ignores codes that are not one of the languages.
    void setSelectedCode(const QString &code);
    // [{ "code": "en", "displayName": "English" }, …] in choice order.
    QVariantList languages() const;
    int revision() const { return m_revision; }

    Q_INVOKABLE QString text(const QString &key, const QString &englishDefault = {}, int revision = 0) const;
    Q_INVOKABLE QString format(const QString &key, const QString &englishDefault,
                               const QVariantList &arguments, int revision = 0) const;

Q_SIGNALS:
    void selectedLanguageChanged();
    // The texts changed: every bound text should be looked up again.
    void retranslate();

private:
    Language m_selected = Language::English;
    int m_revision = 0;
};
