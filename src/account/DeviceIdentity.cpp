/*
 * Gathers the client's self-description from build constants, the kernel release and sysfs files.
 * Each source has a fallback text, so callers get a usable string instead of an error.
 */
#include "DeviceIdentity.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

namespace {

QString orDefault(const char *value, const char *fallback) {
    // A null or empty build constant becomes an empty QString here, which selects the fallback.
    const QString text = QString::fromUtf8(value);
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

// One line of a sysfs attribute, trimmed; `fallback` when unreadable or blank.
QString attribute(const QString &path, const QString &fallback) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return fallback;
    }
    // Attributes are one short line; never read more than that.
    const QString text = QString::fromUtf8(file.read(256)).section(QLatin1Char('\n'), 0, 0).simplified();
    return text.isEmpty() ? fallback : text;
}

} // namespace

namespace DeviceIdentity {

QString currentAppVersion() {
    return orDefault(CORVANE_VERSION, "1.0.0");
}

QString currentBuildNumber() {
    return orDefault(CORVANE_BUILD_NUMBER, "100");
}

QString currentOSVersionString() {
    return osVersionString(QSysInfo::kernelVersion());
}

QString osVersionString(const QString &kernelRelease) {
    // Anchored at the start, so suffix digits are ignored: "6.1.0-18-amd64" yields 6, 1 and 0,
    // while "6.5" leaves the third group empty and becomes "Linux 6.5.0".
    static const QRegularExpression leading(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = leading.match(kernelRelease);
    QStringList parts;
    for (int group = 1; group <= 3; ++group) {
        const QString number = match.captured(group);
        // Without a match all three groups are empty, giving "Linux 0.0.0". The number round trip
        // drops leading zeros, so "05" is written as 5.
        parts.append(number.isEmpty() ? QStringLiteral("0") : QString::number(number.toULongLong()));
    }
    return QStringLiteral("Linux ") + parts.join(QLatin1Char('.'));
}

QString machineModel(const QString &folder) {
    return attribute(folder + QStringLiteral("/product_name"), QStringLiteral("Linux PC"));
}

QString machineVendor(const QString &folder) {
    return attribute(folder + QStringLiteral("/sys_vendor"), QStringLiteral("Linux"));
}

} // namespace DeviceIdentity
