#pragma once

#include "account/MacWebSignInResult.h"

#include <QCoroTask>

// A browser sign-in as the sign-in model sees it. Main thread.
class MacWebSignInRunning {
public:
    virtual ~MacWebSignInRunning() = default;
    // Runs one sign-in (a running one ends as superseded first). Never fails.
    virtual QCoro::Task<MacWebSignInResult> signIn() = 0;
    // Ends the running sign-in as superseded; nothing without one.
    virtual void cancel() = 0;
};
