/*
 * Translates a capture key into calls on the root model; an unknown key does nothing.
 */
#include "home_dashboard/HomeCaptureActions.h"

#include "main_window/RootViewModel.h"

void HomeCaptureActions::perform(RootViewModel &root, const QString &key) {
    if (key == QLatin1String("meeting") || key == QLatin1String("voiceNote")) {
        root.record();
        // The capture sheet's model chooses the mode: 0 a voice note, 1 a meeting.
        QObject *sheet = root.sheetModel();
        // The sheet is known only as a QObject, so the method is looked up by its signature;
        // without it no mode is chosen.
        if (sheet && sheet->metaObject()->indexOfMethod("selectMode(int)") >= 0) {
            QMetaObject::invokeMethod(sheet, "selectMode", Q_ARG(int, key == QLatin1String("meeting") ? 1 : 0));
        }
    } else if (key == QLatin1String("newNote")) {
        root.newNote();
    } else if (key == QLatin1String("importAudio")) {
        root.importAudio();
    }
}
