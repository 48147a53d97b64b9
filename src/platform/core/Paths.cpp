/*
 * Builds the folder paths the app works in and creates each folder as its path is asked for.
 * base() picks the parent, either the system's location or a subfolder of the test root, and the
 * public functions add the product name where it belongs and create the result. The test root is
 * the one shared state, guarded by a mutex.
 */
#include "Paths.h"

#include "platform/core/PrivateFiles.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace {

QMutex &rootMutex() {
    static QMutex mutex;
    return mutex;
}
QString &testRoot() {
    static QString root;
    return root;
}

QString ensured(const QString &path) {
    QDir().mkpath(path);
    return path;
}

// The product's own folders hold the user's private data: the owner's only.
QString ensuredPrivate(const QString &path) {
    PrivateFiles::makeFolder(path);
    return path;
}

QString base(QStandardPaths::StandardLocation location, const QString &testSub) {
    QString root;
    {
        QMutexLocker lock(&rootMutex());
        root = testRoot();
    }
    if (!root.isEmpty()) {
        // With the root "/tmp/t", productDataDir() becomes "/tmp/t/data/Corvane".
        return root + QLatin1Char('/') + testSub;
    }
    return QStandardPaths::writableLocation(location);
}

} // namespace

namespace Paths {

QString productDataDir() {
    return ensuredPrivate(base(QStandardPaths::GenericDataLocation, QStringLiteral("data")) +
                          QStringLiteral("/Corvane"));
}

QString productConfigDir() {
    return ensuredPrivate(base(QStandardPaths::GenericConfigLocation, QStringLiteral("config")) +
                          QStringLiteral("/Corvane"));
}

QString productCacheDir() {
    return ensuredPrivate(base(QStandardPaths::GenericCacheLocation, QStringLiteral("cache")) +
                          QStringLiteral("/Corvane"));
}

QString tempDir() {
    // Made with mkpath() only, since the mode of a shared temporary folder must not be narrowed to
    // the owner.
    return ensured(base(QStandardPaths::TempLocation, QStringLiteral("tmp")));
}

void setRootForTesting(const QString &root) {
    QMutexLocker lock(&rootMutex());
    testRoot() = root;
}

} // namespace Paths
