#pragma once

#include "backend/DictationResponse.h"

#include <QList>
#include <optional>

// One page of the dictation history; one bad item fails the whole answer.
struct DictationHistoryResponse {
    struct Page {
        QList<DictationResponse> items;
        qint64 total = 0;
        qint64 page = 0;
        qint64 limit = 0;
        qint64 totalPages = 0;
        static Page fromJson(const QJsonValue &value);
    };

    bool success = false;
    std::optional<Page> data;

    static DictationHistoryResponse fromJson(const QJsonValue &value);
};
