#pragma once

#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <QObject>
#include <QUuid>
#include <chrono>

class Sleeper;

// The dismiss timer of the trash undo toast: `dismissed` fires once, 6 s
// after start() for that note, or later while the pointer rests on the toast
// (checked every 0.3 s). A new start() or stop() cancels the running one
// without firing. Main thread.
class TrashUndoTimer : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds firstDelay{6000};
    static constexpr std::chrono::milliseconds hoverPoll{300};

    explicit TrashUndoTimer(Sleeper &sleeper, QObject *parent = nullptr);
    ~TrashUndoTimer() override;

    void start(const QUuid &noteID);
    void stop();
    void setHovering(bool hovering) { m_hovering = hovering; }
    bool isHovering() const { return m_hovering; }
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void dismissed(const QUuid &noteID);

private:
    QCoro::Task<void> run(QUuid noteID, CancelToken cancel);

    Sleeper &m_sleeper;
    CancelToken m_cancel;
    bool m_hovering = false;
    bool m_running = false;
};
