/*
 * Answers permission calls from in-memory tables, so the result of a request can be scripted in
 * advance.
 */
#include "app/services/FakeMacPermissionManager.h"

QCoro::Task<MacPermissionStatus> FakeMacPermissionManager::status(MacPermission permission) {
    co_return statuses.value(permission, MacPermissionStatus::NotDetermined);
}

QCoro::Task<MacPermissionStatus> FakeMacPermissionManager::request(MacPermission permission) {
    requested.append(permission);
    if (afterRequest.contains(permission)) {
        // Written back into the table, so later status() calls answer with the new state too.
        statuses.insert(permission, afterRequest.value(permission));
    }
    co_return statuses.value(permission, MacPermissionStatus::NotDetermined);
}

void FakeMacPermissionManager::openSettings(MacPermission permission) {
    openedSettings.append(permission);
}
