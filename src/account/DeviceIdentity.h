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

} // namespace DeviceIdentity
