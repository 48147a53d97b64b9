#pragma once

#include "dictation/DictationEntry.h"

#include <QSharedPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class DictationRecord;
class StoreContainer;
class StoreContext;

// The per-account dictation history, kept as "dictations" rows in the
// account's library store. The only code that reads or writes those rows.
// Main thread only; every operation is synchronous and may throw the store's
// errors or the failure to write the import marker.
//
// The first use of an account imports, once, the history file older versions
// kept in `legacyDirectory` ("account-<id>.json") and writes the marker
// "account-<id>.database-migrated" so it never runs again.
class DictationStore final {
public:
    using Opener = std::function<QSharedPointer<StoreContainer>(qint64 accountID)>;

    DictationStore(Opener open, QString legacyDirectory);
    ~DictationStore();
    DictationStore(const DictationStore &) = delete;
    DictationStore &operator=(const DictationStore &) = delete;

    // Newest first.
    QList<DictationEntry> entries(qint64 accountID);
    // Updates the row matching each entry (same local id, or same server id)
    // and inserts the others; never deletes. Saves once; rolls back on failure.
    void upsert(const QList<DictationEntry> &entries, qint64 accountID);
    // Deletes every row with this server id; saves once; rolls back on failure.
    void remove(qint64 serverID, qint64 accountID);
    // Forgets every cached account context (the signed-in account changed).
    void resetContexts();

    QString legacyFilePath(qint64 accountID) const;
    QString markerFilePath(qint64 accountID) const;

    static DictationEntry entryFromRow(const DictationRecord &row);
    static DictationRecord *newRow(const DictationEntry &entry);
    static void updateRow(DictationRecord &row, const DictationEntry &entry);

private:
    StoreContext &context(qint64 accountID);
    void importLegacy(StoreContext &context, qint64 accountID);
    void writeMarker(qint64 accountID);

    Opener m_open;
    QString m_legacyDirectory;
    std::map<qint64, std::unique_ptr<StoreContext>> m_contexts;
};
