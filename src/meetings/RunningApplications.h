#pragma once

#include <QStringList>
#include <optional>

// What meeting matching asks of the running applications, by catalogue key.
class RunningApplications {
public:
    virtual ~RunningApplications() = default;

    // True while at least one running application has exactly this key.
    virtual bool isApplicationRunning(const QString &key) = 0;
    // Window titles of the application's first running instance; none at all
    // when window titles may not be read (see isTrusted), an empty list when it
    // isn't running or its windows can't be read.
    virtual std::optional<QStringList> browserWindowTitles(const QString &key) = 0;
    // Whether window titles of other applications can be read at all.
    virtual bool isTrusted() = 0;
};
