#pragma once

#include <QObject>

// The updater side that Updates acts through.
class UpdateDriver : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the updater's controller exists; every call below does nothing without it.
    virtual bool hasController() const = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool value) = 0;
    // A check the user asked for (the updater shows its own windows).
    virtual void checkForUpdates() = 0;
    virtual void checkInBackground() = 0;
};
