#include "AccountServices.h"

#include "account/AuthTokenStore.h"
#include "account/PersistentDeviceUUID.h"

namespace AccountServices {

namespace {
bool installed = false;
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
    auto token = AuthTokenStore::loadShared();
    co_await std::move(token);
    auto device = PersistentDeviceUUID::shared().load();
    co_await std::move(device);
}

bool tokenSurvivesRestart() {
    return !installed || AuthTokenStore::shared().tokenSurvivesRestart();
}

} // namespace AccountServices
