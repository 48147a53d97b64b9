#pragma once

#include "library/PublishWebServiceProtocol.h"

class NetworkServiceProtocol;

// PublishWebServiceProtocol over the backend client. Main thread only; holds
// no state of its own.
class PublishWebService : public PublishWebServiceProtocol {
public:
    // Over the shared backend client.
    PublishWebService();
    explicit PublishWebService(NetworkServiceProtocol &networkService);

    QCoro::Task<APIResponse<PublishData>> publish(PublishRequest request,
                                                  RequestContext context = {}) override;
    QCoro::Task<APIResponse<PublishData>> unpublish(qint64 noteId, RequestContext context = {}) override;

private:
    NetworkServiceProtocol &m_networkService;
};
