#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

// The string table of one language, read from "<code>.json" (a flat object of
// key → text) in a table folder. A key the table lacks is looked up in the
// fallback bundle (the English table), so untranslated texts show in English.
class LocalizationBundle {
public:
    LocalizationBundle(QString languageCode, QHash<QString, QString> texts,
                       std::shared_ptr<const LocalizationBundle> fallback = {});

    // The bundle of `languageCode` from `directory`, or nullptr when the table
    // is missing or unreadable (a malformed table is logged).
    static std::shared_ptr<const LocalizationBundle>
    load(const QString &directory, const QString &languageCode,
         std::shared_ptr<const LocalizationBundle> fallback = {});

    QString languageCode() const { return m_languageCode; }
    // The text for `key` from this table or its fallback.
    std::optional<QString> lookup(const QString &key) const;

private:
    QString m_languageCode;
    QHash<QString, QString> m_texts;
    std::shared_ptr<const LocalizationBundle> m_fallback;
};
