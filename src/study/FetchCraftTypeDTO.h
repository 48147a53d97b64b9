#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The slug and name of a fetched craft's type.
struct FetchCraftTypeDTO {
    QString slug; // "slug"
    QString name; // "name"

    // Both keys are required; throws JsonError otherwise.
    static FetchCraftTypeDTO fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const FetchCraftTypeDTO &, const FetchCraftTypeDTO &) = default;
};
