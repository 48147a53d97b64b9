#include "platform/core/ModuleLibrary.h"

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
    // Never closed; held here so that it is not taken for a leak either.
    // Modules may be opened from different threads.
    static QMutex guard;
    static QList<QLibrary *> opened;
    const QMutexLocker locked(&guard);
    opened.append(library.release());
    return {function, {}};
}

} // namespace ModuleLibrary
