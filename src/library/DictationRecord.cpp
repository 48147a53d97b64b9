/*
 * Defines the dictation entity, which links to no other entity.
 */
#include "library/DictationRecord.h"

CORVANE_STORE_DEFINE_ENTITY(DictationRecord, "dictations", CORVANE_DICTATION_RECORD_FIELDS)
