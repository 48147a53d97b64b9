#pragma once

#include "study/CraftTypeRepositoryProtocol.h"

class APIService;

// "GET crafts/types" through the backend client.
class CraftTypeRepository : public CraftTypeRepositoryProtocol {
public:
    explicit CraftTypeRepository(APIService &apiService);
    CraftTypeRepository();

    // The catalogue as received: no sorting, no filtering. Throws
    // responseError when the answer says no success or has no list.
    QCoro::Task<QList<CraftTypeDTO>> fetchCraftTypes(RequestContext context = {}) override;

private:
    APIService &m_apiService;
};
