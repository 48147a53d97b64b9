#pragma once

// Whether the login session is locked (keyboard input then goes to the lock
// screen, so nothing may be typed on the user's behalf).
class SessionLockState {
public:
    virtual ~SessionLockState() = default;
    virtual bool isLocked() = 0;
};

class MemorySessionLockState : public SessionLockState {
public:
    bool isLocked() override { return locked; }
    bool locked = false;
};
