/*
 * Connects two busy signals of one object to the changed() signal of another, looking them up by
 * name so neither class must be known here.
 */
#include "HomeBusyChanges.h"

#include <QMetaObject>
#include <QObject>

void forwardHomeBusyChanges(QObject *homeState, QObject *receiver) {
    if (!homeState || !receiver) {
        return;
    }
    const QMetaObject *meta = homeState->metaObject();
    const int changedSignal = receiver->metaObject()->indexOfSignal("changed()");
    for (const char *signal : {"isRefreshingChanged()", "isMutatingChanged()"}) {
        const int index = meta->indexOfSignal(signal);
        // indexOfSignal() returns -1 for a signal the object lacks.
        if (index >= 0) {
            QMetaObject::connect(homeState, index, receiver, changedSignal);
        }
    }
}
