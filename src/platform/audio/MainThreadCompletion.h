#pragma once

#include <QString>
#include <chrono>
#include <coroutine>
#include <memory>
#include <mutex>
#include <optional>

struct MainThreadCompletionState;

// A one-shot result that any thread may deliver and a main-thread coroutine
// awaits: `co_await completion` resumes on the main thread with the error text
// (empty on success). The first complete() wins; a timeout completes it with
// `timeoutText`. Copies share the state, so the delivering side keeps a copy.
class MainThreadCompletion {
public:
    MainThreadCompletion();

    // Callable from any thread.
    void complete(const QString &error = {}) const;
    // Arms a timeout on the main thread's event loop.
    void expireAfter(std::chrono::milliseconds timeout, const QString &timeoutText) const;
    bool isDone() const;

    struct Awaiter {
        std::shared_ptr<MainThreadCompletionState> state;
        bool await_ready() const;
        bool await_suspend(std::coroutine_handle<> handle) const;
        QString await_resume() const;
    };
    Awaiter operator co_await() const { return Awaiter{d}; }

private:
    std::shared_ptr<MainThreadCompletionState> d;
};

struct MainThreadCompletionState {
    std::mutex mutex;
    bool done = false;
    QString error;
    std::coroutine_handle<> waiter;
};
