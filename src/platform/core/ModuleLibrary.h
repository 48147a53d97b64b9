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

} // namespace ModuleLibrary
