#pragma once

#include "services/Permission.h"

#include <QCoroTask>

// Reads, asks for and shows the settings of the app's system grants. Main thread.
class PermissionManaging {
public:
    virtual ~PermissionManaging() = default;
    virtual QCoro::Task<PermissionStatus> status(Permission permission) = 0;
    // Asks for the grant and answers with the state read afterwards.
    virtual QCoro::Task<PermissionStatus> request(Permission permission) = 0;
    // Opens the settings where the grant is given (nothing for a desktop whose
    // settings program is unknown), or where the app says how to get it.
    virtual void openSettings(Permission permission) = 0;
};
