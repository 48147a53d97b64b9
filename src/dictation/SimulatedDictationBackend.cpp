/*
 * Plays a dictation service from one JSON file per account. Transcribing and listing first pass
 * through wait(), while deleting starts at once. After that, each operation loads the whole file,
 * and changes are saved without suspending in between, so on a single thread two calls cannot
 * overwrite each other's entries. Failures reach the caller as exceptions.
 */
#include "dictation/SimulatedDictationBackend.h"

#include "account/AccountStorage.h"
#include "dictation/DictationError.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/async/Sleeper.h"
#include "platform/core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {

class SimulatedFileError : public AppError {
public:
    using AppError::AppError;
};

} // namespace

SimulatedDictationBackend::SimulatedDictationBackend(QString directory, std::chrono::milliseconds delay,
                                                     Sleeper &sleeper, QObject *parent)
    : QObject(parent), m_directory(std::move(directory)), m_delay(delay), m_sleeper(sleeper) {}

QString SimulatedDictationBackend::appDirectory() {
    return QDir(AccountStorage::applicationSupportDirectory())
        .filePath(QStringLiteral("Corvane/SimulatedDictations"));
}

QString SimulatedDictationBackend::filePath(qint64 accountID) const {
    return QDir(m_directory).filePath(QStringLiteral("account-%1.json").arg(accountID));
}

// The guard is taken before the suspension and checked right after it, because this object may be
// destroyed during the sleep and the callers use its members next. The last check keeps a request
// cancelled meanwhile from reaching the file.
QCoro::Task<void> SimulatedDictationBackend::wait(std::chrono::milliseconds delay, CancelToken cancel) {
    LifetimeGuard alive(this);
    auto sleeping = m_sleeper.sleep(delay, cancel);
    co_await std::move(sleeping);
    alive.check();
    cancel.throwIfCancelled();
}

QList<DictationEntry> SimulatedDictationBackend::load(qint64 accountID) const {
    QFile file(filePath(accountID));
    // A missing file is an empty history, the normal state before the first dictation.
    if (!file.exists()) {
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw SimulatedFileError(
            QStringLiteral("Could not read %1: %2").arg(file.fileName(), file.errorString()));
    }
    return DictationEntry::decodeList(file.readAll());
}

QList<DictationEntry> SimulatedDictationBackend::sorted(qint64 accountID) const {
    QList<DictationEntry> entries = load(accountID);
    // Needed because createdAt comes from the request, so file order need not be date order. The
    // stable sort keeps file order for equal dates, which puts the entry added last first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.createdAt > b.createdAt; });
    return entries;
}

void SimulatedDictationBackend::save(const QList<DictationEntry> &entries, qint64 accountID) const {
    if (!PrivateFiles::makeFolder(m_directory)) {
        throw SimulatedFileError(QStringLiteral("Could not create %1").arg(m_directory));
    }
    // QSaveFile replaces the old file only on commit, so a failed write leaves the previous
    // history in place.
    QSaveFile file(filePath(accountID));
    if (!file.open(QIODevice::WriteOnly) || file.write(DictationEntry::encodeList(entries)) < 0 ||
        !file.commit()) {
        throw SimulatedFileError(
            QStringLiteral("Could not write %1: %2").arg(file.fileName(), file.errorString()));
    }
}

QCoro::Task<DictationEntry> SimulatedDictationBackend::transcribe(DictationRequest request, qint64 accountID,
                                                                  RequestContext context) {
    auto waiting = wait(m_delay, context.cancel);
    co_await std::move(waiting);

    QList<DictationEntry> entries = load(accountID);
    // Repeating a request id returns the stored entry and writes nothing. This comes before the
    // other checks, so a retry succeeds even when the audio is gone or the scenario is now a
    // failure.
    for (const DictationEntry &stored : entries) {
        if (stored.id == request.id) {
            DictationEntry copy = stored;
            co_return copy;
        }
    }
    // The audio is checked before the scenario, so a missing file gives invalidAudio even when a
    // failure was asked for. All these errors are thrown before save(), so a failed request leaves
    // no entry.
    if (!request.audioURL.isLocalFile() || !QFileInfo::exists(request.audioURL.toLocalFile())) {
        throw DictationError(DictationError::Code::invalidAudio);
    }
    if (request.scenario == DictationScenario::failure) {
        throw DictationError(DictationError::Code::simulatedFailure);
    }
    const QString text = request.sampleText.trimmed();
    // Sample text made only of white space is empty after trimming and counts as no speech.
    if (request.scenario == DictationScenario::noSpeech || text.isEmpty()) {
        throw DictationError(DictationError::Code::noSpeech);
    }
    DictationEntry entry;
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

QCoro::Task<QList<DictationEntry>> SimulatedDictationBackend::cachedEntries(qint64 accountID,
                                                                            RequestContext context) {
    // Listing takes a quarter of the transcription delay, in whole milliseconds: 1000 gives 250.
    auto waiting = wait(m_delay / 4, context.cancel);
    co_await std::move(waiting);
    co_return sorted(accountID);
}

QCoro::Task<DictationHistoryPage>
SimulatedDictationBackend::fetchHistoryPage(qint64 accountID, qint64, qint64, RequestContext context) {
    auto waiting = wait(m_delay / 4, context.cancel);
    co_await std::move(waiting);
    co_return DictationHistoryPage{sorted(accountID), 1, 1};
}

// Matches by local id only. An unknown id is no error: the file is written again with the same
// entries, or created with an empty list if there was none.
QCoro::Task<void> SimulatedDictationBackend::deleteEntry(DictationEntry entry, qint64 accountID,
                                                         RequestContext context) {
    context.cancel.throwIfCancelled();
    QList<DictationEntry> entries = load(accountID);
    entries.removeIf([&](const DictationEntry &e) { return e.id == entry.id; });
    save(entries, accountID);
    co_return;
}
