#pragma once

#include "study/FetchCraftTypeDTO.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// One craft as fetched by its server id.
struct CraftDetailsDTO {
    qint64 id = 0;                                     // "id": the craft's server id
    qint64 noteId = 0;                                 // "note_id": the note's server id
    QString text;                                      // "text": the content (quiz or flashcards JSON...)
    std::optional<QString> type;                       // "type": not interpreted
    std::optional<FetchCraftTypeDTO> craftTypeDetails; // "craft_type_details"
    std::optional<QString> createdAt;                  // "created_at": kept as text
    std::optional<QString> updatedAt;                  // "updated_at": kept as text

    static CraftDetailsDTO fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const CraftDetailsDTO &, const CraftDetailsDTO &) = default;
};
