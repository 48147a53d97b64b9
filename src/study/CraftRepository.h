#pragma once

#include "study/CraftRepositoryProtocol.h"

#include <QString>

class APIService;
class Clock;
class Defaults;

// "crafts/generate" and "crafts/<id>" through the backend client. A change
// the backend accepted writes the current time (UTC, milliseconds) under
// "last_sync_date" in the standard defaults.
class CraftRepository : public CraftRepositoryProtocol {
public:
    CraftRepository(APIService &apiService, Defaults &defaults, const Clock &clock);
    // Over the shared client, the standard defaults and the system clock.
    CraftRepository();

    QCoro::Task<std::optional<GeneratedCraftDTO>> generateCraft(qint64 noteId, qint64 craftTypeId,
                                                                std::optional<QList<CraftInputSchema>> inputs,
                                                                RequestContext context = {}) override;
    QCoro::Task<DeleteCraftResponse> deleteCraft(qint64 craftId, RequestContext context = {}) override;

    // "crafts/" followed by the id in decimal (a negative id keeps its sign).
    static QString craftPath(qint64 craftId);

    static constexpr qint64 notFoundStatus = 404;

private:
    void stampSync();

    APIService &m_apiService;
    Defaults &m_defaults;
    const Clock &m_clock;
};
