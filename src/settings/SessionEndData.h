#pragma once

#include "backend/APIResponse.h"

#include <QJsonValue>
#include <QString>

// The payload of a sign-out or account deletion: the bearer token the client
// uses from then on ("token", required).
struct SessionEndData {
    QString token;

    static SessionEndData fromJson(const QJsonValue &value);
};

using SessionEndResponse = APIResponse<SessionEndData>;
