#include "account/DeviceIdentity.h"
#include "account/DeviceRegistrationResponseData.h"
#include "account/KeychainHelper.h"
#include "account/PersistentDeviceUUID.h"
#include "platform/core/Log.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/json/JsonError.h"
#include "platform/keychain/MemoryKeychain.h"

#include "QStringPrinter.h"
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const KeychainItemQuery uuidItem{std::nullopt, QStringLiteral("com.Kestrova.tovarel.deviceUUID")};
const QString copyKey = QStringLiteral("device_uuid");

std::optional<QString> itemText(const MemoryKeychain &keychain) {
    const std::optional<QByteArray> value = keychain.valueOf(uuidItem);
    return value ? std::optional<QString>(QString::fromUtf8(*value)) : std::nullopt;
}

TEST(DeviceUUID, NewUUIDIsStoredInBothAndKept) {
    MemoryKeychain keychain;
    MemoryDefaults defaults;
    PersistentDeviceUUID device(keychain, defaults);

    const QString uuid = device.persistentDeviceUUID();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(uuid)
                    .hasMatch())
        << uuid.toStdString();
    EXPECT_EQ(itemText(keychain), uuid);
    EXPECT_EQ(defaults.string(copyKey), uuid);
    EXPECT_EQ(device.persistentDeviceUUID(), uuid);
    EXPECT_EQ(PersistentDeviceUUID(keychain, defaults).persistentDeviceUUID(), uuid);
    // The item has no service attribute.
    ASSERT_EQ(keychain.items().size(), 1);
    EXPECT_EQ(keychain.items().first().service, std::nullopt);
}

TEST(DeviceUUID, DefaultsCopyIsMovedIntoTheKeychain) {
    MemoryKeychain keychain;
    MemoryDefaults defaults;
    defaults.set(copyKey, QStringLiteral("not-a-uuid"));
    EXPECT_EQ(PersistentDeviceUUID(keychain, defaults).persistentDeviceUUID(), QStringLiteral("not-a-uuid"));
    EXPECT_EQ(itemText(keychain), QStringLiteral("not-a-uuid"));
}

TEST(DeviceUUID, KeychainWinsAndTheCopyKeepsItsOwnValue) {
    MemoryKeychain keychain;
    MemoryDefaults defaults;
    keychain.put(uuidItem, "from-keychain");
    defaults.set(copyKey, QStringLiteral("from-defaults"));
    EXPECT_EQ(PersistentDeviceUUID(keychain, defaults).persistentDeviceUUID(),
              QStringLiteral("from-keychain"));
    EXPECT_EQ(defaults.string(copyKey), QStringLiteral("from-defaults"));
}

TEST(DeviceUUID, UnsavableKeychainKeepsTheUUIDInTheDefaults) {
    MemoryKeychain keychain;
    MemoryDefaults defaults;
    keychain.addFailure = KeychainStatus::notAvailable;
    keychain.readFailure = KeychainStatus::notAvailable;
    QStringList lines;
    Log::setSink([&](const QString &line) { lines.append(line); });
    PersistentDeviceUUID device(keychain, defaults);
    const QString first = device.persistentDeviceUUID();
    EXPECT_EQ(device.persistentDeviceUUID(), first);
    Log::setSink({});

    EXPECT_EQ(defaults.string(copyKey), first);
    ASSERT_EQ(lines.size(), 2); // each call tried the keychain again
    EXPECT_EQ(lines.first(), QStringLiteral("❌ [KeychainHelper] Failed to save value for key "
                                            "com.Kestrova.tovarel.deviceUUID, status: -25291"));

    keychain.addFailure.reset();
    keychain.readFailure.reset();
    EXPECT_EQ(device.persistentDeviceUUID(), first);
    EXPECT_EQ(itemText(keychain), first);
}

TEST(KeychainHelperTest, SaveReplacesAndReadRejectsBadText) {
    MemoryKeychain keychain;
    const KeychainHelper helper(keychain);
    keychain.put({QStringLiteral("svc"), QStringLiteral("k")}, "with service");
    helper.save(QStringLiteral("v"), QStringLiteral("k"));
    EXPECT_EQ(keychain.calls(), (QStringList{QStringLiteral("remove k"), QStringLiteral("add k")}));
    EXPECT_EQ(helper.read(QStringLiteral("k")), QStringLiteral("v"));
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
    EXPECT_TRUE(DeviceIdentity::currentOSVersionString().startsWith(QStringLiteral("Linux ")));
    EXPECT_FALSE(DeviceIdentity::currentAppVersion().isEmpty());
    EXPECT_FALSE(DeviceIdentity::currentBuildNumber().isEmpty());
}

TEST(DeviceRegistrationRecords, EveryAnswerMemberIsRequired) {
    const QJsonObject full{{QStringLiteral("token"), QStringLiteral("t")},
                           {QStringLiteral("device_id"), 12},
                           {QStringLiteral("user_id"), 0}};
    const DeviceRegistrationResponseData data = DeviceRegistrationResponseData::fromJson(full);
    EXPECT_EQ(data.token, QStringLiteral("t"));
    EXPECT_EQ(data.deviceId, 12);
    EXPECT_EQ(data.userId, 0);
    for (const QString &key : full.keys()) {
        QJsonObject missing = full;
        missing.remove(key);
        EXPECT_THROW(DeviceRegistrationResponseData::fromJson(missing), JsonError) << key.toStdString();
        QJsonObject null = full;
        null.insert(key, QJsonValue::Null);
        EXPECT_THROW(DeviceRegistrationResponseData::fromJson(null), JsonError) << key.toStdString();
    }
    QJsonObject textId = full;
    textId.insert(QStringLiteral("device_id"), QStringLiteral("12"));
    EXPECT_THROW(DeviceRegistrationResponseData::fromJson(textId), JsonError);
}

} // namespace
