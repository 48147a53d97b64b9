#include "home/MacUploadClaims.h"

#include <map>

namespace {

// Keyed by account; the models of a signed-out library share the entry without one.
std::map<std::optional<qint64>, MacUploadClaims> &registries() {
    static std::map<std::optional<qint64>, MacUploadClaims> all;
    return all;
}

} // namespace

MacUploadClaims &MacUploadClaims::forAccount(std::optional<qint64> accountID) {
    return registries()[accountID];
}

void MacUploadClaims::releaseAll() {
    for (auto &[account, claims] : registries()) {
        Q_UNUSED(account)
        claims.m_claimed.clear();
    }
}

bool MacUploadClaims::claim(const QUuid &noteID) {
    if (m_claimed.contains(noteID)) {
        return false;
    }
    m_claimed.insert(noteID);
    return true;
}

void MacUploadClaims::release(const QUuid &noteID) {
    m_claimed.remove(noteID);
}
