#pragma once

#include <QCoroTask>
#include <chrono>

class BackgroundTokenStorage;
class PersistentDeviceUUID;
class Sleeper;

// Puts the account's secure token store and device UUID behind the backend
// client's shared token store and device UUID provider. Call once at start,
// before the first request.
namespace AccountServices {

// How long the start waits for the keyring (an unlock prompt nobody answers
// would hold it for good). Past it the app goes on as without a keyring: the
// device UUID from the defaults copy, no stored token, sign-in for this run
// only. A token the keyring answers with later is still taken, unless this run
// has set one of its own by then.
inline constexpr std::chrono::seconds keyringPatience{10};

// Installs them and starts reading the token and the device UUID from secure
// storage, off the main thread.
void install();
// Completes once both were read, or keyringPatience has passed (at once when
// they already were, or when install() was never called). Start-up awaits it
// before its first request. Main thread.
QCoro::Task<void> load();
// The same for a given token item and device UUID, on `sleeper`: true when
// both were read in time.
QCoro::Task<bool> loadWithin(BackgroundTokenStorage &token, PersistentDeviceUUID &device,
                             std::chrono::milliseconds limit, Sleeper &sleeper);
// The signed-in token will still be there after a restart (false without a
// Secret Service, when the keyring refused it or has not answered yet; true
// when install() was never called). Main thread.
bool tokenSurvivesRestart();

} // namespace AccountServices
