/*
 * Notes each tried password before comparing it; an empty stored password accepts nothing.
 */
#include "platform/owner_auth/MemoryOwnerAuthenticator.h"

QCoro::Task<bool> MemoryOwnerAuthenticator::verifyPassword(QString password) {
    m_attempts.append(password);
    co_return !m_unavailable && !m_password.isEmpty() && password == m_password;
}
