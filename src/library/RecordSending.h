#pragma once

#include "backend/APIResponse.h"
#include "backend/NetworkServiceProtocol.h"
#include "library/wire/WireCodec.h"

// Sends `body` as the JSON body of `method` on `path` (no query, no extra
// headers) and decodes the whole answer as the envelope around T.
template <typename T, Wire::Record Body>
QCoro::Task<APIResponse<T>> sendRecord(NetworkServiceProtocol &api, QString path, QByteArray method,
                                       Body body, RequestContext context) {
    auto sending =
        api.send<APIResponse<T>>(path, method, body, APIResponse<T>::decoder(&T::fromJson), context, {});
    APIResponse<T> response = co_await std::move(sending);
    co_return response;
}
