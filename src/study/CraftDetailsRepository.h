#pragma once

#include "study/CraftDetailsRepositoryProtocol.h"

class APIService;

// "GET crafts/<id>" through the backend client.
class CraftDetailsRepository : public CraftDetailsRepositoryProtocol {
public:
    explicit CraftDetailsRepository(APIService &apiService);
    CraftDetailsRepository();

    // Throws responseError when the answer says no success or has no craft.
    QCoro::Task<CraftDetailsDTO> fetchCraftDetails(qint64 craftId, RequestContext context = {}) override;

private:
    APIService &m_apiService;
};
