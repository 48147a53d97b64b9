/*
 * Holds a decoded deletion answer, with the reported success kept apart from the optional record
 * of the deletion.
 */
#pragma once

#include "backend/DictationResponse.h"

#include <optional>

// The answer to a dictation deletion.
struct DictationDeleteResponse {
    struct Result {
        qint64 id = 0;
        bool deleted = false;
        static Result fromJson(const QJsonValue &value);
    };

    bool success = false;
    // nullopt when "data" is absent or null, whatever `success` says.
    std::optional<Result> data;

    static DictationDeleteResponse fromJson(const QJsonValue &value);
};
