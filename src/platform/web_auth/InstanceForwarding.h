#pragma once

#include <optional>
#include <string>
#include <vector>

// The launching side of the one-app-per-user channel (see SingleInstance):
// where the running app listens and the hand-over of a later launch's
// arguments. Plain C++ and socket calls, no Qt: the small launcher executable
// checks for the running app without loading any library of the application.
namespace InstanceForwarding {

// How long a forwarding launch waits for the running instance.
inline constexpr int kForwardTimeoutMs = 3000;

// The socket's file name in the runtime folder.
inline constexpr const char *kSocketName = "corvane.instance";

// "$XDG_RUNTIME_DIR/corvane.instance" when that folder exists; "" otherwise
// (the application then names the place Qt's way, see SingleInstance).
std::string runtimeSocketPath();

// True when a running instance took `arguments` (UTF-8); false when none
// listens, the hand-over failed or an argument is not UTF-8. Tries nothing
// when an argument begins with '-': the application object may take such
// options out of the list first.
bool forward(const std::string &socketPath, const std::vector<std::string> &arguments);

// The wire form of one message: a compact JSON array of the arguments
// (UTF-8); nullopt when one is not well-formed UTF-8.
std::optional<std::string> encode(const std::vector<std::string> &arguments);

} // namespace InstanceForwarding
