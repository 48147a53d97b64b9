/*
 * Fetches the signed-in user's details from the server and keeps a copy of them in the defaults,
 * where they can be read without a request. A refresh takes the user id from the session, awaits
 * the repository, and accepts the answer only if it belongs to that id and the session still has
 * it. The stored copy is then replaced, and a notice posted, only when the content differs. A
 * failed or rejected refresh gives nullopt and leaves the copy as it was.
 */
#include "AccountService.h"

#include "account/DefaultsSessionStore.h"
#include "account/UserRepository.h"
#include "backend/APIService.h"
#include "platform/core/AppNotices.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/json/Json.h"
#include "platform/json/JsonError.h"

#include <exception>

namespace {

// Null when the caller brought a repository, which then stays the caller's to keep alive;
// otherwise the service owns the one made here.
std::unique_ptr<UserRepositoryProtocol> defaultRepository(UserRepositoryProtocol *given) {
    if (given) {
        return nullptr;
    }
    return std::make_unique<UserRepository>(APIService::shared());
}

} // namespace

AccountService::AccountService(UserRepositoryProtocol *repository)
    : AccountService(repository, JsonFileDefaults::standard(), AppNotices::instance()) {}

AccountService::AccountService(UserRepositoryProtocol *repository, Defaults &defaults)
    : AccountService(repository, defaults, AppNotices::instance()) {}

// m_repository may refer to the object m_ownedRepository holds, so the class must declare
// m_ownedRepository first: members are initialized in declaration order, not in the order written
// here.
AccountService::AccountService(UserRepositoryProtocol *repository, Defaults &defaults, AppNotices &center)
    : m_ownedRepository(defaultRepository(repository)),
      m_repository(repository ? *repository : *m_ownedRepository), m_defaults(defaults), m_center(center) {}

AccountService::~AccountService() = default;

QCoro::Task<std::optional<UserDetailsData>> AccountService::refresh() {
    const DefaultsSessionStore session(m_defaults);
    const std::optional<qint64> userID = session.userID();
    if (!userID) {
        co_return std::nullopt;
    }

    std::optional<UserDetailsResponse> response;
    try {
        auto fetching = m_repository.fetchUserDetails();
        response = co_await std::move(fetching);
    } catch (...) {
        co_return std::nullopt;
    }
    if (!response->success || !response->data) {
        co_return std::nullopt;
    }
    const UserDetailsData data = *response->data;
    if (data.userId != *userID) {
        co_return std::nullopt;
    }
    // Signed out or switched accounts while the request ran: keep the copy.
    if (session.userID() != userID) {
        co_return std::nullopt;
    }

    const QByteArray newCopy = data.encodedSorted();
    std::optional<QByteArray> oldCopy;
    if (const std::optional<QByteArray> stored = m_defaults.data(userDetailsKey)) {
        // The stored bytes go through the same sorted encoding as the new ones, so a different key
        // order alone is not a change. With nothing stored, oldCopy stays empty and differs from
        // any new copy, so the first refresh writes and posts.
        oldCopy = UserDetailsData::reencodedSorted(*stored);
    }
    if (oldCopy != newCopy) {
        // Stored before the notice goes out, so that a receiver reading the defaults finds the new
        // details.
        m_defaults.set(userDetailsKey, newCopy);
        m_center.post(AppNotices::RemoteAccountChanged);
    }
    co_return data;
}

// Gives nullopt both for a missing copy and for one that fails with a JsonError. It does not
// compare the copy's user id with the session.
std::optional<UserDetailsData> AccountService::cachedDetails(const Defaults &defaults) {
    const std::optional<QByteArray> stored = defaults.data(userDetailsKey);
    if (!stored) {
        return std::nullopt;
    }
    try {
        return UserDetailsData::fromJson(Json::parseValue(*stored));
    } catch (const JsonError &) {
        return std::nullopt;
    }
}
