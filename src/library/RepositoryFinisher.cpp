/*
 * Writes the injected clock's time into the defaults; both are held by reference and must outlive
 * every finisher copy.
 */
#include "library/RepositoryFinisher.h"

#include "platform/async/Clock.h"
#include "platform/defaults/Defaults.h"
#include "platform/json/Rfc3339.h"

RepositoryFinisher::RepositoryFinisher(Defaults &defaults, Clock &clock)
    : m_defaults(defaults), m_clock(clock) {}

void RepositoryFinisher::stamp() {
    m_defaults.set(lastSyncDateKey, Rfc3339::formatWithMilliseconds(m_clock.now()));
}
