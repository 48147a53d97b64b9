/*
 * Groups the route names into lists and looks up a sheet by its exact name, where an unknown name
 * gives a Sheet with both fields empty instead of an error.
 */
#include "main_window/MainWindowRoutes.h"

QStringList MainWindowRoutes::screenRoutes() {
    return {homeDashboard, welcome, tasks, dictations, askAI, note};
}

QStringList MainWindowRoutes::columnViews() {
    return {loading, loadError, noteList};
}

QList<MainWindowRoutes::Sheet> MainWindowRoutes::sheets() {
    return {capture, noteEditor, audioImport, phoneApp};
}

MainWindowRoutes::Sheet MainWindowRoutes::sheet(const QString &name) {
    for (const Sheet &candidate : sheets()) {
        if (candidate.name == name) {
            return candidate;
        }
    }
    return {};
}
