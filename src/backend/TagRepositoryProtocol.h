#pragma once

#include "backend/RequestContext.h"
#include "backend/TagItem.h"

#include <QCoroTask>
#include <QList>

// The account's note tags; the main window's model holds it through this interface.
class TagRepositoryProtocol {
public:
    virtual ~TagRepositoryProtocol() = default;

    // The account's tags in the backend's order.
    virtual QCoro::Task<QList<TagItem>> fetchTags(RequestContext context = {}) = 0;
    // The tag the backend made of `name` and `color`.
    virtual QCoro::Task<TagItem> createTag(QString name, QString color) = 0;
};
