#pragma once

#include "platform/async/CancelToken.h"
#include "platform/core/AppError.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCoroTask>
#include <QHash>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Operations that run at the same time under one key share one run: the first
// caller of a key starts it, callers of that key who come while it runs join
// it, and all receive the same value or the same exception. Once it finished,
// or once detachAll() closed it to newcomers, the next call of the key starts
// a fresh run.
//
// Each caller passes its own cancel token. A caller whose token fires leaves
// at once with CancelledError while the run goes on for the others; the run's
// own token (the one `start` receives) fires when its last caller left, and
// the run is then closed to newcomers. Main thread only.
template <typename T> class SharedRuns {
    struct Waiter {
        std::coroutine_handle<> handle;
        bool resumed = false;
        bool left = false;
    };

    struct Run;
    struct Table {
        QHash<QByteArray, std::shared_ptr<Run>> open;
        void close(const QByteArray &key, const std::shared_ptr<Run> &run) {
            if (open.value(key) == run) {
                open.remove(key);
            }
        }
    };

    struct Run {
        QByteArray key;
        std::weak_ptr<Table> table;
        CancelToken cancel;
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::shared_ptr<Waiter>> waiters;
        int callers = 0;
    };

    // A caller's wait for the run; its cancel token ends it early from the event loop.
    struct Join {
        std::shared_ptr<Run> run;
        std::shared_ptr<Waiter> waiter;
        CancelToken cancel;
        int callbackId = 0;

        bool await_ready() const noexcept { return run->done; }
        void await_suspend(std::coroutine_handle<> handle) {
            waiter->handle = handle;
            run->waiters.push_back(waiter);
            callbackId = cancel.onCancel([r = run, w = waiter] {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [r, w] { leave(r, w); }, Qt::QueuedConnection);
            });
        }
        // Never throws: GCC 12 can destroy an awaiter twice when await_resume throws.
        void await_resume() noexcept { cancel.removeCallback(callbackId); }
    };

    static void leave(const std::shared_ptr<Run> &run, const std::shared_ptr<Waiter> &waiter) {
        if (waiter->resumed) {
            return;
        }
        waiter->resumed = true;
        waiter->left = true;
        std::erase(run->waiters, waiter);
        if (--run->callers == 0 && !run->done) {
            if (const std::shared_ptr<Table> table = run->table.lock()) {
                table->close(run->key, run);
            }
            run->cancel.cancel();
        }
        waiter->handle.resume();
    }

public:
    // Joins the open run of `key`, or starts one with `start` (given the run's
    // own cancel token) when none is open.
    QCoro::Task<T> run(QByteArray key, CancelToken cancel, std::function<QCoro::Task<T>(CancelToken)> start) {
        cancel.throwIfCancelled();
        std::shared_ptr<Run> shared = m_table->open.value(key);
        if (!shared) {
            shared = std::make_shared<Run>();
            shared->key = key;
            shared->table = m_table;
            m_table->open.insert(key, shared);
            ++shared->callers;
            drive(m_table, shared, std::move(start));
        } else {
            ++shared->callers;
        }
        auto waiter = std::make_shared<Waiter>();
        Join join{shared, waiter, cancel};
        co_await join;
        if (waiter->left) {
            throw CancelledError();
        }
        if (shared->error) {
            std::rethrow_exception(shared->error);
        }
        T copy = *shared->value; // every caller gets its own copy
        co_return copy;
    }

    // Closes every open run to newcomers; the runs go on for their callers.
    void detachAll() { m_table->open.clear(); }
    // How many runs newcomers could join now.
    int openCount() const { return int(m_table->open.size()); }

private:
    // Runs the operation detached (tasks are eager; the frame frees itself when done).
    static QCoro::Task<void> drive(std::shared_ptr<Table> table, std::shared_ptr<Run> run,
                                   std::function<QCoro::Task<T>(CancelToken)> start) {
        try {
            // The task is a named local: GCC 12 can destroy a temporary awaited in place twice.
            auto task = start(run->cancel);
            run->value = co_await std::move(task);
        } catch (...) {
            run->error = std::current_exception();
        }
        run->done = true;
        table->close(run->key, run);
        auto waiters = std::move(run->waiters);
        for (const std::shared_ptr<Waiter> &waiter : waiters) {
            if (!waiter->resumed) {
                waiter->resumed = true;
                waiter->handle.resume();
            }
        }
    }

    std::shared_ptr<Table> m_table = std::make_shared<Table>();
};
