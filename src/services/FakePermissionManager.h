#pragma once

#include "services/PermissionManaging.h"

#include <QHash>
#include <QList>

// Permission manager for tests and previews: answers from `statuses`; a request
// switches to `afterRequest` when one is set for that grant. Records every call.
class FakePermissionManager : public PermissionManaging {
public:
    QCoro::Task<PermissionStatus> status(Permission permission) override;
    QCoro::Task<PermissionStatus> request(Permission permission) override;
    void openSettings(Permission permission) override;

    QHash<Permission, PermissionStatus> statuses;
    QHash<Permission, PermissionStatus> afterRequest;
    QList<Permission> requested;
    QList<Permission> openedSettings;
};
