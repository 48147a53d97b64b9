#pragma once

#include "dictation/MacDictationBackend.h"

#include <QObject>
#include <QString>
#include <chrono>

class Sleeper;

// A dictation service that needs no server: after an artificial delay it
// plays the request's scenario and keeps each account's dictations, newest
// first, in "<directory>/account-<id>.json" (the entry list form). Every entry
// it makes is marked simulated. A file that cannot be read fails every
// operation of that account until it is repaired or removed. Main thread only.
class SimulatedMacDictationBackend : public QObject, public MacDictationBackend {
    Q_OBJECT
public:
    // `directory`: normally "Corvane/SimulatedDictations" of the application data directory.
    SimulatedMacDictationBackend(QString directory, std::chrono::milliseconds delay, Sleeper &sleeper,
                                 QObject *parent = nullptr);

    static QString appDirectory();

    QCoro::Task<MacDictationEntry> transcribe(MacDictationRequest request, qint64 accountID,
                                              RequestContext context = {}) override;
    QCoro::Task<QList<MacDictationEntry>> cachedEntries(qint64 accountID,
                                                        RequestContext context = {}) override;
    QCoro::Task<void> deleteEntry(MacDictationEntry entry, qint64 accountID,
                                  RequestContext context = {}) override;
    // Every entry, as page 1 of 1, whatever was asked.
    QCoro::Task<MacDictationHistoryPage> fetchHistoryPage(qint64 accountID, qint64 page, qint64 limit,
                                                          RequestContext context = {}) override;
    void resetCaches() override {}

    QString filePath(qint64 accountID) const;

private:
    QCoro::Task<void> wait(std::chrono::milliseconds delay, CancelToken cancel);
    QList<MacDictationEntry> load(qint64 accountID) const;
    QList<MacDictationEntry> sorted(qint64 accountID) const;
    void save(const QList<MacDictationEntry> &entries, qint64 accountID) const;

    QString m_directory;
    std::chrono::milliseconds m_delay;
    Sleeper &m_sleeper;
};
