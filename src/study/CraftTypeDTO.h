#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

class CraftType;

// One entry of the backend's catalogue of craft types. Its icon key is camel
// case ("iconUrl"), unlike the other craft records.
struct CraftTypeDTO {
    qint64 id = 0;                      // "id": sent back as "craft_type_id"
    QString slug;                       // "slug": machine name ("translate"...)
    QString name;                       // "name": display name
    std::optional<QString> description; // "description"
    std::optional<QString> iconUrl;     // "iconUrl"

    static CraftTypeDTO fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    // A new, active catalogue row with this entry's values, not yet in any
    // store; the caller owns it until it is inserted.
    CraftType *toCraftType() const;
    // Writes this entry's values into `row` and makes it active.
    void applyTo(CraftType &row) const;

    friend bool operator==(const CraftTypeDTO &, const CraftTypeDTO &) = default;
};
