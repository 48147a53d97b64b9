#include "platform/keychain/KeychainModule.h"

#include "platform/core/ModuleLibrary.h"

// Defined only where the module's code is linked in; null in the application.
extern "C" const KeychainModuleFunctions *corvane_keychain_module() __attribute__((weak));

namespace KeychainModule {

const KeychainModuleFunctions *functions() {
    static const KeychainModuleFunctions *const loaded =
        ModuleLibrary::load(corvane_keychain_module, kFileName, "corvane_keychain_module",
                            QStringLiteral("Keychain"), QStringLiteral("keychain"));
    return loaded;
}

} // namespace KeychainModule
