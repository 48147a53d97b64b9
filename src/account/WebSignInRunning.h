#pragma once

#include "account/WebSignInResult.h"

#include <QCoroTask>

// A browser sign-in as the sign-in model sees it. Main thread.
class WebSignInRunning {
public:
    virtual ~WebSignInRunning() = default;
    // Runs one sign-in (a running one ends as superseded first). Never fails.
    virtual QCoro::Task<WebSignInResult> signIn() = 0;
    // Ends the running sign-in as superseded; nothing without one.
    virtual void cancel() = 0;
};
