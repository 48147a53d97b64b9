#pragma once

#include <QtGlobal>

// Identity of the latest start of a piece of work. Take a token when the work
// starts; when it completes, drop the result unless the token is still current.
class Generation {
public:
    using Token = quint64;

    // Starts a new generation; every earlier token becomes stale.
    Token next() { return ++m_current; }
    // Makes every token handed out so far stale.
    void invalidate() { ++m_current; }
    Token current() const { return m_current; }
    bool isCurrent(Token token) const { return token == m_current; }

private:
    Token m_current = 0;
};
