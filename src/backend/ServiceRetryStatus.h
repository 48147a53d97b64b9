#pragma once

#include <QObject>

// Whether the backend is slow right now: true while at least one request is
// waiting for an unavailable service for the second time or more. Every
// begin/end assigns isSlow and emits isSlowChanged, even when it stays the same.
// Main thread only.
class ServiceRetryStatus : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSlow READ isSlow NOTIFY isSlowChanged)
public:
    explicit ServiceRetryStatus(QObject *parent = nullptr);

    static ServiceRetryStatus &shared();

    bool isSlow() const { return m_isSlow; }
    qint64 slowRequests() const { return m_slowRequests; }

    void beginSlowRequest();
    void endSlowRequest();

Q_SIGNALS:
    void isSlowChanged();

private:
    void adjust(qint64 delta);

    bool m_isSlow = false;
    qint64 m_slowRequests = 0;
};
