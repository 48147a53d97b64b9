#pragma once

#include <QJsonObject>
#include <QString>

// The body that creates a tag; name and colour are sent as given.
struct CreateTagRequest {
    QString name;
    QString color;

    QJsonObject toJson() const;
};
