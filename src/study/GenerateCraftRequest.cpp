/*
 * Converts the body of a craft generation request from JSON and back, keeping a missing input list
 * distinct from an empty one.
 */
#include "study/GenerateCraftRequest.h"

#include "platform/json/Json.h"

#include <QJsonArray>

GenerateCraftRequest GenerateCraftRequest::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    GenerateCraftRequest request;
    request.noteId = Json::required<qint64>(object, QStringLiteral("note_id"));
    request.craftTypeId = Json::required<qint64>(object, QStringLiteral("craft_type_id"));
    // Without the key the member stays unset, so writing the request again leaves the key out too.
    if (const auto inputs = Json::optional<QJsonArray>(object, QStringLiteral("input_schema"))) {
        request.inputSchema = Json::list<CraftInputSchema>(*inputs, QStringLiteral("input_schema"),
                                                           &CraftInputSchema::fromJson);
    }
    return request;
}

QJsonObject GenerateCraftRequest::toJson() const {
    QJsonObject object;
    Json::put(object, QStringLiteral("note_id"), noteId);
    Json::put(object, QStringLiteral("craft_type_id"), craftTypeId);
    // Tests for presence, not for content: a list that is set but empty still goes to Json::put as
    // an empty array.
    if (inputSchema) {
        QJsonArray inputs;
        for (const auto &input : *inputSchema) {
            inputs.append(input.toJson());
        }
        Json::put(object, QStringLiteral("input_schema"), inputs);
    }
    return object;
}
