#include "DeviceIdentity.h"

#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

namespace {

QString orDefault(const char *value, const char *fallback) {
    const QString text = QString::fromUtf8(value);
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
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
    static const QRegularExpression leading(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = leading.match(kernelRelease);
    QStringList parts;
    for (int group = 1; group <= 3; ++group) {
        const QString number = match.captured(group);
        parts.append(number.isEmpty() ? QStringLiteral("0") : QString::number(number.toULongLong()));
    }
    return QStringLiteral("Linux ") + parts.join(QLatin1Char('.'));
}

} // namespace DeviceIdentity
