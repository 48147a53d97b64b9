/*
 * Checks how the device UUID survives between runs of the app, and the small records and helpers
 * around it. The UUID lives in two places, a keychain item and a copy in the defaults. startRun()
 * plays one run with a new worker over storage that the test keeps, so calling it twice shows what
 * a restart would find. The other tests cover text items in the keychain, the OS version text and
 * the strict parsing of the registration answer.
 */
#include "account/DeviceIdentity.h"
#include "account/DeviceRegistrationResponseData.h"
#include "account/KeychainHelper.h"
#include "account/PersistentDeviceUUID.h"
#include "platform/core/Log.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/json/JsonError.h"
#include "platform/keychain/KeychainWorker.h"
#include "platform/keychain/MemoryKeychain.h"

#include "QStringPrinter.h"
#include "RunSync.h"

#include <QCoroFuture>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The item has an account but no service, so lookups must tell it from items that carry one.
const KeychainItemQuery uuidItem{std::nullopt, QStringLiteral("com.Kestrova.tovarel.deviceUUID")};
const QString copyKey = QStringLiteral("device_uuid");

std::optional<QString> itemText(const MemoryKeychain &keychain) {
    const std::optional<QByteArray> value = keychain.valueOf(uuidItem);
    return value ? std::optional<QString>(QString::fromUtf8(*value)) : std::nullopt;
}

QCoro::Task<void> drained(KeychainWorker &worker) {
    // An empty job queued behind the earlier ones: when the worker runs its jobs in order, the end
    // of this one means that pending writes are done.
    QFuture<void> done = worker.run([](Keychain &) {});
    co_await done;
}

// One run of the app: the UUID read through its own keychain worker.
QString startRun(MemoryKeychain &keychain, Defaults &defaults) {
    // The worker and the UUID object last for one call, so nothing is remembered between runs
    // except what is in the keychain and the defaults.
    KeychainWorker worker(keychain);
    PersistentDeviceUUID device(worker, defaults);
    runSync(device.load());
    const QString uuid = device.persistentDeviceUUID();
    // A second read in the same run must give the same value and not generate another one.
    EXPECT_EQ(device.persistentDeviceUUID(), uuid);
    // Waits for writes still queued, so that the caller can inspect the keychain straight away.
    runSync(drained(worker));
    return uuid;
}

TEST(DeviceUUID, NewUUIDIsStoredInBothAndKept) {
    MemoryKeychain keychain;
    MemoryDefaults defaults;
    const QString uuid = startRun(keychain, defaults);
    // Upper-case hex in groups of 8, 4, 4, 4 and 12, without braces.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(uuid)
                    .hasMatch())
        << uuid.toStdString();
    EXPECT_EQ(itemText(keychain), uuid);
    EXPECT_EQ(defaults.string(copyKey), uuid);
    // A second run over the same storage returns the stored UUID.
    EXPECT_EQ(startRun(keychain, defaults), uuid);
    // The item has no service attribute.
    ASSERT_EQ(keychain.items().size(), 1);
    EXPECT_EQ(keychain.items().first().service, std::nullopt);
}

TEST(DeviceUUID, DefaultsCopyIsMovedIntoTheKeychain) {
    MemoryKeychain keychain;
    MemoryDefaults defaults;
    // Deliberately not in UUID form: a stored value is taken over as it is, without a format
    // check.
    defaults.set(copyKey, QStringLiteral("not-a-uuid"));
    EXPECT_EQ(startRun(keychain, defaults), QStringLiteral("not-a-uuid"));
    EXPECT_EQ(itemText(keychain), QStringLiteral("not-a-uuid"));
}

TEST(DeviceUUID, KeychainWinsAndTheCopyKeepsItsOwnValue) {
    MemoryKeychain keychain;
    MemoryDefaults defaults;
    keychain.put(uuidItem, "from-keychain");
    defaults.set(copyKey, QStringLiteral("from-defaults"));
    EXPECT_EQ(startRun(keychain, defaults), QStringLiteral("from-keychain"));
    // The two places may disagree and stay so; loading from the keychain does not rewrite the
    // copy.
    EXPECT_EQ(defaults.string(copyKey), QStringLiteral("from-defaults"));
}

// The keyring is asked once per run (never on the caller's thread), however
// often the UUID is wanted; a refused keyring leaves it in the defaults copy,
// and the next run tries the keychain again with the same UUID.
TEST(DeviceUUID, AskedOncePerRunAndKeptInTheDefaultsWhenRefused) {
    MemoryKeychain keychain;
    MemoryDefaults defaults;
    keychain.readFailure = KeychainStatus::notAvailable;
    QStringList lines;
    Log::setSink([&](const QString &line) { lines.append(line); });
    const QString first = startRun(keychain, defaults);
    // The sink refers to the local `lines`, so it is removed before that list goes out of scope.
    Log::setSink({});

    EXPECT_EQ(defaults.string(copyKey), first);
    // The comparison covers the whole call list: one read, and no remove or add after the refusal.
    EXPECT_EQ(keychain.calls(), QStringList{QStringLiteral("read com.Kestrova.tovarel.deviceUUID")});
    EXPECT_TRUE(lines.contains(QStringLiteral("❌ [KeychainHelper] Failed to save value for key "
                                              "com.Kestrova.tovarel.deviceUUID, status: -25291")));

    keychain.readFailure.reset();
    // Starts the count afresh, so the last check covers the second run alone.
    keychain.clearCalls();
    // With the keychain readable but empty, the UUID comes from the defaults copy and is then
    // stored in the keychain.
    EXPECT_EQ(startRun(keychain, defaults), first);
    EXPECT_EQ(itemText(keychain), first);
    EXPECT_EQ(keychain.calls().count(QStringLiteral("read com.Kestrova.tovarel.deviceUUID")), 1);
}

TEST(DeviceUUID, BeforeTheReadItNeverWaitsForTheKeyring) {
    MemoryKeychain keychain;
    MemoryDefaults defaults;
    defaults.set(copyKey, QStringLiteral("copy"));
    KeychainWorker worker(keychain);
    PersistentDeviceUUID device(worker, defaults);
    // Read before load(), so the defaults copy is the one source at hand. The keychain is empty,
    // so loading does not change the answer.
    EXPECT_EQ(device.persistentDeviceUUID(), QStringLiteral("copy"));
    runSync(device.load());
    EXPECT_EQ(device.persistentDeviceUUID(), QStringLiteral("copy"));
}

TEST(KeychainHelperTest, SaveReplacesAndReadRejectsBadText) {
    MemoryKeychain keychain;
    const KeychainHelper helper(keychain);
    // Same account name but with a service. If the helper ignored the service, the read below
    // could return this item's text.
    keychain.put({QStringLiteral("svc"), QStringLiteral("k")}, "with service");
    helper.save(QStringLiteral("v"), QStringLiteral("k"));
    // Saving removes first and then adds, so an existing value is replaced and no duplicate
    // remains.
    EXPECT_EQ(keychain.calls(), (QStringList{QStringLiteral("remove k"), QStringLiteral("add k")}));
    EXPECT_EQ(helper.read(QStringLiteral("k")), QStringLiteral("v"));
    // Not valid UTF-8: 0xC3 opens a two-byte sequence, but 0x28 is no continuation byte. The read
    // gives no value instead of a damaged string.
    keychain.put(uuidItem, "\xc3\x28");
    EXPECT_EQ(helper.read(uuidItem.account), std::nullopt);
    EXPECT_EQ(helper.read(QStringLiteral("missing")), std::nullopt);
}

TEST(DeviceIdentityTest, OSVersionAlwaysHasThreeNumbers) {
    const std::pair<const char *, const char *> cases[] = {
        {"6.1.0-18-amd64", "Linux 6.1.0"},
        {"6.5", "Linux 6.5.0"},
        {"5.15.133.1-microsoft", "Linux 5.15.133"},
        {"7", "Linux 7.0.0"},
        {"", "Linux 0.0.0"},
    };
    for (const auto &[release, expected] : cases) {
        EXPECT_EQ(DeviceIdentity::osVersionString(QString::fromUtf8(release)), QString::fromUtf8(expected))
            << release;
    }
    // Depends on the machine running the test, so just the prefix is compared.
    EXPECT_TRUE(DeviceIdentity::currentOSVersionString().startsWith(QStringLiteral("Linux ")));
    EXPECT_FALSE(DeviceIdentity::currentAppVersion().isEmpty());
    EXPECT_FALSE(DeviceIdentity::currentBuildNumber().isEmpty());
}

TEST(DeviceRegistrationRecords, EveryAnswerMemberIsRequired) {
    // The user id 0 is a real value here and must not be taken for a missing one.
    const QJsonObject full{{QStringLiteral("token"), QStringLiteral("t")},
                           {QStringLiteral("device_id"), 12},
                           {QStringLiteral("user_id"), 0}};
    const DeviceRegistrationResponseData data = DeviceRegistrationResponseData::fromJson(full);
    EXPECT_EQ(data.token, QStringLiteral("t"));
    EXPECT_EQ(data.deviceId, 12);
    EXPECT_EQ(data.userId, 0);
    for (const QString &key : full.keys()) {
        // Works on a copy, so each round has exactly one defect: first the key is absent, then it
        // is null.
        QJsonObject missing = full;
        missing.remove(key);
        EXPECT_THROW(DeviceRegistrationResponseData::fromJson(missing), JsonError) << key.toStdString();
        QJsonObject null = full;
        null.insert(key, QJsonValue::Null);
        EXPECT_THROW(DeviceRegistrationResponseData::fromJson(null), JsonError) << key.toStdString();
    }
    // A number sent as text is refused and not converted.
    QJsonObject textId = full;
    textId.insert(QStringLiteral("device_id"), QStringLiteral("12"));
    EXPECT_THROW(DeviceRegistrationResponseData::fromJson(textId), JsonError);
}

} // namespace
