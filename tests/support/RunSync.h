#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>

// Runs the event loop until `task` finishes and returns its value, rethrowing
// its exception. Throws std::runtime_error when it has not finished within
// `timeout` (the task itself is left running).
namespace detail {

template <typename T>
struct SyncState {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    bool done = false;
    std::optional<Value> value;
    std::exception_ptr error;
    QEventLoop *loop = nullptr;
};

template <typename T>
QCoro::Task<void> driveSync(QCoro::Task<T> task, std::shared_ptr<SyncState<T>> state) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->value = std::monostate{};
        } else {
            state->value = co_await std::move(task);
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop) {
        state->loop->quit();
    }
}

} // namespace detail

template <typename T>
T runSync(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    auto state = std::make_shared<detail::SyncState<T>>();
    detail::driveSync<T>(std::move(task), state);
    if (!state->done) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeout);
        state->loop = &loop;
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done) {
        throw std::runtime_error("runSync: the task did not finish in time");
    }
    if (state->error) {
        std::rethrow_exception(state->error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*state->value);
    }
}

// A task started at once whose outcome is kept for later.
template <typename T> struct Started {
    std::shared_ptr<detail::SyncState<T>> state = std::make_shared<detail::SyncState<T>>();
    explicit Started(QCoro::Task<T> task) { detail::driveSync<T>(std::move(task), state); }
    bool done() const { return state->done; }
    T result() const {
        if (state->error) {
            std::rethrow_exception(state->error);
        }
        return *state->value;
    }
};

// Spins the event loop until `condition` holds or `timeout` passes; returns the condition.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(45)) {
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(timeout);
    while (!condition()) {
        if (!deadline.isActive()) {
            return condition();
        }
        QEventLoop loop;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
        tick.start(5);
        loop.exec();
    }
    return true;
}
