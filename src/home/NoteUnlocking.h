#pragma once

#include <QCoroTask>
#include <QString>

// Device-owner authentication before a locked note is shown or its lock removed.
class NoteUnlocking {
public:
    virtual ~NoteUnlocking() = default;

    // Asks the owner to authenticate, explaining why with `reason`. Never
    // throws: a refusal, a cancel or an unavailable check answers false.
    virtual QCoro::Task<bool> unlock(QString reason) = 0;
};
