#pragma once

#include "backend/DictationResponse.h"

// The answer to a dictation upload: {"success": true, "data": <dictation>} or
// the dictation bare. "success" false fails with "Dictation creation was not
// successful"; an envelope key without "success" or without "data" fails too.
struct DictationCreateResponse {
    DictationResponse dictation;

    static DictationCreateResponse fromJson(const QJsonValue &value);
};
