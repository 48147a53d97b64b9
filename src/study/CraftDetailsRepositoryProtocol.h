#pragma once

#include "backend/RequestContext.h"
#include "study/CraftDetailsDTO.h"

#include <QCoroTask>

// Fetching one craft from the backend.
class CraftDetailsRepositoryProtocol {
public:
    virtual ~CraftDetailsRepositoryProtocol() = default;

    // The craft with server id `craftId`. Throws APIError or the transport's error.
    virtual QCoro::Task<CraftDetailsDTO> fetchCraftDetails(qint64 craftId, RequestContext context = {}) = 0;
};
