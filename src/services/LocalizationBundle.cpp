/*
 * Turns a JSON string table into a bundle that does not change afterwards, and looks keys up along
 * its chain of fallbacks. Because load() hands out only finished bundles behind const pointers,
 * several threads can search one without a lock.
 */
#include "services/LocalizationBundle.h"

#include "platform/core/Log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

LocalizationBundle::LocalizationBundle(QString languageCode, QHash<QString, QString> texts,
                                       std::shared_ptr<const LocalizationBundle> fallback)
    : m_languageCode(std::move(languageCode)), m_texts(std::move(texts)), m_fallback(std::move(fallback)) {}

std::shared_ptr<const LocalizationBundle>
LocalizationBundle::load(const QString &directory, const QString &languageCode,
                         std::shared_ptr<const LocalizationBundle> fallback) {
    QFile file(directory + QLatin1Char('/') + languageCode + QLatin1String(".json"));
    if (!file.open(QIODevice::ReadOnly)) {
        // A table that cannot be opened is not logged; the caller decides what stands in for it.
        return nullptr;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        Log::tagged(
            QStringLiteral("⚠️"), QStringLiteral("Localization"),
            QStringLiteral("Unreadable string table %1: %2").arg(file.fileName(), error.errorString()));
        return nullptr;
    }
    QHash<QString, QString> texts;
    const QJsonObject object = document.object();
    texts.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // Other value types are left out, so lookup() treats their keys as absent and asks the
        // fallback.
        if (it.value().isString()) {
            texts.insert(it.key(), it.value().toString());
        }
    }
    return std::make_shared<const LocalizationBundle>(languageCode, std::move(texts), std::move(fallback));
}

std::optional<QString> LocalizationBundle::lookup(const QString &key) const {
    const auto it = m_texts.constFind(key);
    // An empty text counts as found and does not fall through to the fallback.
    if (it != m_texts.constEnd()) {
        return *it;
    }
    if (m_fallback) {
        // The recursion ends at a bundle without a fallback.
        return m_fallback->lookup(key);
    }
    return std::nullopt;
}
