/*
 * Holds the process-wide system clock, created on first use.
 */
#include "Clock.h"

SystemClock &SystemClock::shared() {
    static SystemClock clock;
    return clock;
}
