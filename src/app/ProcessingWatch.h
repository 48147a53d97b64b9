#pragma once

#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <array>
#include <chrono>
#include <functional>

class Sleeper;
class StoreContainer;

// What a push would bring when the backend finishes a recording, fetched by
// the app itself (no push reaches this desktop): while a note of the open
// library is being processed (uploaded, status "PROCESSING"), it asks for a
// reconciliation after 5 s, 10 s, 20 s, 40 s and then every 60 s, starts that
// schedule over when another note begins processing, and stops once none is
// left. The library is read again after every save into it and after every
// reconciliation (check()). Main thread.
class ProcessingWatch : public QObject {
    Q_OBJECT
public:
    using Reconcile = std::function<void()>;

    ProcessingWatch(Sleeper &sleeper, Reconcile reconcile, QObject *parent = nullptr);
    ~ProcessingWatch() override;

    // The library to watch; null stops watching.
    void watch(QSharedPointer<StoreContainer> library);
    // Reads the library again and plans the next reconciliation.
    void check();

    bool isWaiting() const { return m_waiting; }
    // The server ids of the notes being processed, as last read.
    const QSet<QString> &processing() const { return m_processing; }

    // Server ids of the library's notes that the backend is still processing
    // (trashed ones left out); empty when the library cannot be read.
    static QSet<QString> processingNotes(const QSharedPointer<StoreContainer> &library);

    static inline const QString processingStatus = QStringLiteral("PROCESSING");
    static constexpr std::array<std::chrono::seconds, 5> waits{
        std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(20), std::chrono::seconds(40),
        std::chrono::seconds(60)};

private:
    void stopWaiting();
    void checkSoon();
    QCoro::Task<void> waitThenReconcile(std::chrono::seconds wait, CancelToken cancel);

    Sleeper &m_sleeper;
    Reconcile m_reconcile;
    QSharedPointer<StoreContainer> m_library;
    QSet<QString> m_processing;
    std::size_t m_step = 0;
    bool m_waiting = false;
    bool m_checkQueued = false;
    CancelToken m_wait;
};
