/*
 * Defines the interface for reading and changing the profile; both answers share one response
 * wrapper around different data types.
 */
#pragma once

#include "account/UpdateUserData.h"
#include "account/UpdateUserRequest.h"
#include "account/UserDetailsData.h"
#include "backend/APIResponse.h"
#include "backend/RequestContext.h"

#include <QCoroTask>

using UserDetailsResponse = APIResponse<UserDetailsData>;
using UpdateUserResponse = APIResponse<UpdateUserData>;

// The signed-in user's profile on the backend.
class UserRepositoryProtocol {
public:
    virtual ~UserRepositoryProtocol() = default;

    // Default arguments follow the static type of the call, so overrides should repeat this same
    // default.
    virtual QCoro::Task<UserDetailsResponse> fetchUserDetails(RequestContext context = {}) = 0;
    virtual QCoro::Task<UpdateUserResponse> updateUser(UpdateUserRequest request) = 0;
};
