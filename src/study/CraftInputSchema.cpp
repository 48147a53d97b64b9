/*
 * Reads and writes one key and value pair of a generation request, and chooses which pairs a craft
 * type needs.
 */
#include "study/CraftInputSchema.h"

#include "platform/json/Json.h"

CraftInputSchema CraftInputSchema::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    CraftInputSchema input;
    input.inputKey = Json::required<QString>(object, QStringLiteral("input_key"));
    input.inputValue = Json::required<QString>(object, QStringLiteral("input_value"));
    return input;
}

QJsonObject CraftInputSchema::toJson() const {
    QJsonObject object;
    Json::put(object, QStringLiteral("input_key"), inputKey);
    Json::put(object, QStringLiteral("input_value"), inputValue);
    return object;
}

std::optional<QList<CraftInputSchema>> CraftInputSchema::inputsForType(const QString &slug,
                                                                       const QString &translationLanguage) {
    // "Translate" matches, but a slug with a space around it does not. Other types get no list at
    // all, rather than an empty one.
    if (slug.toLower() != QStringLiteral("translate")) {
        return std::nullopt;
    }
    // The inner braces fill inputKey and then inputValue by position, so the order of the fields
    // matters.
    return QList<CraftInputSchema>{{QStringLiteral("targetLanguage"), translationLanguage}};
}
