#pragma once

#include "app/services/MacPermission.h"

#include <QCoroTask>

// Reads, asks for and shows the settings of the app's system grants. Main thread.
class MacPermissionManaging {
public:
    virtual ~MacPermissionManaging() = default;
    virtual QCoro::Task<MacPermissionStatus> status(MacPermission permission) = 0;
    // Asks for the grant and answers with the state read afterwards.
    virtual QCoro::Task<MacPermissionStatus> request(MacPermission permission) = 0;
    // Opens the desktop settings where the grant is given; does nothing when none is known.
    virtual void openSettings(MacPermission permission) = 0;
};
