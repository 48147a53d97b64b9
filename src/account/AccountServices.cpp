/*
 * Hands the shared token store and device UUID to the backend client, then lets start-up wait a
 * bounded time for both to be read. install() has to come first: until its flag is set, load()
 * returns at once and tokenSurvivesRestart() answers true. Running out of time is logged and
 * answered as false, not raised as an error.
 */
#include "AccountServices.h"

#include "account/AuthTokenStore.h"
#include "account/BackgroundTokenStorage.h"
#include "account/PersistentDeviceUUID.h"
#include "platform/async/Sleeper.h"
#include "platform/async/WithinLimit.h"
#include "platform/core/Log.h"

namespace AccountServices {

namespace {
bool installed = false;

// Reads one after the other, so a single limit covers the sum of both waits.
QCoro::Task<void> readBoth(BackgroundTokenStorage *token, PersistentDeviceUUID *device) {
    auto reading = token->load();
    co_await std::move(reading);
    auto identifying = device->load();
    co_await std::move(identifying);
}
} // namespace

void install() {
    installed = true;
    TokenStore::install(&AuthTokenStore::shared());
    PersistentDeviceUUID::shared().startLoading();
    DeviceUUIDProvider::install(&PersistentDeviceUUID::shared());
}

QCoro::Task<void> load() {
    if (!installed) {
        co_return;
    }
    auto loading = loadWithin(AuthTokenStore::sharedSecureStorage(), PersistentDeviceUUID::shared(),
                              keyringPatience, SystemSleeper::shared());
    co_await std::move(loading);
}

QCoro::Task<bool> loadWithin(BackgroundTokenStorage &token, PersistentDeviceUUID &device,
                             std::chrono::milliseconds limit, Sleeper &sleeper) {
    auto racing = withinLimit(readBoth(&token, &device), limit, sleeper);
    const bool inTime = co_await std::move(racing);
    if (!inTime) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Keychain"),
                    QStringLiteral("The keyring has not answered (an unlock prompt may be open): going on "
                                   "without it for now"));
    }
    co_return inTime;
}

// The flag is tested first because the first use of the shared store builds it and starts its
// keychain work.
bool tokenSurvivesRestart() {
    return !installed || AuthTokenStore::shared().tokenSurvivesRestart();
}

} // namespace AccountServices
