#pragma once

#include <functional>
#include <memory>

// A cancel flag shared by copies. The owner of a long-lived task keeps one in a
// field and calls cancel(); the task checks it after each co_await
// (throwIfCancelled) and waits that can end early (sleeps, network replies)
// register a callback with onCancel().
class CancelToken {
public:
    CancelToken();

    void cancel() const;
    bool isCancelled() const;
    // Throws CancelledError when cancelled.
    void throwIfCancelled() const;

    // Calls `callback` once on cancel (at once when already cancelled).
    // Returns an id for removeCallback(); 0 when it ran at once.
    int onCancel(std::function<void()> callback) const;
    void removeCallback(int id) const;

    friend bool operator==(const CancelToken &a, const CancelToken &b) { return a.d == b.d; }

private:
    struct State;
    std::shared_ptr<State> d;
};
