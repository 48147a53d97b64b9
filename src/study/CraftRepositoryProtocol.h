#pragma once

#include "backend/RequestContext.h"
#include "study/CraftInputSchema.h"
#include "study/DeleteCraftResponse.h"
#include "study/GeneratedCraftDTO.h"

#include <QCoroTask>
#include <QList>
#include <optional>

// Generating and deleting crafts on the backend.
class CraftRepositoryProtocol {
public:
    virtual ~CraftRepositoryProtocol() = default;

    // Deletes the craft with server id `craftId`. A craft the backend no
    // longer has (404) counts as deleted: the answer then carries status code
    // 404, and the caller removes its local copy as for any deletion.
    virtual QCoro::Task<DeleteCraftResponse> deleteCraft(qint64 craftId, RequestContext context = {}) = 0;
};
