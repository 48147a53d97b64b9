#pragma once

#include "account/UserRepositoryProtocol.h"

class NetworkServiceProtocol;

// "users/me": "GET" reads the profile, "PATCH" changes it with the request as
// JSON body. Fails with the backend client's errors unchanged. Main thread.
class UserRepository : public UserRepositoryProtocol {
public:
    explicit UserRepository(NetworkServiceProtocol &apiService) : m_apiService(apiService) {}

    QCoro::Task<UserDetailsResponse> fetchUserDetails(RequestContext context = {}) override;
    QCoro::Task<UpdateUserResponse> updateUser(UpdateUserRequest request) override;

    static inline const QString path = QStringLiteral("users/me");

private:
    NetworkServiceProtocol &m_apiService;
};
