#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>

class Clock;

// Runs the account refresh when the application becomes active: never two at
// once and at most one start per 10 s, counted from the previous start on the
// injected clock. Main thread.
class ActiveAccountRefresh : public QObject {
    Q_OBJECT
public:
    // Completes later and never fails.
    using Refresh = std::function<QCoro::Task<void>()>;

    ActiveAccountRefresh(Refresh refresh, Clock &now, QObject *parent = nullptr);

    // True when it started a refresh; answers at once.
    bool refreshIfNeeded();

    bool isRunning() const { return m_running; }
    std::optional<QDateTime> lastStarted() const { return m_lastStarted; }

    // A AccountService over the standard defaults and the shared backend client.
    static Refresh accountServiceRefresh();

    static constexpr std::chrono::seconds minimumInterval{10};

private:
    static QCoro::Task<void> run(QPointer<ActiveAccountRefresh> self, Refresh refresh);

    Refresh m_refresh;
    Clock &m_now;
    std::optional<QDateTime> m_lastStarted;
    bool m_running = false;
};
