#include "AccountStorage.h"

#include "account/AccountFileManager.h"
#include "account/AuthTokenStore.h"
#include "account/UserDefaultsMacSessionStore.h"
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

QString productFolder(const QString &base) {
    return base + QStringLiteral("/Corvane");
}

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

void removeAccountKeys(qint64 userID, Defaults &defaults) {
    const QString prefix =
        UserDefaultsMacSessionStore::accountKeyPrefix + QString::number(userID) + QLatin1Char('.');
    for (const QString &key : defaults.keys()) {
        if (key.startsWith(prefix)) {
            defaults.remove(key);
        }
    }
}

} // namespace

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
    if (!PrivateFiles::makeFolder(folder)) {
        throw StoreError(StoreError::Kind::FileSystem, QStringLiteral("cannot create ") + folder);
    }
    return StoreContainer::open(folder + QLatin1Char('/') + libraryFileName, schema);
}

QList<qint64> pendingAccountRemovals(const Defaults &defaults) {
    const std::optional<QVariantList> stored = defaults.array(pendingRemovalKey);
    if (!stored) {
        return {};
    }
    QList<qint64> ids;
    for (const QVariant &value : *stored) {
        if (value.typeId() != QMetaType::LongLong) {
            return {};
        }
        ids.append(value.toLongLong());
    }
    return ids;
}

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
    if (ids.removeAll(userID) > 0) {
        storePending(ids, defaults);
    }
}

bool removeAccountFiles(qint64 userID, const QString &base, AccountFileManager &files) {
    const QString product = productFolder(base);
    const QString name = QStringLiteral("account-") + QString::number(userID);
    const QStringList candidates = {
        accountDirectory(userID, base),
        product + QStringLiteral("/Dictations/") + name + QStringLiteral(".json"),
        product + QStringLiteral("/Dictations/") + name + QStringLiteral(".database-migrated"),
        product + QStringLiteral("/SimulatedDictations/") + name + QStringLiteral(".json"),
    };
    bool allRemoved = true;
    for (const QString &path : candidates) {
        if (files.exists(path) && !files.removeItem(path)) {
            allRemoved = false;
        }
    }
    return allRemoved;
}

QList<qint64> removePendingAccounts(std::optional<qint64> signedInUserID, const QString &base,
                                    Defaults &defaults, AccountFileManager &files) {
    const QList<qint64> pending = pendingAccountRemovals(defaults);
    if (pending.isEmpty()) {
        return {};
    }
    QList<qint64> remaining;
    QList<qint64> removed;
    for (const qint64 id : pending) {
        if (signedInUserID == id || !removeAccountFiles(id, base, files)) {
            remaining.append(id);
            continue;
        }
        removeAccountKeys(id, defaults);
        removed.append(id);
    }
    storePending(remaining, defaults);
    return removed;
}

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
    static const QRegularExpression shape(QStringLiteral("^[+-]?[0-9]+$"));
    if (!shape.match(name).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 id = name.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

bool resetAccountsIfServerChanged(const QString &currentHost, const QString &base, Defaults &defaults,
                                  AccountFileManager &files) {
    if (!AuthTokenStore::storedHostDiffers(defaults, currentHost)) {
        return false;
    }
    std::set<qint64> ids;
    const std::optional<QStringList> names =
        files.contentsOfDirectory(productFolder(base) + QStringLiteral("/Accounts"));
    for (const QString &name : names.value_or(QStringList())) {
        if (const std::optional<qint64> id = parseAccountID(name)) {
            ids.insert(*id);
        }
    }
    if (const std::optional<qint64> signedIn = defaults.integer(UserDefaultsMacSessionStore::userIDKey)) {
        ids.insert(*signedIn);
    }
    for (const qint64 id : ids) {
        queueAccountRemoval(id, defaults);
    }
    AuthTokenStore::clearStoredSession(defaults);
    defaults.set(AuthTokenStore::serverHostKey, currentHost);
    return true;
}

} // namespace AccountStorage
