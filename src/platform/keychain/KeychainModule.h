#pragma once

#include "platform/keychain/Keychain.h"

#include <QString>

// What the keychain module (corvane-keychain.so, next to the application)
// hands out: the secure storage over libsecret. The application does not link
// libsecret (nor GLib's object and I/O libraries it brings); the module is
// opened at the first keychain call, on the keychain's own thread, so the
// first window never waits for them. The module uses nothing of the
// application's own code.
struct KeychainModuleFunctions {
    // The Secret Service storage, one for the process and never destroyed.
    Keychain *(*secretService)();
};

// The module's one exported function. A program that links the module's code
// itself (tests) has it at link time and opens nothing.
extern "C" const KeychainModuleFunctions *corvane_keychain_module();

namespace KeychainModule {

// The file name of the module, looked for in the application's folder.
inline const QString kFileName = QStringLiteral("corvane-keychain.so");

// The module's functions, opening the module at the first call (any thread);
// null when it cannot be opened, the reason logged once. Later calls answer
// the same without trying again.
const KeychainModuleFunctions *functions();

} // namespace KeychainModule
