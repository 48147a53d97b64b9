#pragma once

#include <QCoroTask>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

// One running operation shared by every caller that asks while it runs: the
// first call starts it, later calls join it, and all receive the same value or
// the same exception. Once it finishes the next call starts a fresh run.
// A joiner that stops caring (its own cancel token) does not stop the run.
template <typename T>
class SingleFlight {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State {
        bool done = false;
        std::optional<Value> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

    struct Slot {
        std::shared_ptr<State> running;
    };

    struct Join {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        // Never throws: GCC 12 can destroy an awaiter twice when await_resume throws.
        void await_resume() const noexcept {}
    };

public:
    bool isRunning() const { return m_slot->running != nullptr; }

    // Joins the running operation, or starts one with `start` when none runs.
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> start) {
        std::shared_ptr<State> state = m_slot->running;
        if (!state) {
            state = std::make_shared<State>();
            m_slot->running = state;
            drive(m_slot, state, std::move(start));
        }
        Join join{state};
        co_await join;
        if (state->error) {
            std::rethrow_exception(state->error);
        }
        if constexpr (!std::is_void_v<T>) {
            T copy = *state->value; // every joiner gets its own copy
            co_return copy;
        }
    }

private:
    // Runs the operation detached (tasks are eager; the frame frees itself when done).
    static QCoro::Task<void> drive(std::shared_ptr<Slot> slot, std::shared_ptr<State> state,
                                   std::function<QCoro::Task<T>()> start) {
        try {
            // The task is a named local: GCC 12 can destroy a temporary awaited in place twice.
            auto task = start();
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
        if (slot->running == state) {
            slot->running.reset();
        }
        auto waiters = std::move(state->waiters);
        for (auto handle : waiters) {
            handle.resume();
        }
    }

    std::shared_ptr<Slot> m_slot = std::make_shared<Slot>();
};
