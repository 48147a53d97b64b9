#pragma once

class QObject;

// Re-emits `receiver`'s changed() whenever the home model behind `homeState`
// starts or stops refreshing or changing the library (its isRefreshingChanged()
// and isMutatingChanged() signals, where it has them). Nothing for a null state.
void forwardHomeBusyChanges(QObject *homeState, QObject *receiver);
