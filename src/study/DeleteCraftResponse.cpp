/*
 * Decodes the answer to a craft deletion and turns it into an APIError; error texts are read by
 * the shared CraftResponse code.
 */
#include "study/DeleteCraftResponse.h"

#include "study/CraftResponse.h"

DeleteCraftResponse DeleteCraftResponse::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    DeleteCraftResponse response;
    response.statusCode = Json::optional<qint64>(object, QStringLiteral("status_code"));
    response.success = Json::required<bool>(object, QStringLiteral("success"));
    response.message = Json::optional<QString>(object, QStringLiteral("message"));
    // A deletion has no payload, so QJsonValue merely fills the template parameter needed to reach
    // this static helper.
    response.errors = CraftResponse<QJsonValue>::errorTexts(object);
    return response;
}

APIError DeleteCraftResponse::answerError() const {
    return APIError::responseError(statusCode.value_or(0), std::nullopt);
}
