/*
 * Answers permission calls from in-memory tables and logs requests and settings openings, without
 * asking the system.
 */
#include "services/FakePermissionManager.h"

QCoro::Task<PermissionStatus> FakePermissionManager::status(Permission permission) {
    co_return statuses.value(permission, PermissionStatus::NotDetermined);
}

QCoro::Task<PermissionStatus> FakePermissionManager::request(Permission permission) {
    requested.append(permission);
    // Stored in `statuses`, so later status() calls agree; without an entry the current state
    // stands.
    if (afterRequest.contains(permission)) {
        statuses.insert(permission, afterRequest.value(permission));
    }
    co_return statuses.value(permission, PermissionStatus::NotDetermined);
}

void FakePermissionManager::openSettings(Permission permission) {
    openedSettings.append(permission);
}
