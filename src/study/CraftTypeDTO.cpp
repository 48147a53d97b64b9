/*
 * Converts a catalogue entry between JSON and the struct, and copies it into a CraftType row. Id,
 * slug and name are required; description and icon may be absent.
 */
#include "study/CraftTypeDTO.h"

#include "library/CraftType.h"
#include "platform/json/Json.h"

CraftTypeDTO CraftTypeDTO::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    CraftTypeDTO type;
    type.id = Json::required<qint64>(object, QStringLiteral("id"));
    type.slug = Json::required<QString>(object, QStringLiteral("slug"));
    type.name = Json::required<QString>(object, QStringLiteral("name"));
    type.description = Json::optional<QString>(object, QStringLiteral("description"));
    type.iconUrl = Json::optional<QString>(object, QStringLiteral("iconUrl"));
    return type;
}

QJsonObject CraftTypeDTO::toJson() const {
    QJsonObject object;
    Json::put(object, QStringLiteral("id"), id);
    Json::put(object, QStringLiteral("slug"), slug);
    Json::put(object, QStringLiteral("name"), name);
    Json::put(object, QStringLiteral("description"), description);
    Json::put(object, QStringLiteral("iconUrl"), iconUrl);
    return object;
}

// Filling the new row through applyTo() keeps inserted and updated rows alike; a field added there
// reaches both.
CraftType *CraftTypeDTO::toCraftType() const {
    auto *row = new CraftType;
    applyTo(*row);
    return row;
}

// Optional values are passed on even when empty, so the setters also hear that a description or
// icon is no longer in the catalogue.
void CraftTypeDTO::applyTo(CraftType &row) const {
    row.setId(id);
    row.setSlug(slug);
    row.setName(name);
    row.setIsActive(true); // the catalogue answer carries no activity flag
    row.setCraftDescription(description);
    row.setIconUrl(iconUrl);
}
