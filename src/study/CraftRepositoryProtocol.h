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

    // Asks the backend to generate a craft of `craftTypeId` for the note with
    // server id `noteId`. The craft arrives later through library sync. Gives
    // the backend's note about the accepted request, nothing when it sent
    // none. Throws APIError (responseError when the backend refused) or the
    // transport's error.
    virtual QCoro::Task<std::optional<GeneratedCraftDTO>>
    generateCraft(qint64 noteId, qint64 craftTypeId, std::optional<QList<CraftInputSchema>> inputs,
                  RequestContext context = {}) = 0;

    // Deletes the craft with server id `craftId`. A craft the backend no
    // longer has (404) counts as deleted: the answer then carries status code
    // 404, and the caller removes its local copy as for any deletion.
    virtual QCoro::Task<DeleteCraftResponse> deleteCraft(qint64 craftId, RequestContext context = {}) = 0;
};
