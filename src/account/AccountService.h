#pragma once

#include "account/UserDetailsData.h"

#include <QCoroTask>
#include <memory>
#include <optional>

class AppNotices;
class Defaults;
class UserRepositoryProtocol;

// Fetches the signed-in user's profile and keeps its JSON copy under
// "user_details_data", posting "MacRemoteAccountChanged" when the copy changed.
// Main thread; the service must outlive a refresh it started.
class AccountService {
public:
    // `repository` absent: a UserRepository on the shared backend client.
    explicit AccountService(UserRepositoryProtocol *repository = nullptr);
    AccountService(UserRepositoryProtocol *repository, Defaults &defaults);
    AccountService(UserRepositoryProtocol *repository, Defaults &defaults, AppNotices &center);
    ~AccountService();

    // The profile of the user signed in before and after the request, or
    // nullopt. Never fails: every failure answers nullopt and changes nothing.
    // The copy is written (and the notice posted) only when its sorted-key
    // bytes differ from the stored copy's.
    QCoro::Task<std::optional<UserDetailsData>> refresh();

    // The stored copy, when it decodes.
    static std::optional<UserDetailsData> cachedDetails(const Defaults &defaults);

    static inline const QString userDetailsKey = QStringLiteral("user_details_data");

private:
    std::unique_ptr<UserRepositoryProtocol> m_ownedRepository;
    UserRepositoryProtocol &m_repository;
    Defaults &m_defaults;
    AppNotices &m_center;
};
