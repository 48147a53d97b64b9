/*
 * Keeps each account's dictation history as rows in a store context that is opened on first use
 * and then cached. Reading, upserting and removing all go through context(), which also runs the
 * one-time import of an old history file, so an import failure surfaces in whichever call came
 * first. Autosave is off, so changes last only once save() succeeds. entryFromRow() and
 * updateRow() are the two directions of one field mapping and have to change together.
 */
#include "dictation/DictationStore.h"

#include "library/DictationRecord.h"
#include "platform/core/AppError.h"
#include "platform/core/Log.h"
#include "platform/core/PrivateFiles.h"
#include "platform/json/JsonError.h"
#include "platform/store/Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace {

// Stored for an entry without a status, so reading the row back gives this text instead of none.
const QString kDefaultStatus = QStringLiteral("COMPLETED");

class MarkerWriteError : public AppError {
public:
    using AppError::AppError;
};

} // namespace

DictationStore::DictationStore(Opener open, QString legacyDirectory)
    : m_open(std::move(open)), m_legacyDirectory(std::move(legacyDirectory)) {}

DictationStore::~DictationStore() = default;

QString DictationStore::legacyFilePath(qint64 accountID) const {
    return QDir(m_legacyDirectory).filePath(QStringLiteral("account-%1.json").arg(accountID));
}

QString DictationStore::markerFilePath(qint64 accountID) const {
    return QDir(m_legacyDirectory).filePath(QStringLiteral("account-%1.database-migrated").arg(accountID));
}

// Destroys the contexts, so a reference obtained from context() must not be kept across this call.
// The next use of an account opens its store again and repeats the check for an old file.
void DictationStore::resetContexts() {
    m_contexts.clear();
}

StoreContext &DictationStore::context(qint64 accountID) {
    if (const auto found = m_contexts.find(accountID); found != m_contexts.end()) {
        return *found->second;
    }
    auto container = m_open(accountID);
    auto context = std::make_unique<StoreContext>(container);
    context->setAutosaveEnabled(false);
    // The import needs both the old file and a missing marker; with the marker present, a file
    // that is still there is ignored.
    if (QFileInfo::exists(legacyFilePath(accountID)) && !QFileInfo::exists(markerFilePath(accountID))) {
        // On failure the new context is dropped with whatever it inserted.
        importLegacy(*context, accountID);
    }
    // The reference is to the heap object, not to the pointer, so it stays valid after the move
    // into the map. Caching comes last: if the import throws, nothing is cached and the next call
    // starts over with a fresh context.
    auto &result = *context;
    m_contexts.emplace(accountID, std::move(context));
    return result;
}

// Handles a file that cannot be opened and one that cannot be decoded alike: it is set aside and
// the import counts as done. Other exceptions, such as a failed save, leave without a marker, so
// the import is tried again.
void DictationStore::importLegacy(StoreContext &context, qint64 accountID) {
    const QString path = legacyFilePath(accountID);
    QList<DictationEntry> legacy;
    bool readable = true;
    QString problem;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        readable = false;
        problem = file.errorString();
    } else {
        try {
            legacy = DictationEntry::decodeList(file.readAll());
        } catch (const JsonError &error) {
            readable = false;
            problem = error.localizedDescription();
        }
        file.close();
    }
    if (!readable) {
        // A damaged old history must not block dictation for the account:
        // move it aside, say so once and mark the import as done.
        const QString aside = path + QStringLiteral(".corrupt");
        // QFile::rename does not overwrite an existing file, so an earlier ".corrupt" copy has to
        // go first. Only the latest one is kept.
        QFile::remove(aside);
        const bool moved = QFile::rename(path, aside);
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Dictation History"),
                    QStringLiteral("Unreadable history file of account %1 (%2); %3")
                        .arg(accountID)
                        .arg(problem, moved ? QStringLiteral("moved to ") + aside
                                            : QStringLiteral("could not move it aside")));
        writeMarker(accountID);
        return;
    }

    // Rows can already exist, for example when an earlier import saved them but then failed to
    // write the marker. Collecting their ids first lets a repeated import skip them instead of
    // doubling the history.
    QSet<QUuid> knownIDs;
    QSet<qint64> knownServerIDs;
    for (const auto *row : context.fetch<DictationRecord>()) {
        knownIDs.insert(row->localID());
        if (const auto serverID = row->serverID()) {
            knownServerIDs.insert(*serverID);
        }
    }
    for (const auto &entry : legacy) {
        // Simulated entries are left out. Because both sets grow with each insertion, duplicates
        // inside the file are caught too, and the first one wins.
        if (entry.simulated || knownIDs.contains(entry.id) ||
            (entry.serverID && knownServerIDs.contains(*entry.serverID))) {
            continue;
        }
        context.insert(newRow(entry));
        knownIDs.insert(entry.id);
        if (entry.serverID) {
            knownServerIDs.insert(*entry.serverID);
        }
    }
    // The rows must be saved before the marker is written. In the other order, a failed save would
    // leave a marker that blocks the import for good.
    context.save();
    writeMarker(accountID);
}

// Only the marker's existence counts, so it is committed empty. The result of makeFolder() is not
// checked here; a folder that is still missing makes open() fail, which throws.
void DictationStore::writeMarker(qint64 accountID) {
    PrivateFiles::makeFolder(m_legacyDirectory);
    QSaveFile marker(markerFilePath(accountID));
    if (!marker.open(QIODevice::WriteOnly) || !marker.commit()) {
        throw MarkerWriteError(
            QStringLiteral("Could not write %1: %2").arg(marker.fileName(), marker.errorString()));
    }
}

QList<DictationEntry> DictationStore::entries(qint64 accountID) {
    auto &ctx = context(accountID);
    const Store::FetchDescriptor newestFirst(
        Store::Predicate(),
        {Store::SortDescriptor(QStringLiteral("createdAt"), Store::SortDescriptor::Descending)});
    QList<DictationEntry> result;
    for (const auto *row : ctx.fetch<DictationRecord>(newestFirst)) {
        result.append(entryFromRow(*row));
    }
    return result;
}

// Rows are fetched once and each insertion is added to the list, so two entries with the same id
// in one call end up in one row, holding the values of the later entry.
void DictationStore::upsert(const QList<DictationEntry> &entries, qint64 accountID) {
    auto &ctx = context(accountID);
    try {
        QList<DictationRecord *> rows = ctx.fetch<DictationRecord>();
        for (const auto &entry : entries) {
            DictationRecord *match = nullptr;
            for (auto *row : rows) {
                // The check that the entry has a server id matters: two empty optionals compare
                // equal, so without it an entry with no server id would match the first row that
                // has none.
                if (row->localID() == entry.id || (entry.serverID && row->serverID() == entry.serverID)) {
                    match = row;
                    break;
                }
            }
            if (match) {
                updateRow(*match, entry);
            } else {
                auto *row = newRow(entry);
                ctx.insert(row);
                rows.append(row);
            }
        }
        ctx.save();
    } catch (...) {
        // The context stays cached after a failure, so pending changes left in it would be written
        // by the next successful save.
        ctx.rollback();
        throw;
    }
}

void DictationStore::remove(qint64 serverID, qint64 accountID) {
    auto &ctx = context(accountID);
    try {
        const Store::FetchDescriptor sameServerID(
            Store::Predicate::equals(QStringLiteral("serverID"), serverID));
        // Several rows may share a server id and all of them go. Without a match, nothing is
        // removed.
        for (auto *row : ctx.fetch<DictationRecord>(sameServerID)) {
            ctx.remove(row);
        }
        ctx.save();
    } catch (...) {
        ctx.rollback();
        throw;
    }
}

// The names cross here: the row's displayText is the entry's text, and the row's text is the
// entry's rawText. Rows get no simulated mark from updateRow(), so what is read back counts as
// real.
DictationEntry DictationStore::entryFromRow(const DictationRecord &row) {
    DictationEntry entry;
    entry.id = row.localID();
    entry.createdAt = row.createdAt();
    entry.duration = row.durationInSeconds();
    entry.text = row.displayText();
    entry.language = row.language();
    entry.destinationApp = row.destinationApp();
    entry.simulated = false;
    entry.serverID = row.serverID();
    entry.rawText = row.text();
    entry.smartFormattingApplied = row.smartFormattingApplied();
    entry.totalWordsCount = row.totalWordsCount();
    entry.recordingID = row.recordingID();
    entry.recordingURI = row.recordingURI();
    entry.providerID = row.providerID();
    entry.providerSlug = row.providerSlug();
    entry.status = row.status();
    entry.cleanedText = row.cleanedText();
    entry.destinationBundleID = row.destinationBundleID();
    entry.destinationDomain = row.destinationDomain();
    return entry;
}

// The row belongs to no context yet; the caller has to insert it. The local id is set only here,
// so a row later matched by server id keeps its own id.
DictationRecord *DictationStore::newRow(const DictationEntry &entry) {
    auto *row = new DictationRecord;
    row->setLocalID(entry.id);
    updateRow(*row, entry);
    return row;
}

// Overwrites all the fields below, including with empty values: an optional that is unset in the
// entry clears what the row held. Only the status has a default.
void DictationStore::updateRow(DictationRecord &row, const DictationEntry &entry) {
    row.setServerID(entry.serverID);
    row.setStatus(entry.status.value_or(kDefaultStatus));
    row.setText(entry.rawText);
    row.setCleanedText(entry.cleanedText);
    row.setDisplayText(entry.text);
    row.setSmartFormattingApplied(entry.smartFormattingApplied);
    row.setLanguage(entry.language);
    row.setDurationInSeconds(entry.duration);
    row.setTotalWordsCount(entry.totalWordsCount);
    row.setRecordingID(entry.recordingID);
    row.setRecordingURI(entry.recordingURI);
    row.setProviderID(entry.providerID);
    row.setProviderSlug(entry.providerSlug);
    row.setCreatedAt(entry.createdAt);
    row.setDestinationApp(entry.destinationApp);
    row.setDestinationBundleID(entry.destinationBundleID);
    row.setDestinationDomain(entry.destinationDomain);
}
