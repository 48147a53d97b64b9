#pragma once

#include <QObject>
#include <QPointer>

// For member coroutines that may outlive their object. Take a guard on entry
// and check it after every co_await before touching a member:
//
//     LifetimeGuard alive(this);
//     auto page = co_await repository.fetch();
//     if (!alive) co_return;          // or alive.check(), which throws CancelledError
class LifetimeGuard {
public:
    explicit LifetimeGuard(const QObject *object) : m_object(object) {}

    bool isAlive() const { return !m_object.isNull(); }
    explicit operator bool() const { return isAlive(); }
    // Throws CancelledError when the object is gone.
    void check() const;

private:
    QPointer<const QObject> m_object;
};
