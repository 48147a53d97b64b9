#pragma once

#include "platform/store/StoreContainer.h"

#include <QDateTime>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <functional>
#include <optional>

class AccountFileManager;
class Defaults;

// Each account's local data: "Corvane/Accounts/<user id>" in the application
// data directory (the XDG data home) with the store "Library.store" and the
// folder "Audio"; beside it, in the product folder, the dictation history
// files "Dictations/account-<id>.json", "Dictations/account-<id>.database-migrated"
// and "SimulatedDictations/account-<id>.json".
//
// Ids waiting for their data to be removed are kept under
// "mac.accounts.pendingRemoval" (ascending, no duplicates, removed when empty).
//
// An account that still held unsent work when the app was pointed at another
// backend is set aside for the backend it belongs to: its files move, with the
// same relative paths, to "Corvane/KeptAccounts/<encoded host>/" and its
// per-account keys into its entry of "mac.accounts.kept" (a list of
// {"host": text, "userID": integer, "settings": {item: value}}), until that
// backend is configured again.
// Everything here runs on the caller's thread and blocks it while the file
// system works.
namespace AccountStorage {

inline const QString pendingRemovalKey = QStringLiteral("mac.accounts.pendingRemoval");
inline const QString libraryFileName = QStringLiteral("Library.store");
inline const QString audioFolderName = QStringLiteral("Audio");
inline const QString keptAccountsKey = QStringLiteral("mac.accounts.kept");

// Whether an account's local library holds work that never reached the
// backend (true too when that cannot be told).
using HoldsUnsentWork = std::function<bool(qint64 userID)>;

// The user's application data directory (the parent of the product folder).
QString applicationSupportDirectory();
// base + "/Corvane/Accounts/" + user id.
QString accountDirectory(qint64 userID, const QString &base);

// Creates the account folder when needed and opens its "Library.store" with
// `schema` (the library's entities), checking the file first. Every call
// answers a new container. Throws StoreError: FileSystem when the folder
// cannot be made, Damaged when the file is not a database or fails the check,
// Open when the store cannot be opened otherwise (a full disk, a permission).
QSharedPointer<StoreContainer> openAccountLibrary(qint64 userID, const StoreContainer::Schema &schema);
QSharedPointer<StoreContainer> openAccountLibrary(qint64 userID, const StoreContainer::Schema &schema,
                                                  const QString &base);

// Moves a damaged "Library.store" of the account, with its companion files,
// aside in the account folder under a name with the time ("Library
// damaged 2026-05-01 12.30.00.store", "…-wal", "…-shm"), so that a new one can
// be made in its place and nothing is destroyed. Answers the new name of the
// store; nullopt when it could not be moved (it is then left as it was).
std::optional<QString> setAsideDamagedLibrary(qint64 userID, const QString &base, const QDateTime &now);

// Adds the id to the pending list (a list holding anything but integers is
// started afresh).
void queueAccountRemoval(qint64 userID, Defaults &defaults);
// Takes the id off the pending list: called when that user signs in again,
// so that a later purge cannot remove the library in use.
void dequeueAccountRemoval(qint64 userID, Defaults &defaults);
// The pending ids; empty when missing or when any element is not an integer.
QList<qint64> pendingAccountRemovals(const Defaults &defaults);

// Removes the account folder and the account's dictation history files that
// exist; true when no removal failed. Every candidate is tried.
bool removeAccountFiles(qint64 userID, const QString &base, AccountFileManager &files);

// Removes the files and per-account keys ("mac.account.<id>.*") of every
// pending id but the signed-in one; ids whose files could not all be removed
// stay queued. Answers the ids removed, in list order.
QList<qint64> removePendingAccounts(std::optional<qint64> signedInUserID, const QString &base,
                                    Defaults &defaults, AccountFileManager &files);

// Removes the signed-in account's profile and preference keys (the session
// wipe without the token, the sign-in keys and the configuration cache).
void clearAccountSessionKeys(Defaults &defaults);
const QStringList &accountSessionKeys();

// When the data was made for another backend host: sets aside for that host
// every account in "Corvane/Accounts" that `holdsUnsentWork` (an account that
// cannot be moved stays where it is), queues the others and a stored user id
// without a folder, wipes the stored session and token, and stores
// `currentHost`. Then, changed or not, brings back the accounts set aside for
// `currentHost` whose place is free (or only taken by a queued account, which
// is removed first). True when it reset.
bool resetAccountsIfServerChanged(const QString &currentHost, const QString &base, Defaults &defaults,
                                  AccountFileManager &files, const HoldsUnsentWork &holdsUnsentWork);

// The accounts set aside for `host`, ascending.
QList<qint64> keptAccounts(const QString &host, const Defaults &defaults);
// base + "/Corvane/KeptAccounts/" + the host, percent-encoded down to letters,
// digits and "-".
QString keptAccountsDirectory(const QString &host, const QString &base);

// A 64-bit id from a folder name: optional "+" or "-", then decimal digits
// only; nullopt for anything else or on overflow.
std::optional<qint64> parseAccountID(const QString &name);

} // namespace AccountStorage
