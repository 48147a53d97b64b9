/*
 * Decodes the sign-in answer, the outer record first and then its "data" through
 * LoginResponseData::fromJson. Both fill a local record, so a member that does not fit rejects the
 * whole answer and no partial result gets out.
 */
#include "LoginResponse.h"

#include "platform/json/Json.h"

#include <QJsonArray>

namespace {

QStringList texts(const QJsonArray &array, const QString &key) {
    return Json::list<QString>(array, key,
                               [](const QJsonValue &v) { return Json::as<QString>(v, QString()); });
}

} // namespace

LoginResponseData LoginResponseData::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QStringLiteral("data"));
    LoginResponseData data;
    data.token = Json::required<QString>(object, QStringLiteral("token"));
    data.userID = Json::required<qint64>(object, QStringLiteral("user_id"));
    data.name = Json::required<QString>(object, QStringLiteral("name"));
    data.email = Json::required<QString>(object, QStringLiteral("email"));
    // A missing value stays unset rather than becoming false, leaving the default to the caller.
    data.isNotesExist = Json::optional<bool>(object, QStringLiteral("is_notes_exist"));
    data.signedOutDevice = Json::optional<QString>(object, QStringLiteral("signed_out_device"));
    return data;
}

LoginResponse LoginResponse::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    LoginResponse response;
    response.statusCode = Json::required<qint64>(object, QStringLiteral("status_code"));
    response.success = Json::required<bool>(object, QStringLiteral("success"));
    response.message = Json::required<QString>(object, QStringLiteral("message"));
    // Absence is accepted whatever "success" says, so callers must test `data` before using it.
    // When present, it must decode completely.
    if (const auto data = Json::optional<QJsonValue>(object, QStringLiteral("data"))) {
        response.data = LoginResponseData::fromJson(*data);
    }
    // The array is required even on success: "errors": [] gives an empty list, while leaving the
    // member out throws.
    response.errors =
        texts(Json::required<QJsonArray>(object, QStringLiteral("errors")), QStringLiteral("errors"));
    return response;
}
