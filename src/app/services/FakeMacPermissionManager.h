#pragma once

#include "app/services/MacPermissionManaging.h"

#include <QHash>
#include <QList>

// Permission manager for tests and previews: answers from `statuses`; a request
// switches to `afterRequest` when one is set for that grant. Records every call.
class FakeMacPermissionManager : public MacPermissionManaging {
public:
    QCoro::Task<MacPermissionStatus> status(MacPermission permission) override;
    QCoro::Task<MacPermissionStatus> request(MacPermission permission) override;
    void openSettings(MacPermission permission) override;

    QHash<MacPermission, MacPermissionStatus> statuses;
    QHash<MacPermission, MacPermissionStatus> afterRequest;
    QList<MacPermission> requested;
    QList<MacPermission> openedSettings;
};
