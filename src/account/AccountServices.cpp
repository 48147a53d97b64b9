#include "AccountServices.h"

#include "account/AuthTokenStore.h"
#include "account/PersistentDeviceUUID.h"

namespace AccountServices {

void install() {
    TokenStore::install(&AuthTokenStore::shared());
    DeviceUUIDProvider::install(&PersistentDeviceUUID::shared());
}

} // namespace AccountServices
