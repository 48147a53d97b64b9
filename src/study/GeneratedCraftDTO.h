#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// What the backend says about a generation it accepted. The craft itself
// arrives later through library sync.
struct GeneratedCraftDTO {
    std::optional<QString> status;  // "status": not interpreted
    std::optional<QString> message; // "message": a confirmation for the user

    static GeneratedCraftDTO fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const GeneratedCraftDTO &, const GeneratedCraftDTO &) = default;
};
