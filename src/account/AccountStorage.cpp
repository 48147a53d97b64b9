/*
 * Keeps each account's files and preference keys apart by user id, and decides what becomes of
 * them when an account leaves or the backend host changes. Removal takes two steps: an id is
 * queued in the defaults, and a later purge deletes its files and then its keys, leaving the id
 * queued if a file remains. On a host change, accounts with unsent work are moved aside under the
 * old host, the others are queued and the session is wiped; accounts kept for the new host are
 * brought back afterwards. Files move before the defaults that describe them are changed.
 */
#include "AccountStorage.h"

#include "account/AccountFileManager.h"
#include "account/AuthTokenStore.h"
#include "account/DefaultsSessionStore.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/PrivateFiles.h"
#include "platform/defaults/Defaults.h"
#include "platform/store/StoreError.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <set>

namespace AccountStorage {

namespace {

const QString logTag = QStringLiteral("Accounts");

QString productFolder(const QString &base) {
    return base + QStringLiteral("/Corvane");
}

// Writes each id as a 64-bit integer variant, the one type pendingAccountRemovals accepts; a
// single value of another type would make the whole list read as empty.
void storePending(const QList<qint64> &ids, Defaults &defaults) {
    if (ids.isEmpty()) {
        defaults.remove(pendingRemovalKey);
        return;
    }
    QVariantList values;
    for (const qint64 id : ids) {
        values.append(QVariant::fromValue(id));
    }
    defaults.set(pendingRemovalKey, values);
}

// The closing dot is part of the match: without it the prefix of account 1 would also take the
// keys of account 12.
QString accountKeyPrefix(qint64 userID) {
    return DefaultsSessionStore::accountKeyPrefix + QString::number(userID) + QLatin1Char('.');
}

void removeAccountKeys(qint64 userID, Defaults &defaults) {
    const QString prefix = accountKeyPrefix(userID);
    for (const QString &key : defaults.keys()) {
        if (key.startsWith(prefix)) {
            defaults.remove(key);
        }
    }
}

// An account's files, relative to the product folder; the folder first.
QStringList accountPaths(qint64 userID) {
    // The order matters to moveAccount, which treats index 0 as the account folder and the rest as
    // files it can do without.
    const QString name = QStringLiteral("account-") + QString::number(userID);
    return {
        QStringLiteral("Accounts/") + QString::number(userID),
        QStringLiteral("Dictations/") + name + QStringLiteral(".json"),
        QStringLiteral("Dictations/") + name + QStringLiteral(".database-migrated"),
        QStringLiteral("SimulatedDictations/") + name + QStringLiteral(".json"),
    };
}

const QString hostField = QStringLiteral("host");
const QString userIDField = QStringLiteral("userID");
const QString settingsField = QStringLiteral("settings");

QVariantList keptEntries(const Defaults &defaults) {
    return defaults.array(keptAccountsKey).value_or(QVariantList());
}

void storeKept(const QVariantList &entries, Defaults &defaults) {
    if (entries.isEmpty()) {
        defaults.remove(keptAccountsKey);
    } else {
        defaults.set(keptAccountsKey, entries);
    }
}

// Answers nullopt both for another host's entry and for one whose id is not a 64-bit integer.
// Callers skip such entries but leave them in the stored list.
std::optional<qint64> keptUserID(const QVariant &entry, const QString &host) {
    const QVariantMap map = entry.toMap();
    const QVariant id = map.value(userIDField);
    if (map.value(hostField).toString() != host || id.typeId() != QMetaType::LongLong) {
        return std::nullopt;
    }
    return id.toLongLong();
}

// Moves every existing path from one root to the other; false, with nothing
// moved, when the account folder (the first path) cannot be moved. A
// dictation file that cannot be moved stays where it was.
bool moveAccount(qint64 userID, const QString &from, const QString &to, AccountFileManager &files) {
    const QStringList paths = accountPaths(userID);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString source = from + QLatin1Char('/') + paths.at(i);
        // A missing path is no failure, so an account without any dictation files still moves, and
        // the result is true even when nothing was there.
        if (!files.exists(source)) {
            continue;
        }
        if (!files.moveItem(source, to + QLatin1Char('/') + paths.at(i))) {
            // The folder is tried first, so giving up here leaves nothing half moved. Once it has
            // moved, a later failure is only logged.
            if (i == 0) {
                return false;
            }
            Log::tagged(QStringLiteral("⚠️"), logTag,
                        QStringLiteral("Could not move a dictation file of account ") +
                            QString::number(userID));
        }
    }
    return true;
}

// Sets the account aside for `host`: its files and its per-account keys.
bool keepAccount(qint64 userID, const QString &host, const QString &base, Defaults &defaults,
                 AccountFileManager &files) {
    QVariantList entries = keptEntries(defaults);
    // Looked up before anything is touched: a second entry for the same host and id would point at
    // the same kept folder.
    for (const QVariant &entry : entries) {
        if (keptUserID(entry, host) == userID) {
            return false; // an earlier one for the same backend was never brought back
        }
    }
    // Files go first. If the folder cannot be moved, the account's keys and the kept list are
    // still as they were.
    if (!moveAccount(userID, productFolder(base), keptAccountsDirectory(host, base), files)) {
        return false;
    }
    QVariantMap settings;
    const QString prefix = accountKeyPrefix(userID);
    for (const QString &key : defaults.keys()) {
        if (key.startsWith(prefix)) {
            // Stored without the prefix, which restoreKeptAccounts puts back: for account 7, the
            // part after "7." becomes the item name.
            settings.insert(key.mid(prefix.size()), defaults.value(key));
        }
    }
    removeAccountKeys(userID, defaults);
    entries.append(QVariantMap{
        {hostField, host}, {userIDField, QVariant::fromValue(userID)}, {settingsField, settings}});
    storeKept(entries, defaults);
    return true;
}

// Brings back the accounts set aside for `host` whose place is free.
void restoreKeptAccounts(const QString &host, const QString &base, Defaults &defaults,
                         AccountFileManager &files) {
    QVariantList entries = keptEntries(defaults);
    bool changed = false;
    // The index advances only past entries that stay. Removing one shifts the next into the same
    // position, so advancing there would skip it.
    for (qsizetype i = 0; i < entries.size();) {
        const std::optional<qint64> userID = keptUserID(entries.at(i), host);
        if (!userID) {
            ++i;
            continue;
        }
        const QString folder = accountDirectory(*userID, base);
        // Only a queued id may lose its folder here. A folder that is not queued is left alone,
        // and the kept account goes on waiting in the list.
        if (files.exists(folder) && pendingAccountRemovals(defaults).contains(*userID)) {
            // The place is taken by an account of the backend just left that
            // nothing kept: it goes now rather than at the purge.
            if (removeAccountFiles(*userID, base, files)) {
                removeAccountKeys(*userID, defaults);
                dequeueAccountRemoval(*userID, defaults);
            }
        }
        // Checked again because the removal above may have been skipped or may have failed; moving
        // onto an existing folder would mix two accounts' data.
        if (files.exists(folder) ||
            !moveAccount(*userID, keptAccountsDirectory(host, base), productFolder(base), files)) {
            Log::tagged(QStringLiteral("⚠️"), logTag,
                        QStringLiteral("Could not bring back kept account ") + QString::number(*userID));
            ++i;
            continue;
        }
        const QString prefix = accountKeyPrefix(*userID);
        // Cleared before the kept settings are written, so that an item the kept account never had
        // does not survive from another account with the same id.
        removeAccountKeys(*userID, defaults);
        const QVariantMap settings = entries.at(i).toMap().value(settingsField).toMap();
        for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
            defaults.set(prefix + it.key(), it.value());
        }
        entries.removeAt(i);
        changed = true;
    }
    if (changed) {
        storeKept(entries, defaults);
    }
}

} // namespace

// The parent, because productFolder appends the product name itself; passing the product directory
// as base would nest it twice.
QString applicationSupportDirectory() {
    return QFileInfo(Paths::productDataDir()).absolutePath();
}

QString accountDirectory(qint64 userID, const QString &base) {
    return productFolder(base) + QStringLiteral("/Accounts/") + QString::number(userID);
}

QSharedPointer<StoreContainer> openAccountLibrary(qint64 userID, const StoreContainer::Schema &schema) {
    return openAccountLibrary(userID, schema, applicationSupportDirectory());
}

QSharedPointer<StoreContainer> openAccountLibrary(qint64 userID, const StoreContainer::Schema &schema,
                                                  const QString &base) {
    const QString folder = accountDirectory(userID, base);
    // Comes before the open, since the store file is created inside this folder. A failure is
    // thrown here as FileSystem, which tells it apart from the errors of the store itself.
    if (!PrivateFiles::makeFolder(folder)) {
        throw StoreError(StoreError::Kind::FileSystem, QStringLiteral("cannot create ") + folder);
    }
    return StoreContainer::open(folder + QLatin1Char('/') + libraryFileName, schema, true);
}

std::optional<QString> setAsideDamagedLibrary(qint64 userID, const QString &base, const QDateTime &now) {
    const QString folder = accountDirectory(userID, base);
    const QString store = folder + QLatin1Char('/') + libraryFileName;
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString aside;
    // The first pass runs because the name is still empty and adds no number. If that name is
    // taken, the next pass has attempt 2 and gives "Library damaged 2026-05-01 12.30.00 2.store",
    // and so on until a name is free. The stamp is in UTC.
    for (int attempt = 1; aside.isEmpty() || QFileInfo::exists(aside); ++attempt) {
        aside = folder + QStringLiteral("/Library damaged ") + stamp +
                (attempt > 1 ? QStringLiteral(" ") + QString::number(attempt) : QString()) +
                QStringLiteral(".store");
    }
    // The companion files go with it, all or none: a journal left beside a
    // new store would be read as the new store's.
    QStringList moved;
    // Puts back only the companions already renamed, so that a failed attempt leaves the library
    // with its journal files under their old names.
    const auto undo = [&] {
        for (const QString &side : std::as_const(moved)) {
            QDir().rename(aside + side, store + side);
        }
    };
    // Companions go before the store, whose rename is the last step that can fail. The suffix
    // follows the full new name, so the set-aside store keeps its journals beside it under the
    // names SQLite looks for.
    for (const QString &side : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        if (!QFileInfo::exists(store + side)) {
            continue;
        }
        if (!QDir().rename(store + side, aside + side)) {
            undo();
            Log::tagged(QStringLiteral("⚠️"), logTag,
                        QStringLiteral("Could not set aside a companion file of a damaged library"));
            return std::nullopt;
        }
        moved.append(side);
    }
    // Fails too when there is no store file at all; the companions then return to their places and
    // the answer is nullopt.
    if (!QDir().rename(store, aside)) {
        undo();
        Log::tagged(QStringLiteral("⚠️"), logTag,
                    QStringLiteral("Could not set aside a damaged library"));
        return std::nullopt;
    }
    Log::tagged(QStringLiteral("ℹ️"), logTag,
                QStringLiteral("Set aside the damaged library of account ") + QString::number(userID) +
                    QStringLiteral(" as ") + QFileInfo(aside).fileName());
    return aside;
}

QList<qint64> pendingAccountRemovals(const Defaults &defaults) {
    const std::optional<QVariantList> stored = defaults.array(pendingRemovalKey);
    if (!stored) {
        return {};
    }
    QList<qint64> ids;
    for (const QVariant &value : *stored) {
        // One element of the wrong type discards the whole list: a damaged list removes no account
        // rather than some of them.
        if (value.typeId() != QMetaType::LongLong) {
            return {};
        }
        ids.append(value.toLongLong());
    }
    return ids;
}

// The set gives the stored order and drops duplicates: queueing 5 onto 3 and 9 stores 3, 5, 9, and
// queueing 5 again changes nothing.
void queueAccountRemoval(qint64 userID, Defaults &defaults) {
    std::set<qint64> ids;
    for (const qint64 id : pendingAccountRemovals(defaults)) {
        ids.insert(id);
    }
    ids.insert(userID);
    storePending(QList<qint64>(ids.begin(), ids.end()), defaults);
}

void dequeueAccountRemoval(qint64 userID, Defaults &defaults) {
    QList<qint64> ids = pendingAccountRemovals(defaults);
    // Writes only when the id was found, so an unreadable list, which reads as empty, is not
    // overwritten here.
    if (ids.removeAll(userID) > 0) {
        storePending(ids, defaults);
    }
}

bool removeAccountFiles(qint64 userID, const QString &base, AccountFileManager &files) {
    const QString product = productFolder(base);
    bool allRemoved = true;
    for (const QString &relative : accountPaths(userID)) {
        const QString path = product + QLatin1Char('/') + relative;
        // A path that is already gone counts as removed, so a repeated attempt after a partial
        // failure can still end in true.
        if (files.exists(path) && !files.removeItem(path)) {
            allRemoved = false;
        }
    }
    return allRemoved;
}

// With 3, 5 and 9 pending, 5 signed in and a file of 9 that cannot be removed, the answer is 3 and
// the stored list becomes 5, 9.
QList<qint64> removePendingAccounts(std::optional<qint64> signedInUserID, const QString &base,
                                    Defaults &defaults, AccountFileManager &files) {
    const QList<qint64> pending = pendingAccountRemovals(defaults);
    if (pending.isEmpty()) {
        return {};
    }
    QList<qint64> remaining;
    QList<qint64> removed;
    for (const qint64 id : pending) {
        // Without a signed-in user the comparison matches no id. The signed-in id is tested first,
        // so its files are not touched, and it stays queued.
        if (signedInUserID == id || !removeAccountFiles(id, base, files)) {
            remaining.append(id);
            continue;
        }
        // Keys go only after all files are gone; an id that stays queued keeps its keys as well.
        removeAccountKeys(id, defaults);
        removed.append(id);
    }
    storePending(remaining, defaults);
    return removed;
}

// Derived from AuthTokenStore::sessionWipeKeys(), so a key added there is cleared here too unless
// it is also listed as kept. The list is built once, on first use.
const QStringList &accountSessionKeys() {
    // The session wipe's keys in its order, without the token, the sign-in
    // keys and the configuration cache.
    static const QStringList keys = [] {
        const QStringList kept = {QStringLiteral("auth_token"), QStringLiteral("is_user_logged_in"),
                                  QStringLiteral("user_id_val"), QStringLiteral("app_config_data")};
        QStringList list;
        for (const QString &key : AuthTokenStore::sessionWipeKeys()) {
            if (!kept.contains(key)) {
                list.append(key);
            }
        }
        return list;
    }();
    return keys;
}

void clearAccountSessionKeys(Defaults &defaults) {
    for (const QString &key : accountSessionKeys()) {
        defaults.remove(key);
    }
}

std::optional<qint64> parseAccountID(const QString &name) {
    // Tested before the conversion because toLongLong alone would also accept surrounding spaces.
    // "42" and "+7" give 42 and 7, "Audio" fails the pattern, and 9223372036854775808 passes it
    // but overflows, giving nullopt.
    static const QRegularExpression shape(QStringLiteral("^[+-]?[0-9]+$"));
    if (!shape.match(name).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 id = name.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

QString keptAccountsDirectory(const QString &host, const QString &base) {
    // Qt leaves ".", "_" and "~" unencoded by default, so they are named here: "a.b" becomes
    // "a%2Eb", and a host of dots cannot act as a path step. An empty host gets the folder "-", so
    // that the path does not end at the parent of all hosts.
    const QByteArray encoded = host.toUtf8().toPercentEncoding(QByteArray(), QByteArrayLiteral("._~"));
    return productFolder(base) + QStringLiteral("/KeptAccounts/") +
           (encoded.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(encoded));
}

QList<qint64> keptAccounts(const QString &host, const Defaults &defaults) {
    std::set<qint64> ids;
    for (const QVariant &entry : keptEntries(defaults)) {
        if (const std::optional<qint64> id = keptUserID(entry, host)) {
            ids.insert(*id);
        }
    }
    return QList<qint64>(ids.begin(), ids.end());
}

bool resetAccountsIfServerChanged(const QString &currentHost, const QString &base, Defaults &defaults,
                                  AccountFileManager &files, const HoldsUnsentWork &holdsUnsentWork) {
    const bool changed = AuthTokenStore::storedHostDiffers(defaults, currentHost);
    if (changed) {
        // Read before the new host overwrites it below. The fallback is the one storedHostDiffers
        // uses, so data without a stored host counts as made for the default backend.
        const QString previousHost =
            defaults.string(AuthTokenStore::serverHostKey).value_or(AuthTokenStore::defaultServerHost());
        std::set<qint64> withFolder;
        // A folder that cannot be listed counts as empty; the stored user id further down is still
        // considered.
        const std::optional<QStringList> names =
            files.contentsOfDirectory(productFolder(base) + QStringLiteral("/Accounts"));
        for (const QString &name : names.value_or(QStringList())) {
            if (const std::optional<qint64> id = parseAccountID(name)) {
                withFolder.insert(*id);
            }
        }
        std::set<qint64> queued;
        for (const qint64 id : withFolder) {
            // The folder is checked again because a name such as "007" parses to 7, whose own
            // folder may not exist. Without a callback every account found is queued, and none is
            // set aside.
            if (!files.exists(accountDirectory(id, base)) || !holdsUnsentWork || !holdsUnsentWork(id)) {
                queued.insert(id);
            } else if (keepAccount(id, previousHost, base, defaults, files)) {
                Log::tagged(QStringLiteral("ℹ️"), logTag,
                            QStringLiteral("Backend changed; kept account ") + QString::number(id) +
                                QStringLiteral(" with unsent work for ") + previousHost);
            } else {
                // Never removed: the work stays where it is.
                Log::tagged(QStringLiteral("⚠️"), logTag,
                            QStringLiteral("Backend changed; could not set aside account ") +
                                QString::number(id) + QStringLiteral(" with unsent work, left in place"));
            }
        }
        // Taken before the session wipe. An id with a folder was already decided in the loop
        // above, and queueing it here could undo a decision to keep it. One without a folder may
        // still have dictation files and keys to purge.
        if (const std::optional<qint64> signedIn = defaults.integer(DefaultsSessionStore::userIDKey)) {
            if (!withFolder.count(*signedIn)) {
                queued.insert(*signedIn);
            }
        }
        for (const qint64 id : queued) {
            queueAccountRemoval(id, defaults);
        }
        AuthTokenStore::clearStoredSession(defaults);
        // Written last: until then the hosts still differ, so an interrupted reset is taken up
        // again by the next call.
        defaults.set(AuthTokenStore::serverHostKey, currentHost);
    }
    // Runs without a host change too, which gives an account that could not be brought back
    // earlier another try. Entries made just above carry the previous host and are passed over.
    restoreKeptAccounts(currentHost, base, defaults, files);
    return changed;
}

} // namespace AccountStorage
