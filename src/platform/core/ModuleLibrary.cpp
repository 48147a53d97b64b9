#include "platform/core/ModuleLibrary.h"

#include "platform/core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <memory>

namespace ModuleLibrary {

Entry open(const QString &fileName, const char *entryName, QLibrary::LoadHints hints) {
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (folder.isEmpty()) {
        return {nullptr, QStringLiteral("no application folder")};
    }
    auto library = std::make_unique<QLibrary>(QDir(folder).filePath(fileName));
    library->setLoadHints(hints);
    const QFunctionPointer function = library->resolve(entryName);
    if (!function) {
        return {nullptr, library->errorString()};
    }
    // Never closed; held here so that it is not taken for a leak either (the
    // list itself is never destroyed, so it still holds them when the process
    // checks for leaks at exit). Modules may be opened from different threads.
    static QMutex guard;
    static auto *opened = new QList<QLibrary *>;
    const QMutexLocker locked(&guard);
    opened->append(library.release());
    return {function, {}};
}

void logFailure(const QString &tag, const QString &what, const QString &error) {
    Log::tagged(QStringLiteral("⚠️"), tag, QStringLiteral("Cannot open the %1 module: ").arg(what) + error);
}

} // namespace ModuleLibrary
