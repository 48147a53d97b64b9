#pragma once

// Puts the account's secure token store and device UUID behind the backend
// client's shared token store and device UUID provider. Call once at start,
// before the first request.
namespace AccountServices {

void install();

} // namespace AccountServices
