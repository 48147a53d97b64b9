#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// One tag of the account as the backend reports it. Read strictly: all six
// members present with their JSON types (no defaults, no numbers in text);
// extra members are ignored. `id` identifies the tag.
struct TagItem {
    qint64 id = 0;
    QString name;
    QString color; // as sent, not parsed
    bool isSystemTag = false;
    QString createdAt; // as sent, not parsed
    QString updatedAt; // as sent, not parsed

    static TagItem fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const TagItem &, const TagItem &) = default;
};
