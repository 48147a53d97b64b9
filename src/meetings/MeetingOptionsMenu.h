#pragma once

#include "meetings/MeetingApp.h"
#include "meetings/MeetingPromptActions.h"

#include <QPoint>

class QMenu;
class QWidget;

// The options menu of a detected meeting prompt, a real pop-up menu (the
// prompt's small window would clip one of its own): "Snooze for 1 hour",
// "Don’t detect in <the browser, else the app>", a separator and "Meeting
// detection settings…". Choosing an entry runs exactly its callback; closing
// the menu runs none. Main thread only.
class MeetingOptionsMenu {
public:
    // The menu, not shown yet; it deletes itself when it closes.
    static QMenu *build(const MeetingApp &meeting, const MeetingDetectedActions &actions,
                        QWidget *parent = nullptr);
    // Shows the menu at `position` (global), by default the pointer's, without
    // waiting for it; returns the menu while it is open.
    static QMenu *popUp(const MeetingApp &meeting, const MeetingDetectedActions &actions);
    static QMenu *popUp(const MeetingApp &meeting, const MeetingDetectedActions &actions, QPoint position);
};
