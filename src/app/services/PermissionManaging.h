#pragma once

#include "app/services/Permission.h"

#include <QCoroTask>

// Reads, asks for and shows the settings of the app's system grants. Main thread.
class PermissionManaging {
public:
    virtual ~PermissionManaging() = default;
    virtual QCoro::Task<PermissionStatus> status(Permission permission) = 0;
    // Asks for the grant and answers with the state read afterwards.
    virtual QCoro::Task<PermissionStatus> request(Permission permission) = 0;
    // Opens the desktop settings where the grant is given; does nothing when none is known.
    virtual void openSettings(Permission permission) = 0;
};
