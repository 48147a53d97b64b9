#include "Paths.h"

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

QString base(QStandardPaths::StandardLocation location, const QString &testSub) {
    QString root;
    {
        QMutexLocker lock(&rootMutex());
        root = testRoot();
    }
    if (!root.isEmpty()) {
        return root + QLatin1Char('/') + testSub;
    }
    return QStandardPaths::writableLocation(location);
}

} // namespace

namespace Paths {

QString productDataDir() {
    return ensured(base(QStandardPaths::GenericDataLocation, QStringLiteral("data")) +
                   QStringLiteral("/Corvane"));
}

QString productConfigDir() {
    return ensured(base(QStandardPaths::GenericConfigLocation, QStringLiteral("config")) +
                   QStringLiteral("/Corvane"));
}

QString productCacheDir() {
    return ensured(base(QStandardPaths::GenericCacheLocation, QStringLiteral("cache")) +
                   QStringLiteral("/Corvane"));
}

QString tempDir() {
    return ensured(base(QStandardPaths::TempLocation, QStringLiteral("tmp")));
}

void setRootForTesting(const QString &root) {
    QMutexLocker lock(&rootMutex());
    testRoot() = root;
}

} // namespace Paths
