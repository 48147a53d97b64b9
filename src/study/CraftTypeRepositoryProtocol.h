#pragma once

#include "backend/RequestContext.h"
#include "study/CraftTypeDTO.h"

#include <QCoroTask>
#include <QList>

// Fetching the backend's catalogue of craft types.
class CraftTypeRepositoryProtocol {
public:
    virtual ~CraftTypeRepositoryProtocol() = default;

    // The catalogue in the server's order (possibly empty). Throws APIError
    // or the transport's error.
    virtual QCoro::Task<QList<CraftTypeDTO>> fetchCraftTypes(RequestContext context = {}) = 0;
};
