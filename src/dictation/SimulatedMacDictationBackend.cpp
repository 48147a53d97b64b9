/*
 * Serves dictations from one JSON file per account, after a delay that can be cancelled. Requests
 * that read or change entries load the whole list from disk, so the file is the only state they
 * share. Transcribing and deleting load the list, change it and write it back without suspending
 * in between, so two calls on the one thread cannot overwrite each other's changes. Reads for
 * display go through a sorted copy and leave the file as it is.
 */
#include "dictation/SimulatedMacDictationBackend.h"

#include "account/AccountStorage.h"
#include "dictation/MacDictationError.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/async/Sleeper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {

// Local to this file, so callers can catch it only through AppError or a base of that.
class SimulatedFileError : public AppError {
public:
    using AppError::AppError;
};

} // namespace

SimulatedMacDictationBackend::SimulatedMacDictationBackend(QString directory, std::chrono::milliseconds delay,
                                                           Sleeper &sleeper, QObject *parent)
    : QObject(parent), m_directory(std::move(directory)), m_delay(delay), m_sleeper(sleeper) {}

QString SimulatedMacDictationBackend::appDirectory() {
    return QDir(AccountStorage::applicationSupportDirectory())
        .filePath(QStringLiteral("Corvane/SimulatedDictations"));
}

QString SimulatedMacDictationBackend::filePath(qint64 accountID) const {
    return QDir(m_directory).filePath(QStringLiteral("account-%1.json").arg(accountID));
}

QCoro::Task<void> SimulatedMacDictationBackend::wait(std::chrono::milliseconds delay, CancelToken cancel) {
    // Made before the suspension, because the object may be destroyed while the delay runs;
    // check() comes first on resuming, before the caller goes on to use members.
    LifetimeGuard alive(this);
    auto sleeping = m_sleeper.sleep(delay, cancel);
    co_await std::move(sleeping);
    alive.check();
    // Tests the token once more after the sleep, so a request cancelled by then ends before its
    // caller touches the file.
    cancel.throwIfCancelled();
}

QList<MacDictationEntry> SimulatedMacDictationBackend::load(qint64 accountID) const {
    QFile file(filePath(accountID));
    // A missing file means an account without dictations yet; only a file that exists but cannot
    // be opened is an error here.
    if (!file.exists()) {
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw SimulatedFileError(
            QStringLiteral("Could not read %1: %2").arg(file.fileName(), file.errorString()));
    }
    return MacDictationEntry::decodeList(file.readAll());
}

QList<MacDictationEntry> SimulatedMacDictationBackend::sorted(qint64 accountID) const {
    QList<MacDictationEntry> entries = load(accountID);
    // The sort is stable, so entries with equal createdAt keep their file order, in which
    // transcribe() puts the later one first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.createdAt > b.createdAt; });
    return entries;
}

void SimulatedMacDictationBackend::save(const QList<MacDictationEntry> &entries, qint64 accountID) const {
    if (!QDir().mkpath(m_directory)) {
        throw SimulatedFileError(QStringLiteral("Could not create %1").arg(m_directory));
    }
    // QSaveFile writes to a temporary file and replaces the real one in commit(), so a failure at
    // any of the three steps leaves the previous list in place.
    QSaveFile file(filePath(accountID));
    if (!file.open(QIODevice::WriteOnly) || file.write(MacDictationEntry::encodeList(entries)) < 0 ||
        !file.commit()) {
        throw SimulatedFileError(
            QStringLiteral("Could not write %1: %2").arg(file.fileName(), file.errorString()));
    }
}

QCoro::Task<MacDictationEntry> SimulatedMacDictationBackend::transcribe(MacDictationRequest request,
                                                                        qint64 accountID,
                                                                        RequestContext context) {
    auto waiting = wait(m_delay, context.cancel);
    co_await std::move(waiting);

    // Loaded after the delay, not before: another request may have saved meanwhile, and writing
    // back an older list would drop its entry.
    QList<MacDictationEntry> entries = load(accountID);
    for (const MacDictationEntry &stored : entries) {
        // A repeated id returns the stored entry before any check below, so a retry adds no
        // duplicate and works even if the audio file is gone.
        if (stored.id == request.id) {
            MacDictationEntry copy = stored;
            co_return copy;
        }
    }
    if (!request.audioURL.isLocalFile() || !QFileInfo::exists(request.audioURL.toLocalFile())) {
        throw MacDictationError(MacDictationError::Code::invalidAudio);
    }
    if (request.scenario == MacDictationScenario::failure) {
        throw MacDictationError(MacDictationError::Code::simulatedFailure);
    }
    const QString text = request.sampleText.trimmed();
    if (request.scenario == MacDictationScenario::noSpeech || text.isEmpty()) {
        throw MacDictationError(MacDictationError::Code::noSpeech);
    }
    MacDictationEntry entry;
    entry.id = request.id;
    entry.createdAt = request.createdAt;
    entry.duration = request.duration;
    entry.destinationApp = request.destinationApp;
    entry.text = text;
    entry.language = QStringLiteral("en");
    entry.simulated = true;
    entries.prepend(entry);
    save(entries, accountID);
    co_return entry;
}

QCoro::Task<QList<MacDictationEntry>> SimulatedMacDictationBackend::cachedEntries(qint64 accountID,
                                                                                  RequestContext context) {
    // A quarter of the transcription delay in whole milliseconds: 1000 gives 250, and anything
    // under 4 gives 0.
    auto waiting = wait(m_delay / 4, context.cancel);
    co_await std::move(waiting);
    co_return sorted(accountID);
}

QCoro::Task<MacDictationHistoryPage>
SimulatedMacDictationBackend::fetchHistoryPage(qint64 accountID, qint64, qint64, RequestContext context) {
    auto waiting = wait(m_delay / 4, context.cancel);
    co_await std::move(waiting);
    co_return MacDictationHistoryPage{sorted(accountID), 1, 1};
}

QCoro::Task<void> SimulatedMacDictationBackend::deleteEntry(MacDictationEntry entry, qint64 accountID,
                                                            RequestContext context) {
    // Nothing suspends after this test, so a delete that passes it can no longer be cancelled
    // halfway.
    context.cancel.throwIfCancelled();
    QList<MacDictationEntry> entries = load(accountID);
    // An unknown id is no error: the list is written back unchanged.
    entries.removeIf([&](const MacDictationEntry &e) { return e.id == entry.id; });
    save(entries, accountID);
    co_return;
}
