/*
 * Decodes the answer to a deletion in two layers: the outer record reads "success", then hands
 * "data" to the nested record's decoder.
 */
#include "DictationDeleteResponse.h"

#include "backend/JsonRecord.h"

DictationDeleteResponse::Result DictationDeleteResponse::Result::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    return {Json::required<qint64>(object, QStringLiteral("id")),
            Json::required<bool>(object, QStringLiteral("deleted"))};
}

DictationDeleteResponse DictationDeleteResponse::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    DictationDeleteResponse response;
    response.success = Json::required<bool>(object, QStringLiteral("success"));
    // A failure inside comes out with the outer key in front, "id" as "data.id".
    response.data = JsonRecord::optional(object, QStringLiteral("data"), &Result::fromJson);
    return response;
}
