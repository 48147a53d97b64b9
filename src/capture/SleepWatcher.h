#pragma once

#include <QObject>

// Tells when the machine is about to sleep. The system instance listens to
// logind's PrepareForSleep on the system bus; a plain instance only signals
// when announce() is called (tests).
class SleepWatcher : public QObject {
    Q_OBJECT
public:
    explicit SleepWatcher(QObject *parent = nullptr);

    static SleepWatcher &system();

    void announce() { Q_EMIT willSleep(); }

Q_SIGNALS:
    void willSleep();

private Q_SLOTS:
    void prepareForSleep(bool starting);
};
