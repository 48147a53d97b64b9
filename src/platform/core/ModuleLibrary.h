#pragma once

#include <QLibrary>
#include <QString>

// The modules built into the application's folder (corvane-media.so and
// alike), opened at their first use.
namespace ModuleLibrary {

struct Entry {
    QFunctionPointer function = nullptr; // null when the module or its entry is missing
    QString error;                       // why, then
};

// Opens `fileName` from the application's folder and resolves `entryName`.
// An opened module stays open for the life of the process: objects it made
// may live until exit.
Entry open(const QString &fileName, const char *entryName, QLibrary::LoadHints hints = {});

// Logs, under `tag`, that the `what` module could not be opened and why.
void logFailure(const QString &tag, const QString &what, const QString &error);

// The table of functions a module hands out: from `linked` where the module's
// code is linked in (a weak entry, null in the application), else from
// `entryName` of `fileName` opened as above. Null, with the reason logged under
// `tag`, when it cannot be opened.
template <typename Functions>
const Functions *load(const Functions *(*linked)(), const QString &fileName, const char *entryName,
                      const QString &tag, const QString &what, QLibrary::LoadHints hints = {}) {
    if (linked) {
        return linked();
    }
    const Entry found = open(fileName, entryName, hints);
    if (!found.function) {
        logFailure(tag, what, found.error);
        return nullptr;
    }
    using EntryFunction = const Functions *(*)();
    return reinterpret_cast<EntryFunction>(found.function)();
}

} // namespace ModuleLibrary
