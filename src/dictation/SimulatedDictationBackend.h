#pragma once

#include "dictation/DictationBackend.h"

#include <QObject>
#include <QString>
#include <chrono>

class Sleeper;

// A dictation service that needs no server: after an artificial delay it
// plays the request's scenario and keeps each account's dictations, newest
// first, in "<directory>/account-<id>.json" (the entry list form). Every entry
// it makes is marked simulated. A file that cannot be read fails every
// operation of that account until it is repaired or removed. Main thread only.
class SimulatedDictationBackend : public QObject, public DictationBackend {
    Q_OBJECT
public:
    // `directory`: normally "Corvane/SimulatedDictations" of the application data directory.
    SimulatedDictationBackend(QString directory, std::chrono::milliseconds delay, Sleeper &sleeper,
                              QObject *parent = nullptr);

    static QString appDirectory();

    QCoro::Task<DictationEntry> transcribe(DictationRequest request, qint64 accountID,
                                           RequestContext context = {}) override;
    QCoro::Task<QList<DictationEntry>> cachedEntries(qint64 accountID, RequestContext context = {}) override;
    QCoro::Task<void> deleteEntry(DictationEntry entry, qint64 accountID,
                                  RequestContext context = {}) override;
    // Every entry, as page 1 of 1, whatever was asked.
    QCoro::Task<DictationHistoryPage> fetchHistoryPage(qint64 accountID, qint64 page, qint64 limit,
                                                       RequestContext context = {}) override;
    void resetCaches() override {}

    QString filePath(qint64 accountID) const;

private:
    QCoro::Task<void> wait(std::chrono::milliseconds delay, CancelToken cancel);
    QList<DictationEntry> load(qint64 accountID) const;
    QList<DictationEntry> sorted(qint64 accountID) const;
    void save(const QList<DictationEntry> &entries, qint64 accountID) const;

    QString m_directory;
    std::chrono::milliseconds m_delay;
    Sleeper &m_sleeper;
};
