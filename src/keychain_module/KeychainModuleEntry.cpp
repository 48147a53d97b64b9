// The entry of the keychain module: the one place that hands out the storage
// built on libsecret. Linked into corvane-keychain.so, which the app opens at
// its first keychain call, or straight into a test.
#include "platform/keychain/KeychainModule.h"
#include "platform/keychain/LibsecretKeychain.h"

namespace {

Keychain *secretService() {
    return &LibsecretKeychain::shared();
}

const KeychainModuleFunctions kFunctions{&secretService};

} // namespace

extern "C" __attribute__((visibility("default"))) const KeychainModuleFunctions *corvane_keychain_module() {
    return &kFunctions;
}
