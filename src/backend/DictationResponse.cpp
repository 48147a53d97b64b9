#include "DictationResponse.h"

#include "platform/json/Json.h"

namespace {

QJsonObject objectOf(const QJsonValue &value) {
    return Json::as<QJsonObject>(value, QString());
}

// A nested record: absent or null is nullopt; a failure names the outer key.
template <typename T>
std::optional<T> optionalRecord(const QJsonObject &object, const QString &key,
                                T (*decode)(const QJsonValue &)) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    try {
        return decode(value);
    } catch (const JsonError &error) {
        throw JsonError(error.key().isEmpty() ? key : key + QLatin1Char('.') + error.key(), error.problem());
    }
}

template <typename T>
T requiredRecord(const QJsonObject &object, const QString &key, T (*decode)(const QJsonValue &)) {
    if (!object.contains(key) || object.value(key).isNull()) {
        throw JsonError(key, QStringLiteral("missing"));
    }
    return *optionalRecord(object, key, decode);
}

} // namespace

DictationResponse::Recording DictationResponse::Recording::fromJson(const QJsonValue &value) {
    const QJsonObject object = objectOf(value);
    return {Json::required<qint64>(object, QStringLiteral("id")),
            Json::required<QString>(object, QStringLiteral("uri"))};
}

DictationResponse::Provider DictationResponse::Provider::fromJson(const QJsonValue &value) {
    const QJsonObject object = objectOf(value);
    return {Json::required<qint64>(object, QStringLiteral("id")),
            Json::required<QString>(object, QStringLiteral("slug"))};
}

DictationResponse DictationResponse::fromJson(const QJsonValue &value) {
    const QJsonObject object = objectOf(value);
    DictationResponse d;
    d.id = Json::required<qint64>(object, QStringLiteral("id"));
    d.status = Json::required<QString>(object, QStringLiteral("status"));
    d.text = Json::optional<QString>(object, QStringLiteral("text"));
    d.cleanedText = Json::optional<QString>(object, QStringLiteral("cleanedText"));
    d.smartFormattingApplied = Json::required<bool>(object, QStringLiteral("smartFormattingApplied"));
    d.language = Json::optional<QString>(object, QStringLiteral("language"));
    d.durationInSeconds = Json::required<double>(object, QStringLiteral("durationInSeconds"));
    d.totalWordsCount = Json::optional<qint64>(object, QStringLiteral("totalWordsCount"));
    d.recording = optionalRecord(object, QStringLiteral("recording"), &Recording::fromJson);
    d.provider = optionalRecord(object, QStringLiteral("provider"), &Provider::fromJson);
    d.transcriptionCreditsUsed = Json::optional<double>(object, QStringLiteral("transcriptionCreditsUsed"));
    d.createdAt = Json::required<QString>(object, QStringLiteral("createdAt"));
    d.destinationApp = Json::optional<QString>(object, QStringLiteral("destinationApp"));
    d.destinationBundleId = Json::optional<QString>(object, QStringLiteral("destinationBundleId"));
    d.destinationDomain = Json::optional<QString>(object, QStringLiteral("destinationDomain"));
    return d;
}

DictationCreateResponse DictationCreateResponse::fromJson(const QJsonValue &value) {
    const QJsonObject object = objectOf(value);
    const QString successKey = QStringLiteral("success");
    const QString dataKey = QStringLiteral("data");
    if (!object.contains(successKey) && !object.contains(dataKey)) {
        return {DictationResponse::fromJson(value)};
    }
    if (!Json::required<bool>(object, successKey)) {
        throw JsonError(successKey, QStringLiteral("Dictation creation was not successful"));
    }
    return {requiredRecord(object, dataKey, &DictationResponse::fromJson)};
}

DictationHistoryResponse::Page DictationHistoryResponse::Page::fromJson(const QJsonValue &value) {
    const QJsonObject object = objectOf(value);
    Page page;
    page.items = Json::list<DictationResponse>(Json::required<QJsonArray>(object, QStringLiteral("items")),
                                               QStringLiteral("items"), &DictationResponse::fromJson);
    page.total = Json::required<qint64>(object, QStringLiteral("total"));
    page.page = Json::required<qint64>(object, QStringLiteral("page"));
    page.limit = Json::required<qint64>(object, QStringLiteral("limit"));
    page.totalPages = Json::required<qint64>(object, QStringLiteral("totalPages"));
    return page;
}

DictationHistoryResponse DictationHistoryResponse::fromJson(const QJsonValue &value) {
    const QJsonObject object = objectOf(value);
    DictationHistoryResponse response;
    response.success = Json::required<bool>(object, QStringLiteral("success"));
    response.data = optionalRecord(object, QStringLiteral("data"), &Page::fromJson);
    return response;
}

DictationDeleteResponse::Result DictationDeleteResponse::Result::fromJson(const QJsonValue &value) {
    const QJsonObject object = objectOf(value);
    return {Json::required<qint64>(object, QStringLiteral("id")),
            Json::required<bool>(object, QStringLiteral("deleted"))};
}

DictationDeleteResponse DictationDeleteResponse::fromJson(const QJsonValue &value) {
    const QJsonObject object = objectOf(value);
    DictationDeleteResponse response;
    response.success = Json::required<bool>(object, QStringLiteral("success"));
    response.data = optionalRecord(object, QStringLiteral("data"), &Result::fromJson);
    return response;
}
