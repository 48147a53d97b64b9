#pragma once

#include "meetings/MicrophoneUser.h"
#include "meetings/RunningApplications.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// One detected meeting: a call application, or a meeting service in a browser.
struct MeetingApp {
    QString key;                    // the catalogue key of the call application or of the browser
    QString name;                   // "Zoom", or the service's name for a browser meeting ("Google Meet")
    std::optional<QString> browser; // the browser's name for a browser meeting

    bool operator==(const MeetingApp &) const = default;

    struct CatalogueEntry {
        QString key;
        QStringList prefixes;
        QString name;
        bool isBrowser;
    };
    struct BrowserService {
        QString name;
        QStringList patterns; // lowercase substrings of a window title
    };
    static const QList<CatalogueEntry> &catalogue();
    static const QList<BrowserService> &browserServices();

    // The meetings that the microphone users represent, one per key, sorted by
    // key. A user is taken by the first catalogue entry one of whose prefixes
    // begins its identifier, and counts only while that entry's application
    // runs; a browser counts only with a meeting service in a window title,
    // unless `known` already holds its meeting. `ownPid` never counts.
    static QList<MeetingApp> match(const QList<MicrophoneUser> &users, qint32 ownPid,
                                   const QMap<QString, MeetingApp> &known, RunningApplications &apps);

    // The first service whose pattern occurs in a title (earlier titles first).
    static std::optional<QString> browserMeetingName(const QStringList &titles);
};
