#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Every name the main window's root presents: the routes of the detail
// column and the sheet routes. The root decides by these names, and a screen
// added to the route registry under each (except the column's own views)
// shows it.
class MainWindowRoutes {
public:
    // A sheet route and the screen name recorded as it is presented (empty:
    // its screen records its own, or none).
    struct Sheet {
        QString name;
        QString screenName;
    };

    // The detail column's routes.
    static inline const QString homeDashboard = QStringLiteral("homeDashboard");
    static inline const QString welcome = QStringLiteral("welcome");
    static inline const QString noteList = QStringLiteral("noteList");
    static inline const QString tasks = QStringLiteral("tasks");
    static inline const QString dictations = QStringLiteral("dictations");
    static inline const QString askAI = QStringLiteral("askAI");
    static inline const QString note = QStringLiteral("note");
    static inline const QString loading = QStringLiteral("loading");
    static inline const QString loadError = QStringLiteral("loadError");

    // The sheet routes. The note editor reports its own screen name (for a new note only).
    static inline const Sheet capture{QStringLiteral("capture"), QStringLiteral("RecordVoiceNote")};
    static inline const Sheet noteEditor{QStringLiteral("noteEditor"), QString()};
    static inline const Sheet audioImport{QStringLiteral("audioImport"), QStringLiteral("UploadAudio")};
    static inline const Sheet phoneApp{QStringLiteral("phoneApp"), QString()};

    // The column's routes that a registered screen shows.
    static QStringList screenRoutes();
    // The column's routes it shows by itself (the progress, the load error, the note list).
    static QStringList columnViews();
    static QList<Sheet> sheets();
    // The sheet route called `name`; one without a name when there is none.
    static Sheet sheet(const QString &name);
};
