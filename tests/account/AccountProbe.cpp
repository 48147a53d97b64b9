/*
 * Defines the probe entity from the same field list its header uses.
 */
#include "AccountProbe.h"

CORVANE_STORE_DEFINE_ENTITY(AccountProbe, "AccountProbe", ACCOUNT_PROBE_FIELDS)
