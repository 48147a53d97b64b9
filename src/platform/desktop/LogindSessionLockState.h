#pragma once

#include "platform/desktop/SessionLockState.h"

// The LockedHint of this process's logind session, read over the system bus
// with a 200 ms limit. Unreadable (no logind) counts as not locked.
class LogindSessionLockState : public SessionLockState {
public:
    bool isLocked() override;
};
