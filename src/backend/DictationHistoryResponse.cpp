/*
 * Decodes one page of the history: the outer decoder reads "success" and passes "data" to the page
 * decoder, which turns the elements of "items" into dictations. A false "success" does not throw
 * here, so callers must look at it as well as at `data`.
 */
#include "DictationHistoryResponse.h"

#include "backend/JsonRecord.h"

DictationHistoryResponse::Page DictationHistoryResponse::Page::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    Page page;
    page.items = Json::list<DictationResponse>(Json::required<QJsonArray>(object, QStringLiteral("items")),
                                               QStringLiteral("items"), &DictationResponse::fromJson);
    // The counts are taken as sent; none is checked against another or against the number of
    // items.
    page.total = Json::required<qint64>(object, QStringLiteral("total"));
    page.page = Json::required<qint64>(object, QStringLiteral("page"));
    page.limit = Json::required<qint64>(object, QStringLiteral("limit"));
    page.totalPages = Json::required<qint64>(object, QStringLiteral("totalPages"));
    return page;
}

DictationHistoryResponse DictationHistoryResponse::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    DictationHistoryResponse response;
    response.success = Json::required<bool>(object, QStringLiteral("success"));
    response.data = JsonRecord::optional(object, QStringLiteral("data"), &Page::fromJson);
    return response;
}
