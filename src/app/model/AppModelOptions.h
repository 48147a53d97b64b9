#pragma once

#include "account/ActiveAccountRefresh.h"
#include "app/model/StartupServing.h"

#include <QSharedPointer>
#include <functional>
#include <memory>
#include <optional>

class AnalyticsManager;
class AppNotices;
class Clock;
class Defaults;
class Connectivity;
class PrivacyConsentManager;
class Sleeper;
class StoreContainer;

// Everything the model touches outside itself. An empty member takes the
// application's own: the standard defaults, the default start-up service,
// the account library opener and the setting aside of a damaged library,
// the default account removal and purge, the server-change reset, the guest
// token, the shared services, the system clock and sleeper.
struct AppModelOptions {
    Defaults *defaults = nullptr;
    std::unique_ptr<StartupServing> startupService;
    // Opens an account's library; throws when it cannot (StoreError Damaged
    // for a file that is not a library or fails its check).
    std::function<QSharedPointer<StoreContainer>(qint64 userID)> openLibrary;
    // Moves a damaged library of the account aside, keeping it; false when it
    // could not be moved.
    std::function<bool(qint64 userID)> setAsideLibrary;
    // Replace the default removal of an account's data / purge of queued accounts.
    std::function<void(qint64 userID)> removeAccountData;
    std::function<void(std::optional<qint64> signedInUserID)> removePendingAccountData;
    // Resets local accounts when the backend host changed; true when it did.
    std::function<bool()> resetIfServerChanged;
    // Replaces the token of a session the server ended by a guest token.
    std::function<void()> replaceSignedOutToken;
    // The profile refresh run on activation (at most one per 10 s).
    ActiveAccountRefresh::Refresh accountRefresh;
    AnalyticsManager *analytics = nullptr;
    PrivacyConsentManager *consent = nullptr;
    Connectivity *connectivity = nullptr;
    AppNotices *notices = nullptr;
    Clock *clock = nullptr;
    Sleeper *sleeper = nullptr;
};
