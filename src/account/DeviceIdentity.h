#pragma once

#include <QString>

// What the client reports about itself. Each answers at once, never fails and
// may be called from any thread.
namespace DeviceIdentity {

// The build's version ("1.0.0" when the build sets none).
QString currentAppVersion();
// The build number ("100" when the build sets none).
QString currentBuildNumber();
// "Linux " and the kernel's major, minor and patch numbers, the patch always
// written ("Linux 6.1.0").
QString currentOSVersionString();
// The same text from a kernel release such as "6.1.0-18-amd64" or "6.5";
// missing numbers count as 0.
QString osVersionString(const QString &kernelRelease);

// The firmware's description of the machine (the DMI folder of sysfs).
inline const QString dmiFolder = QStringLiteral("/sys/class/dmi/id");
// The machine's model ("product_name" in `folder`), "Linux PC" when it cannot be read or is blank.
QString machineModel(const QString &folder = dmiFolder);
// The machine's maker ("sys_vendor" in `folder`), "Linux" when it cannot be read or is blank.
QString machineVendor(const QString &folder = dmiFolder);

} // namespace DeviceIdentity
