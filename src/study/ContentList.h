#pragma once

#include "platform/json/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The one list a study content text holds ({"questions": [...]} or
// {"cards": [...]}), read and written the same way for both formats.
namespace ContentList {

// The list under `key` of the JSON object `text`, taken as it is (no
// trimming, no code-fence removal). Nothing when the text is not such an
// object, an element does not decode, or the list is empty.
template <typename T>
std::optional<QList<T>> parse(const QString &text, const QString &key, T (*decode)(const QJsonValue &)) {
    try {
        const QJsonObject object = Json::parseObject(text.toUtf8());
        QList<T> items = Json::list<T>(Json::required<QJsonArray>(object, key), key, decode);
        if (items.isEmpty()) {
            return std::nullopt;
        }
        return items;
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

// {"<key>": [...]} with each item's toJson(), compact.
template <typename T> QByteArray write(const QList<T> &items, const QString &key) {
    QJsonArray array;
    for (const auto &item : items) {
        array.append(item.toJson());
    }
    QJsonObject object;
    Json::put(object, key, array);
    return Json::compact(object);
}

} // namespace ContentList
