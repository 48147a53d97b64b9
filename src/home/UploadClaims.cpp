#include "home/UploadClaims.h"

#include <map>

namespace {

// Keyed by account; the models of a signed-out library share the entry without one.
std::map<std::optional<qint64>, UploadClaims> &registries() {
    static std::map<std::optional<qint64>, UploadClaims> all;
    return all;
}

} // namespace

UploadClaims &UploadClaims::forAccount(std::optional<qint64> accountID) {
    return registries()[accountID];
}

void UploadClaims::releaseAll() {
    for (auto &[account, claims] : registries()) {
        Q_UNUSED(account)
        claims.m_claimed.clear();
    }
}

bool UploadClaims::claim(const QUuid &noteID) {
    if (m_claimed.contains(noteID)) {
        return false;
    }
    m_claimed.insert(noteID);
    return true;
}

void UploadClaims::release(const QUuid &noteID) {
    m_claimed.remove(noteID);
}
