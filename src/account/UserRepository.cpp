/*
 * Maps reading and changing the profile to GET and PATCH on one path, pairing each with the
 * decoder of its own answer. Both coroutines await the service and catch nothing, so its errors
 * reach the caller.
 */
#include "UserRepository.h"

#include "backend/NetworkServiceProtocol.h"

QCoro::Task<UserDetailsResponse> UserRepository::fetchUserDetails(RequestContext context) {
    const QString resource = path;
    const QByteArray method = QByteArrayLiteral("GET");
    const Decoder<UserDetailsResponse> decode = UserDetailsResponse::decoder(&UserDetailsData::fromJson);
    // The context is moved into the call and must not be used after it.
    auto fetching =
        m_apiService.request<UserDetailsResponse>(resource, method, std::nullopt, decode, std::move(context));
    co_return co_await std::move(fetching);
}

QCoro::Task<UpdateUserResponse> UserRepository::updateUser(UpdateUserRequest request) {
    const QString resource = path;
    const QByteArray method = QByteArrayLiteral("PATCH");
    const Decoder<UpdateUserResponse> decode = UpdateUserResponse::decoder(&UpdateUserData::fromJson);
    auto sending = m_apiService.send<UpdateUserResponse>(resource, method, request, decode);
    co_return co_await std::move(sending);
}
