#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// One note an Ask AI answer cites. The same three keys are read from the
// backend and written into an AIMessage's `citationsJson`.
struct AICitationDTO {
    qint64 noteId = 0;    // "noteId": the backend's id of the cited note
    QString title;        // "title"
    double relevance = 0; // "relevance": the backend's score, not interpreted here

    // Every key is required; throws JsonError when one is missing, null or of
    // another JSON type.
    static AICitationDTO fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const AICitationDTO &, const AICitationDTO &) = default;
};
