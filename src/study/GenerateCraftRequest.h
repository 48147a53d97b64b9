#pragma once

#include "study/CraftInputSchema.h"

#include <QJsonObject>
#include <QList>
#include <optional>

// The body of a craft generation request.
struct GenerateCraftRequest {
    qint64 noteId = 0;                                  // "note_id": the note's server id
    qint64 craftTypeId = 0;                             // "craft_type_id": the catalogue id of the type
    std::optional<QList<CraftInputSchema>> inputSchema; // "input_schema": left out when absent

    static GenerateCraftRequest fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const GenerateCraftRequest &, const GenerateCraftRequest &) = default;
};
