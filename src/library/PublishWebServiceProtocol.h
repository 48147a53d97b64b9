#pragma once

#include "backend/APIResponse.h"
#include "backend/RequestContext.h"
#include "library/wire/PublishData.h"
#include "library/wire/PublishRequest.h"

#include <QCoroTask>

// Publishing a note as a public web page and taking it down. Both answer the
// envelope as it came: the caller judges `success`. They fail only with the
// backend client's errors.
class PublishWebServiceProtocol {
public:
    virtual ~PublishWebServiceProtocol() = default;

    // POST "notes/publish".
    virtual QCoro::Task<APIResponse<PublishData>> publish(PublishRequest request,
                                                          RequestContext context = {}) = 0;
    // DELETE "notes/unpublish".
    virtual QCoro::Task<APIResponse<PublishData>> unpublish(qint64 noteId, RequestContext context = {}) = 0;
};
