/*
 * Sends publish and unpublish requests through sendRecord and returns the envelope unjudged, with
 * no finisher and so no sync stamp.
 */
#include "library/PublishWebService.h"

#include "backend/APIService.h"
#include "library/RecordSending.h"
#include "library/wire/UnpublishRequest.h"

PublishWebService::PublishWebService() : PublishWebService(APIService::shared()) {}

PublishWebService::PublishWebService(NetworkServiceProtocol &networkService)
    : m_networkService(networkService) {}

QCoro::Task<APIResponse<PublishData>> PublishWebService::publish(PublishRequest request,
                                                                 RequestContext context) {
    // The task from sendRecord is returned directly, without a co_await here, so nothing in this
    // object is used once the answer arrives.
    return sendRecord<PublishData>(m_networkService, QStringLiteral("notes/publish"), "POST",
                                   std::move(request), std::move(context));
}

QCoro::Task<APIResponse<PublishData>> PublishWebService::unpublish(qint64 noteId, RequestContext context) {
    return sendRecord<PublishData>(m_networkService, QStringLiteral("notes/unpublish"), "DELETE",
                                   UnpublishRequest{.id = noteId}, std::move(context));
}
