#pragma once

#include <QCoroTask>

// Puts the account's secure token store and device UUID behind the backend
// client's shared token store and device UUID provider. Call once at start,
// before the first request.
namespace AccountServices {

// Installs them and starts reading the token and the device UUID from secure
// storage, off the main thread.
void install();
// Completes once both were read (at once when they already were, or when
// install() was never called). Start-up awaits it before its first request.
// Main thread.
QCoro::Task<void> load();
// The signed-in token will still be there after a restart (false without a
// Secret Service or when the keyring refused it; true when install() was
// never called). Main thread.
bool tokenSurvivesRestart();

} // namespace AccountServices
