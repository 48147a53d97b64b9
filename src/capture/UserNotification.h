#pragma once

#include <QString>

class NotificationCenter;

// An immediate desktop notification for something the user must learn while
// the app is in the background (a recording stopped, a meeting was saved).
// Nothing is posted until the app installs its notification centre, so bare
// executables and tests that install none stay quiet. Main thread only.
class UserNotification {
public:
    // The centre notifications go to; null stops posting. Not owned.
    static void install(NotificationCenter *center);
    static NotificationCenter *installed();

    // Posts at once under a new identifier. Never fails: a centre that cannot
    // show it leaves a log line.
    static void post(const QString &title, const QString &body);
};
